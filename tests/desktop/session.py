"""A private desktop session for one test: its own HOME and XDG_RUNTIME_DIR,
a D-Bus session bus with the AT-SPI accessibility bus on it, a sound server,
and a display: Xvfb with the openbox window manager, or a headless weston.

Every service is started here, waited for on something it shows (a display
number written back, a bus address, a bus name, a root window property, a
socket), and stopped by its process id when the session ends."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


class MissingPackage(RuntimeError):
    pass


def need_program(program, package):
    path = shutil.which(program)
    if not path:
        raise MissingPackage(f"'{program}' is missing: install the Debian package {package}")
    return path


def need_file(path, package):
    if not Path(path).exists():
        raise MissingPackage(f"{path} is missing: install the Debian package {package}")
    return str(path)


def wait_until(condition, timeout, what):
    """Polls condition() until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(0.01)


def read_line_from(fd, timeout, what):
    """Reads one line a service writes back to a pipe once it is ready."""
    import select
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise TimeoutError(f"waited {timeout} s for {what}")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what}: the service ended before it was ready")
        data += chunk
    return data.decode().strip()


class Service:
    """One process of the session, its output kept in the session's folder."""

    def __init__(self, name, argv, env, log_dir, pass_fds=()):
        self.name = name
        self.log = log_dir / f"{name}.log"
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, pass_fds=pass_fds)

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def dbus_call(address, destination, path, interface, method, signature=None, args=None,
              reply="()"):
    from gi.repository import Gio, GLib
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    try:
        parameters = GLib.Variant(signature, args) if signature else None
        return connection.call_sync(destination, path, interface, method, parameters,
                                    GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 5000,
                                    None).unpack()
    finally:
        connection.close_sync(None)


def name_owner_pid(address, name):
    """The process id of the owner of a bus name, or None while it has none."""
    bus = ("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus")
    if not dbus_call(address, *bus, "NameHasOwner", "(s)", (name,), "(b)")[0]:
        return None
    return dbus_call(address, *bus, "GetConnectionUnixProcessID", "(s)", (name,), "(u)")[0]


