#!/usr/bin/python3
"""A private desktop session: its own HOME and XDG_RUNTIME_DIR, a D-Bus
session bus, optionally the AT-SPI accessibility bus on it, a sound server
(PulseAudio, PipeWire or none) and a display (Xvfb, with or without the
openbox window manager; a headless weston; or none).

    with Session(name, display="x11", sound="pipewire") as s:
        subprocess.run(program, env=s.env)

Every service is started here, waited for on something it shows (a display
number written back, a bus address, a bus name, a root window property, a
socket that answers), and stopped by its process id when the session ends.

As a command, it runs one command in a session of its own and stops every
service after, also on Ctrl-C; the exit status is the command's:

    session.py run [--display x11|wayland|none] [--sound pulseaudio|pipewire|none]
                   [--no-accessibility] [--no-window-manager] [--keep] -- COMMAND [ARG...]

and, in such a command on X11, waits for a window and prints its id:

    session.py window [--pid PID] [--title TITLE] [--class CLASS] [--alive PID] [--timeout S]

The services' logs are kept, and their folder named, with --keep (or
DESKTOP_TEST_KEEP=1), or when the command fails."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from services import (MissingPackage, Service, need_file, need_program,  # noqa: E402,F401
                      read_line_from, start_bus, wait_until)
from soundserver import SERVERS  # noqa: E402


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


def session_classes():
    """Each display a session can have, by name, with its class."""
    from shells import GnomeWaylandSession, GnomeX11Session, KwinWaylandSession
    return {"x11": X11Session, "wayland": WaylandSession, "gnome-wayland": GnomeWaylandSession,
            "gnome-x11": GnomeX11Session, "kwin-wayland": KwinWaylandSession}


DISPLAYS = ("x11", "wayland", "gnome-wayland", "gnome-x11", "kwin-wayland")


class Session:
    """The parts every platform shares; a subclass adds the display.
    Session(name, display="x11" | "wayland" | "gnome-wayland" | ..., ...)
    makes that subclass. platform is the window system the programs see
    ("x11" or "wayland"), display the session's kind."""

    platform = None
    display = None

    def __new__(cls, *args, display=None, **kwargs):
        if cls is Session and display is not None:
            displays = session_classes()
            if display not in displays:
                raise ValueError(f"no display {display!r}: {', '.join(displays)} or None")
            cls = displays[display]
        return object.__new__(cls)

    def __init__(self, name, display=None, sound="pulseaudio", accessibility=True,
                 start_sound=True, sink_rate=44100):
        if display != self.display:
            raise ValueError(f"a {type(self).__name__} has the display {self.display!r}")
        if sound is not None and sound not in SERVERS:
            raise ValueError(f"no sound server {sound!r}: {', '.join(SERVERS)} or None")
        need_program("dbus-daemon", "dbus-daemon")
        self.accessibility = accessibility
        if accessibility:
            try:
                import gi
                gi.require_version("Gio", "2.0")
            except (ImportError, ValueError) as error:
                raise MissingPackage(f"GObject for Python is missing ({error}): install the "
                                     "Debian package python3-gi") from error
            self.launcher = need_file("/usr/libexec/at-spi-bus-launcher", "at-spi2-core")
        self.root = Path(tempfile.mkdtemp(prefix=f"desktop-{name}-"))
        self.home = self.root / "home"
        self.runtime = self.root / "run"
        self.logs = self.root / "logs"
        self.home.mkdir()
        self.logs.mkdir()
        self.runtime.mkdir(mode=0o700)
        os.chmod(self.runtime, 0o700)
        self.services = []
        # What every process of the session sees, the display's and the
        # buses' addresses left out.
        self.base_env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.runtime),
        }
        self.env = dict(self.base_env, XDG_SESSION_TYPE=self.platform or "tty")
        # The sanitizer build's settings reach the programs, with the reports
        # of the libraries below them that a desktop brings suppressed. Other
        # builds ignore them.
        for variable in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if variable in os.environ:
                self.env[variable] = os.environ[variable]
        self.env["ASAN_OPTIONS"] = ":".join(filter(None, [
            self.env.get("ASAN_OPTIONS"), "fast_unwind_on_malloc=0",
            f"suppressions={HERE / 'asan-suppressions.txt'}"]))
        self.env["LSAN_OPTIONS"] = ":".join(filter(None, [
            self.env.get("LSAN_OPTIONS"), "print_suppressions=0",
            f"suppressions={HERE / 'lsan-suppressions.txt'}"]))
        self.accessibility_bus = None
        self.keep = bool(os.environ.get("DESKTOP_TEST_KEEP"))
        try:
            self.sound = SERVERS[sound](self, sink_rate) if sound else None
        except BaseException:
            shutil.rmtree(self.root, ignore_errors=True)
            raise
        self.start_sound = start_sound
        # Where the sound server serves, whether it runs yet or never: with
        # none, a program finds no server rather than one outside the session.
        self.env["PULSE_SERVER"] = f"unix:{self.runtime / 'pulse' / 'native'}"

    def start_service(self, name, argv, env=None, **kwargs):
        service = Service(name, argv, env or self.env, self.logs, **kwargs)
        self.services.append(service)
        return service

    def service(self, name):
        """The running service of that name (the display's: "Xvfb", "weston")."""
        return next(s for s in self.services if s.name == name)

    def start_display(self):
        pass

    def start_bus(self):
        self.bus, address = start_bus("dbus-daemon", self.runtime / "bus", self.env, self.logs)
        self.services.append(self.bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self):
        # Started here rather than D-Bus activated, so that its process id is ours.
        self.start_service("at-spi-bus-launcher", [self.launcher, "--launch-immediately"])
        address = self.env["DBUS_SESSION_BUS_ADDRESS"]
        wait_until(lambda: name_owner_pid(address, "org.a11y.Bus"), 30,
                   "org.a11y.Bus on the session bus")
        self.accessibility_bus = dbus_call(address, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                           "GetAddress", reply="(s)")[0]

    def __enter__(self):
        try:
            self.start_display()
            self.start_bus()
            if self.accessibility:
                self.start_accessibility_bus()
            if self.sound and self.start_sound:
                self.sound.start()
            self.start_desktop()
        except BaseException:
            self.keep = True
            print(f"session: could not start\n{self.service_logs()}", file=sys.stderr)
            self.__exit__(None, None, None)
            raise
        return self

    def start_desktop(self):
        pass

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
        if self.sound:
            self.sound.close()
        for service in reversed(self.services):
            service.stop()
        if self.keep or exc[0] is not None:
            print(f"session: kept {self.root}", file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    def service_logs(self):
        logs = sorted(self.logs.glob("*.log"))
        return "\n".join(f"--- {log.stem} ---\n{log.read_text(errors='replace')}" for log in logs)


class X11Session(Session):
    """Xvfb on a display of its own, by default with openbox managing the
    windows. The openbox set-up gives the work area a margin at the top and
    left and puts windows that ask for no place under the pointer, which
    waits at the screen's centre, so a window's first place shows whether it
    chose it. Without a window manager (window_manager=False) a window maps
    where it asks, undecorated, as the benchmarks want it."""

    platform = display = "x11"
    width, height = 1024, 768
    margin_left, margin_top = 48, 32

    def __init__(self, name, display="x11", window_manager=True, **options):
        self.window_manager = window_manager
        need_program("Xvfb", "xvfb")
        if window_manager:
            need_program("openbox", "openbox")
            need_program("xprop", "x11-utils")
            need_program("xwininfo", "x11-utils")
            need_program("wmctrl", "wmctrl")
            need_program("xdotool", "xdotool")
        super().__init__(name, display=display, **options)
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
            self.env["DISPLAY"] = ":" + read_line_from(read_end, 30, "Xvfb's display")
        finally:
            os.close(read_end)

    def x(self, *argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=10).stdout

    def start_desktop(self):
        if not self.window_manager:
            return
        config = self.root / "openbox-rc.xml"
        config.write_text((HERE / "openbox-rc.xml").read_text()
                          .replace("@LEFT@", str(self.margin_left))
                          .replace("@TOP@", str(self.margin_top)))
        self.start_service("openbox", ["openbox", "--sm-disable", "--config-file", str(config)])
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                   10, "openbox to manage the screen")
        wait_until(lambda: self.work_area() == (self.margin_left, self.margin_top), 30,
                   "openbox's work area")
        self.x("xdotool", "mousemove", str(self.width // 2), str(self.height // 2))

    def work_area(self):
        out = self.x("xprop", "-root", "_NET_WORKAREA")
        if "=" not in out:
            return None
        numbers = [int(n) for n in out.split("=")[1].split(",")]
        return numbers[0], numbers[1]

    def windows(self, **wanted):
        """find_windows() on this session's display."""
        return find_windows(self.env, **wanted)

    def windows_of(self, pid):
        """The managed top-level windows of a process: [(id, title)]."""
        return self.windows(pid=pid)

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


def find_windows(env, pid=None, title=None, wm_class=None):
    """The top-level windows the window manager holds on env's display, as
    [(id, title)]: of a process, of a title, of a WM_CLASS class, where
    given. The one way the tests, the Wine tests and the fresh roots find a
    window on X11."""
    listed = subprocess.run(["wmctrl", "-lpx"], env=env, capture_output=True, text=True,
                            timeout=10).stdout
    found = []
    for line in listed.splitlines():
        # id, desktop, process, instance.class, host, title
        fields = line.split(None, 5)
        if len(fields) < 5:
            continue
        name = fields[5] if len(fields) > 5 else ""
        if ((pid is None or fields[2] == str(pid)) and (title is None or name == title)
                and (wm_class is None or fields[3].split(".")[-1] == wm_class)):
            found.append((fields[0], name))
    return found


def wait_for_window(args):
    """session.py window: in a session's command, waits for a window and
    prints its id."""
    def found():
        if args.alive and not Path(f"/proc/{args.alive}").exists():
            raise RuntimeError(f"process {args.alive} ended before its window came")
        return find_windows(os.environ, pid=args.pid, title=args.title, wm_class=args.wm_class)
    try:
        print(wait_until(found, args.timeout, "the window")[0][0])
    except (TimeoutError, RuntimeError) as failure:
        print(f"session: {failure}", file=sys.stderr)
        return 1
    return 0


def qt_plugin_folder():
    """Qt's plugin folder, as Qt itself reports it."""
    qtpaths = need_program("qtpaths6", "qt6-base-dev-tools")
    return subprocess.run([qtpaths, "--query", "QT_INSTALL_PLUGINS"], capture_output=True,
                          text=True, check=True, timeout=10).stdout.strip()


class WaylandSession(Session):
    """weston's headless back end on a socket in the private runtime folder,
    and no DISPLAY, so nothing can fall back to X. With screenshots=True weston
    renders (with pixman) and lets any client take a picture of the screen."""

    platform = display = "wayland"

    def __init__(self, name, qt_platform_plugins=None, screenshots=False, display="wayland",
                 **options):
        self.weston = need_program("weston", "weston")
        if qt_platform_plugins is None:
            qt_platform_plugins = Path(qt_plugin_folder()) / "platforms"
        # Qt 6.10 merged its Wayland platform plugins into one, libqwayland.so.
        plugins = Path(qt_platform_plugins)
        wayland_plugin = next((plugins / name for name in ("libqwayland-generic.so", "libqwayland.so")
                               if (plugins / name).exists()), plugins / "libqwayland-generic.so")
        need_file(wayland_plugin, "qt6-wayland")
        super().__init__(name, display=display, **options)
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
        wait_until(lambda: socket.is_socket() or not self.compositor.running(), 30,
                   f"weston's socket {socket}")
        if not self.compositor.running():
            raise RuntimeError("weston ended at start:\n" + self.compositor.log.read_text())


# What names a session in the caller's environment: the command sees the
# private session's instead, or none.
OUTSIDE_SESSION = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY",
                   "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "PULSE_SERVER", "PULSE_SINK",
                   "PULSE_SOURCE", "PULSE_COOKIE", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
                   "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM")


def command_env(session, outside):
    env = {k: v for k, v in outside.items() if k not in OUTSIDE_SESSION}
    env.update(session.env)
    return env


def run_command(args):
    display = None if args.display == "none" else args.display
    sound = None if args.sound == "none" else args.sound
    options = {"window_manager": False} if args.no_window_manager and display == "x11" else {}
    try:
        # By its class: run as a script, this module is not the one the
        # desktops' sessions build on.
        kind = session_classes()[display] if display else Session
        session = kind("run", display=display, sound=sound,
                       accessibility=not args.no_accessibility, **options)
    except MissingPackage as missing:
        print(f"session: {missing}", file=sys.stderr)
        return 125
    forwarded = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
    previous = {sig: signal.getsignal(sig) for sig in forwarded}
    command = None

    # Until the command has ended and every service is stopped, a signal
    # goes on to the command and does not cut the clean-up short.
    def forward(sig, _frame):
        if command is not None and command.poll() is None:
            command.send_signal(sig)
        elif command is None:
            raise KeyboardInterrupt
    for sig in forwarded:
        signal.signal(sig, forward)
    try:
        with session:
            if args.keep:
                session.keep = True
            try:
                command = subprocess.Popen(args.command, env=command_env(session, os.environ))
            except OSError as error:
                print(f"session: {args.command[0]}: {error.strerror}", file=sys.stderr)
                return 127 if isinstance(error, FileNotFoundError) else 126
            status = command.wait()
            if status != 0:
                session.keep = True
                print(f"session: {args.command[0]} ended with status {status}; the services' "
                      f"logs are in {session.logs}", file=sys.stderr)
    except KeyboardInterrupt:
        return 130
    except (TimeoutError, RuntimeError) as failure:
        print(f"session: {failure}", file=sys.stderr)
        return 125
    finally:
        for sig, handler in previous.items():
            signal.signal(sig, handler)
    return 128 - status if status < 0 else status


def main(argv=None):
    parser = argparse.ArgumentParser(description="Runs a command in a private desktop session.")
    commands = parser.add_subparsers(dest="action", required=True)
    run = commands.add_parser("run", help="run COMMAND in a session of its own")
    run.add_argument("--display", choices=[*DISPLAYS, "none"], default="x11")
    run.add_argument("--sound", choices=["pulseaudio", "pipewire", "none"], default="pulseaudio")
    run.add_argument("--no-accessibility", action="store_true",
                     help="no AT-SPI accessibility bus")
    run.add_argument("--no-window-manager", action="store_true",
                     help="Xvfb alone: windows map where they ask, undecorated")
    run.add_argument("--keep", action="store_true", help="keep the session's folder and logs")
    run.add_argument("command", nargs="+", metavar="-- COMMAND")
    window = commands.add_parser("window", help="in a session's X11 command: wait for a window, "
                                                "print its id")
    window.add_argument("--pid", type=int, help="of this process")
    window.add_argument("--title", help="of this title")
    window.add_argument("--class", dest="wm_class", help="of this WM_CLASS class")
    window.add_argument("--alive", type=int, metavar="PID", help="give up once this process has ended")
    window.add_argument("--timeout", type=float, default=20, help="seconds (20)")
    args = parser.parse_args(argv)
    return run_command(args) if args.action == "run" else wait_for_window(args)


if __name__ == "__main__":
    sys.exit(main())
