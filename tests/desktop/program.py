"""One real program run in a private session, its output kept apart."""

import re
import subprocess

# libwayland's WAYLAND_DEBUG lines, each written whole; everything else on
# stderr is the program's own. libwayland 1.21 (Debian 12) writes
#   [1234567.890]  -> wl_surface@7.commit()
# 1.23 (Debian 13) names the queue and writes "#" for "@":
#   [1234567.890] {Default Queue}  -> wl_surface#7.commit()
# and 1.26 stamps the line with the time of day:
#   [13:30:29.769747] {Default Queue}  -> wl_surface#7.commit()
STAMP = r"\[ *(?:\d+\.\d{3}|\d{2}:\d{2}:\d{2}\.\d{6})\] "
WAYLAND_DEBUG_LINE = re.compile(rf"^{STAMP}")
# A request as the patterns below read it, in any of those forms.
WAYLAND_REQUEST = re.compile(rf"^{STAMP}(\{{[^}}]*\}} )? *-> [a-z_0-9]+[@#]\d+\.[a-z_0-9]+\(")
# What looks like a request to a Wayland object, however the line begins: kept
# with the debug lines, so that a form not known here fails by name.
LIKE_A_REQUEST = re.compile(r"-> (wl|xdg|zxdg|wp)_[a-z_0-9]+\W?\d+\.[a-z_0-9]+\(")
ID = r"[@#](\d+)"


class UnknownDebugFormat(AssertionError):
    pass


def check_debug_format(debug_lines):
    """Fails at once, naming the line, where libwayland writes its requests in
    a form these patterns do not read, rather than let a wait for the window
    run out."""
    for line in debug_lines:
        if "->" in line:
            if not WAYLAND_REQUEST.match(line):
                raise UnknownDebugFormat(f"WAYLAND_DEBUG writes requests in a form not known here: {line!r}")
            return


class Program:
    def __init__(self, session, path, title, wayland_debug=False):
        self.title = title
        self.session = session
        env = dict(session.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if wayland_debug:
            env["WAYLAND_DEBUG"] = "client"
        self.stdout_path = session.root / f"{title}.stdout"
        self.stderr_path = session.root / f"{title}.stderr"
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen([path], env=env, cwd=session.home,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err)

    @property
    def pid(self):
        return self.process.pid

    def ended(self):
        return self.process.poll() is not None

    def wait_for_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.title} was still running {timeout} s after its ending")

    def stop(self):
        if not self.ended():
            self.process.kill()
            self.process.wait()

    def _stderr_lines(self):
        return self.stderr_path.read_text(errors="replace").splitlines(keepends=True)

    def stderr(self):
        """What the program itself printed on stderr, debug lines left out."""
        return "".join(line for line in self._stderr_lines() if not is_debug_line(line))

    def wayland_debug(self):
        return [line.rstrip("\n") for line in self._stderr_lines() if is_debug_line(line)]

    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    def check_clean_exit(self, timeout=10):
        status = self.wait_for_exit(timeout)
        err = self.stderr()
        if status != 0 or err:
            raise AssertionError(f"{self.title} ended with status {status} and printed on stderr:\n"
                                 f"{err or '(nothing)'}")


def is_debug_line(line):
    return bool(WAYLAND_DEBUG_LINE.match(line) or LIKE_A_REQUEST.search(line))


def toplevel_mapped(debug_lines, title):
    """Whether the debug lines show the window titled `title` mapped: its
    xdg_toplevel got the title, and its surface attached a buffer and
    committed after acknowledging a configure event."""
    surface_of = {}   # xdg_surface id -> wl_surface id
    toplevel_of = {}  # xdg_toplevel id -> xdg_surface id
    titled = set()    # xdg_surface ids of the toplevels titled `title`
    acked = set()     # wl_surface ids whose xdg_surface acknowledged a configure
    attached = set()  # wl_surface ids with a buffer attached after the ack
    check_debug_format(debug_lines)
    for line in debug_lines:
        if m := re.search(rf"-> xdg_wm_base{ID}\.get_xdg_surface\(new id xdg_surface{ID}, "
                          rf"wl_surface{ID}\)", line):
            surface_of[m[2]] = m[3]
        elif m := re.search(rf"-> xdg_surface{ID}\.get_toplevel\(new id xdg_toplevel{ID}\)", line):
            toplevel_of[m[2]] = m[1]
        elif m := re.search(rf"-> xdg_toplevel{ID}\.set_title\((.*)\)$", line):
            if m[2] == '"' + title + '"' and m[1] in toplevel_of:
                titled.add(toplevel_of[m[1]])
        elif m := re.search(rf"-> xdg_surface{ID}\.ack_configure\(", line):
            if m[1] in surface_of:
                acked.add(surface_of[m[1]])
        elif m := re.search(rf"-> wl_surface{ID}\.attach\(wl_buffer{ID}", line):
            if m[1] in acked:
                attached.add(m[1])
        elif m := re.search(rf"-> wl_surface{ID}\.commit\(\)", line):
            if m[1] in attached and any(surface_of[s] == m[1] for s in titled):
                return True
    return False


def toplevel_app_ids(debug_lines, title):
    """The app ids the window titled `title` was given: what a Wayland shell
    matches to a desktop entry."""
    titled, app_ids = set(), {}
    check_debug_format(debug_lines)
    for line in debug_lines:
        if m := re.search(rf"-> xdg_toplevel{ID}\.set_title\((.*)\)$", line):
            if m[2] == '"' + title + '"':
                titled.add(m[1])
        elif m := re.search(rf'-> xdg_toplevel{ID}\.set_app_id\("(.*)"\)$', line):
            app_ids.setdefault(m[1], []).append(m[2])
    return sorted({a for t in titled for a in app_ids.get(t, [])})