class Session:
    """The parts every platform shares; a subclass adds the display."""

    platform = None

    def __init__(self, name):
        need_program("dbus-daemon", "dbus-daemon")
        try:
            import gi
            gi.require_version("Gio", "2.0")
        except (ImportError, ValueError) as error:
            raise MissingPackage(f"GObject for Python is missing ({error}): install the Debian "
                                 "package python3-gi") from error
        self.launcher = need_file("/usr/libexec/at-spi-bus-launcher", "at-spi2-core")
        self.pulseaudio = need_program("pulseaudio", "pulseaudio")
        self.root = Path(tempfile.mkdtemp(prefix=f"desktop-{name}-"))
        self.home = self.root / "home"
        self.runtime = self.root / "run"
        self.logs = self.root / "logs"
        self.home.mkdir()
        self.logs.mkdir()
        self.runtime.mkdir(mode=0o700)
        os.chmod(self.runtime, 0o700)
        self.services = []
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "XDG_SESSION_TYPE": self.platform,
        }
        # The sanitizer build's settings reach the programs, with the reports
        # of the libraries below them that a desktop brings suppressed. Other
        # builds ignore them.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.env["ASAN_OPTIONS"] = ":".join(filter(None, [
            self.env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0",
            f"suppressions={HERE / 'asan-suppressions.txt'}"]))
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [
            self.env.get("LSAN_OPTIONS"), "print_suppressions=0",
            f"suppressions={HERE / 'lsan-suppressions.txt'}"]))
        self.accessibility_bus = None
        self.keep = bool(os.environ.get("DESKTOP_TEST_KEEP"))

    def start_service(self, name, argv, **kwargs):
        service = Service(name, argv, self.env, self.logs, **kwargs)
        self.services.append(service)
        return service

    def start_display(self):
        raise NotImplementedError

    def start_bus(self):
        read_end, write_end = os.pipe()
        try:
            self.bus = self.start_service(
                "dbus-daemon",
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={self.runtime}/bus", f"--print-address={write_end}"],
                pass_fds=(write_end,))
            os.close(write_end)
            self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line_from(read_end, 10, "the session bus")
        finally:
            os.close(read_end)

    def start_accessibility_bus(self):
        # Started here rather than D-Bus activated, so that its process id is ours.
        self.start_service("at-spi-bus-launcher", [self.launcher, "--launch-immediately"])
        address = self.env["DBUS_SESSION_BUS_ADDRESS"]
        wait_until(lambda: name_owner_pid(address, "org.a11y.Bus"), 10,
                   "org.a11y.Bus on the session bus")
        self.accessibility_bus = dbus_call(address, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                           "GetAddress", reply="(s)")[0]

    def __enter__(self):
        try:
            self.start_display()
            self.start_bus()
            self.start_accessibility_bus()
            self.start_sound_server()
            self.start_desktop()
        except BaseException:
            self.keep = True
            print(f"session: could not start\n{self.service_logs()}", file=sys.stderr)
            self.__exit__(None, None, None)
            raise
        return self

    def start_desktop(self):
        pass

    def start_sound_server(self):
        # A desktop has one: the programs' beeps go to a sink that plays nowhere.
        self.start_service("pulseaudio", [
            self.pulseaudio, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
            "--log-target=stderr", "--load=module-native-protocol-unix",
            "--load=module-null-sink sink_name=desktop"])
        socket = self.runtime / "pulse" / "native"
        wait_until(socket.is_socket, 10, f"the sound server's socket {socket}")

    def stop_registry(self):
        # The registry daemon is D-Bus activated on the accessibility bus and
        # detaches from it, so it is found by its bus name, before that bus goes.
        if not self.accessibility_bus:
            return
        try:
            pid = name_owner_pid(self.accessibility_bus, "org.a11y.atspi.Registry")
        except Exception:
            return
        if pid:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass

    def __exit__(self, *exc):
        self.stop_registry()
        for service in reversed(self.services):
            service.stop()
        if self.keep or exc[0] is not None:
            print(f"session: kept {self.root}", file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    def service_logs(self):
        return "\n".join(f"--- {s.name} ---\n{s.log.read_text(errors='replace')}"
                         for s in self.services if s.log.exists())


class X11Session(Session):
    """Xvfb on a display of its own with openbox managing the windows. The
    openbox set-up gives the work area a margin at the top and left and puts
    windows that ask for no place under the pointer, which waits at the
    screen's centre, so a window's first place shows whether it chose it."""

    platform = "x11"
    width, height = 1024, 768
    margin_left, margin_top = 48, 32

    def __init__(self, name):
        super().__init__(name)
        need_program("Xvfb", "xvfb")
        need_program("openbox", "openbox")
        need_program("xprop", "x11-utils")
        need_program("xwininfo", "x11-utils")
        need_program("wmctrl", "wmctrl")
        need_program("xdotool", "xdotool")
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def start_display(self):
        read_end, write_end = os.pipe()
        try:
            # -displayfd picks a free display and writes its number back once
            # the server accepts clients. -noreset: by default the server
            # resets whenever its last client leaves, and refuses connections
            # meanwhile, which the short-lived clients before openbox (the
            # accessibility bus setting its root window property) bring about.
            self.start_service("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-noreset",
                                        "-nolisten", "tcp",
                                        "-screen", "0", f"{self.width}x{self.height}x24"],
                               pass_fds=(write_end,))
            os.close(write_end)
            self.env["DISPLAY"] = ":" + read_line_from(read_end, 10, "Xvfb's display")
        finally:
            os.close(read_end)

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=10).stdout

    def start_desktop(self):
        config = self.root / "openbox-rc.xml"
        config.write_text((HERE / "openbox-rc.xml").read_text()
                          .replace("@LEFT@", str(self.margin_left))
                          .replace("@TOP@", str(self.margin_top)))
        self.start_service("openbox", ["openbox", "--sm-disable", "--config-file", str(config)])
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                   10, "openbox to manage the screen")
        wait_until(lambda: self.work_area() == (self.margin_left, self.margin_top), 10,
                   "openbox's work area")
        self.x("xdotool", "mousemove", str(self.width // 2), str(self.height // 2))

    def work_area(self):
        out = self.x("xprop", "-root", "_NET_WORKAREA")
        if "=" not in out:
            return None
        numbers = [int(n) for n in out.split("=")[1].split(",")]
        return numbers[0], numbers[1]

    def windows_of(self, pid):
        """The managed top-level windows of a process: [(id, title)]."""
        windows = []
        for line in self.x("wmctrl", "-lp").splitlines():
            fields = line.split(None, 4)
            if len(fields) >= 4 and fields[2] == str(pid):
                windows.append((fields[0], fields[4] if len(fields) > 4 else ""))
        return windows

    def close_window(self, window):
        """What the close box does: a _NET_CLOSE_WINDOW request to the window
        manager, which asks the client to close through WM_DELETE_WINDOW."""
        subprocess.run(["wmctrl", "-i", "-c", window], env=self.env, check=True, timeout=10)

    def frame_top_left(self, window):
        info = self.x("xwininfo", "-id", window)
        x = int(info.split("Absolute upper-left X:")[1].split()[0])
        y = int(info.split("Absolute upper-left Y:")[1].split()[0])
        extents = self.x("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        if "=" not in extents:
            return None
        left, _right, top, _bottom = (int(n) for n in extents.split("=")[1].split(","))
        return x - left, y - top


class WaylandSession(Session):
    """weston's headless back end on a socket in the private runtime folder,
    and no DISPLAY, so nothing can fall back to X."""

    platform = "wayland"

    def __init__(self, name, qt_platform_plugins, screenshots=False):
        super().__init__(name)
        self.weston = need_program("weston", "weston")
        need_file(Path(qt_platform_plugins) / "libqwayland-generic.so", "qt6-wayland")
        self.socket = "wayland-test"
        self.screenshots = screenshots
        self.env["QT_QPA_PLATFORM"] = "wayland"
        self.env["WAYLAND_DISPLAY"] = self.socket

    def start_display(self):
        argv = [self.weston, "--backend=headless-backend.so", f"--socket={self.socket}",
                "--no-config", "--idle-time=0"]
        if self.screenshots:
            # --debug lets any client use weston's screenshooter; headless
            # weston renders nothing unless given a renderer.
            argv += ["--debug", "--use-pixman", "--width=1024", "--height=768"]
        self.compositor = self.start_service("weston", argv)
        socket = self.runtime / self.socket
        wait_until(lambda: socket.is_socket() or not self.compositor.running(), 10,
                   f"weston's socket {socket}")
        if not self.compositor.running():
            raise RuntimeError("weston ended at start:\n" + self.compositor.log.read_text())
