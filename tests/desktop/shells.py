"""The desktops people run, each as a private session: GNOME Shell headless
on Wayland and on Xorg (Xvfb, with GNOME's XSettings manager), and KWin on
Wayland with its virtual back end. Like the other sessions, every process is
started here, waited for on something it shows and stopped by its process
id; nothing of the machine's own session is used.

GNOME Shell asks logind on the system bus for its session, and writes its
settings through dconf's service: both buses are the session's own, and
dconf's service is started here rather than D-Bus activated."""

import os
import re
import shutil
import signal
import subprocess
from pathlib import Path

from services import need_file, need_program, start_bus, wait_until
from session import Session, WaylandSession, X11Session, dbus_call, name_owner_pid, qt_plugin_folder

DCONF_SERVICE = "/usr/libexec/dconf-service"
XSETTINGS_MANAGER = "/usr/libexec/gsd-xsettings"


def need_wayland_plugin(qt_platform_plugins):
    if qt_platform_plugins is None:
        qt_platform_plugins = Path(qt_plugin_folder()) / "platforms"
    plugins = Path(qt_platform_plugins)
    plugin = next((plugins / name for name in ("libqwayland-generic.so", "libqwayland.so")
                   if (plugins / name).exists()), plugins / "libqwayland-generic.so")
    need_file(plugin, "qt6-wayland")


def processes_in(runtime):
    """The process ids whose environment names the session's runtime
    folder: the session's own processes and whatever they started."""
    mark = f"XDG_RUNTIME_DIR={runtime}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit() and int(entry.name) != os.getpid():
            try:
                if mark in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


class ShellParts:
    """A shell starts helpers of its own (GNOME Shell its Xwayland), which
    a stopped shell may leave behind: once every service is stopped, what
    still runs with the session's runtime folder is stopped by its id."""

    def __exit__(self, *exc):
        result = super().__exit__(*exc)
        for pid in processes_in(self.runtime):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return result


class GnomeParts(ShellParts):
    """What GNOME Shell needs on either window system."""

    desktop = "GNOME"

    def need_gnome(self):
        self.gnome_shell = need_program("gnome-shell", "gnome-shell")
        self.dconf_service = need_file(DCONF_SERVICE, "dconf-service")
        need_program("gsettings", "libglib2.0-bin")

    def gnome_env(self):
        self.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        self.env["XDG_SESSION_DESKTOP"] = "gnome"

    def start_gnome_services(self):
        # The system bus holds no logind: GNOME Shell then runs without one,
        # as it does in a container.
        system_bus, address = start_bus("system-dbus-daemon", self.runtime / "system_bus", self.env,
                                        self.logs)
        self.services.append(system_bus)
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        self.start_service("dconf-service", [self.dconf_service])
        wait_until(lambda: name_owner_pid(self.env["DBUS_SESSION_BUS_ADDRESS"], "ca.desrt.dconf"),
                   10, "dconf's service on the session bus")

    def wait_for_shell(self, shell):
        address = self.env["DBUS_SESSION_BUS_ADDRESS"]

        # Its bus name comes before its objects: it is ready once it
        # answers for its version.
        def version():
            if not shell.running():
                raise RuntimeError("GNOME Shell ended at start:\n" + shell.log.read_text(errors="replace"))
            if name_owner_pid(address, "org.gnome.Shell") != shell.pid:
                return None
            try:
                return dbus_call(address, "org.gnome.Shell", "/org/gnome/Shell",
                                 "org.freedesktop.DBus.Properties", "Get", "(ss)",
                                 ("org.gnome.Shell", "ShellVersion"), "(v)")[0]
            except Exception:
                return None
        self.shell_version = wait_until(version, 60, "GNOME Shell on the session bus")

    def overview_active(self):
        return dbus_call(self.env["DBUS_SESSION_BUS_ADDRESS"], "org.gnome.Shell", "/org/gnome/Shell",
                         "org.freedesktop.DBus.Properties", "Get", "(ss)",
                         ("org.gnome.Shell", "OverviewActive"), "(v)")[0]

    def leave_overview(self, keys):
        """GNOME Shell starts in its overview, where windows are shown side
        by side; one Escape leaves it for the desktop. Only one: the overview
        reads as active until its animation ends, and a second Escape would
        reach the window under it."""
        wait_until(self.overview_active, 10, "GNOME Shell's overview")
        keys.keys(RemoteInput.ESCAPE)
        wait_until(lambda: not self.overview_active(), 10, "GNOME Shell to leave its overview")

    def gsettings(self, *args):
        """gsettings in the session, as GNOME Settings writes the same keys."""
        return subprocess.run(["gsettings", *args], env=self.env, capture_output=True, text=True,
                              check=True, timeout=10).stdout.strip()

    def _shell_call(self, trusted_name, service, path, interface, method, signature, args, reply):
        """A call to one of GNOME Shell's services that answer only the
        callers they know (GNOME's screenshot tool, the desktop portal), by
        a connection that takes such a caller's bus name first."""
        from gi.repository import Gio, GLib
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        connection = Gio.DBusConnection.new_for_address_sync(self.env["DBUS_SESSION_BUS_ADDRESS"],
                                                             flags, None, None)
        try:
            connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", "RequestName",
                                 GLib.Variant("(su)", (trusted_name, 4)),
                                 GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
            return connection.call_sync(
                service, path, interface, method, GLib.Variant(signature, args) if signature else None,
                GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None).unpack()
        finally:
            connection.close_sync(None)

    def screenshot(self, path):
        """The screen, through GNOME Shell's own screenshot service."""
        done, used = self._shell_call("org.gnome.Screenshot", "org.gnome.Shell.Screenshot",
                                      "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                                      "Screenshot", "(bbs)", (False, False, str(path)), "(bs)")
        if not done:
            raise AssertionError(f"GNOME Shell took no screenshot into {path}")
        return Path(used)

    def shell_windows(self):
        """GNOME Shell's own view of the windows: [{title, app-id,
        is-hidden, has-focus, width, height, ...}], hidden ones included."""
        windows = self._shell_call("org.freedesktop.impl.portal.desktop.gnome",
                                   "org.gnome.Shell.Introspect", "/org/gnome/Shell/Introspect",
                                   "org.gnome.Shell.Introspect", "GetWindows", None, None,
                                   "(a{ta{sv}})")[0]
        return list(windows.values())


class RemoteInput:
    """Keys typed into GNOME Shell through mutter's remote desktop service,
    as a remote desktop client types them: the only input a headless GNOME
    session takes. The service's session lasts as long as the bus
    connection that made it."""

    SERVICE = "org.gnome.Mutter.RemoteDesktop"
    ESCAPE, SUPER, H = 0xff1b, 0xffeb, 0x68

    def __init__(self, bus_address):
        from gi.repository import Gio
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = Gio.DBusConnection.new_for_address_sync(bus_address, flags, None, None)
        self.path = self._call("/org/gnome/Mutter/RemoteDesktop", "CreateSession", reply="(o)")[0]
        self._call(self.path, "Session.Start")

    def _call(self, path, method, signature=None, args=None, reply=None):
        from gi.repository import Gio, GLib
        interface, _, name = f"{self.SERVICE}.{method}".rpartition(".")
        result = self.connection.call_sync(
            self.SERVICE, path, interface, name, GLib.Variant(signature, args) if signature else None,
            GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result is not None else None

    def keys(self, *keysyms):
        """Presses the keys in order, then lets them go in the reverse one."""
        for keysym in keysyms:
            self._call(self.path, "Session.NotifyKeyboardKeysym", "(ub)", (keysym, True))
        for keysym in reversed(keysyms):
            self._call(self.path, "Session.NotifyKeyboardKeysym", "(ub)", (keysym, False))

    def close(self):
        self.connection.close_sync(None)


def qt_version():
    qtpaths = need_program("qtpaths6", "qt6-base-dev-tools")
    out = subprocess.run([qtpaths, "--qt-version"], capture_output=True, text=True, check=True,
                         timeout=10).stdout.strip()
    return tuple(int(part) for part in out.split(".")[:2])


class GnomeWaylandSession(GnomeParts, X11Session):
    """GNOME Shell as a headless Wayland compositor with one virtual monitor
    and Xwayland, as Debian's default session runs it, less the login. The
    programs are given no QT_QPA_PLATFORM, as a user's session gives none:
    with Qt before 6.8 they choose Xwayland there, and platform says so."""

    display = "gnome-wayland"

    def __init__(self, name, qt_platform_plugins=None, display="gnome-wayland", **options):
        self.need_gnome()
        self.platform = "x11" if qt_version() < (6, 8) else "wayland"
        if self.platform == "wayland":
            need_wayland_plugin(qt_platform_plugins)
        super().__init__(name, display=display, **options)
        self.socket = "wayland-gnome"
        self.gnome_env()
        self.env["XDG_SESSION_TYPE"] = "wayland"
        self.env["WAYLAND_DISPLAY"] = self.socket
        del self.env["QT_QPA_PLATFORM"]

    def start_display(self):
        pass

    def start_desktop(self):
        self.start_gnome_services()
        shell = self.start_service("gnome-shell", [
            self.gnome_shell, "--headless", "--wayland", "--virtual-monitor",
            f"{self.width}x{self.height}", f"--wayland-display={self.socket}"])
        wait_until(lambda: (self.runtime / self.socket).is_socket() or not shell.running(), 30,
                   "GNOME Shell's Wayland socket")
        self.wait_for_shell(shell)
        # mutter starts Xwayland with a display and an authority file of its
        # own choosing, and says which display in its log.

        def xwayland():
            found = re.search(r"Using public X11 display (:\d+)", shell.log.read_text(errors="replace"))
            authority = sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))
            return found and authority and (found[1], authority[0])
        self.env["DISPLAY"], authority = wait_until(xwayland, 60, "GNOME Shell's Xwayland")
        self.env["XAUTHORITY"] = str(authority)
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                   10, "GNOME Shell to manage Xwayland's windows")


class GnomeX11Session(GnomeParts, X11Session):
    """GNOME Shell managing an Xvfb screen, as GNOME on Xorg runs it, with
    gsd-xsettings publishing GNOME's settings as XSettings."""

    display = "gnome-x11"

    def __init__(self, name, display="gnome-x11", **options):
        self.need_gnome()
        self.xsettings_manager = need_file(XSETTINGS_MANAGER, "gnome-settings-daemon")
        super().__init__(name, display=display, **options)
        self.gnome_env()

    def start_desktop(self):
        self.start_gnome_services()
        shell = self.start_service("gnome-shell", [self.gnome_shell, "--x11", "--replace"])
        self.wait_for_shell(shell)
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                   10, "GNOME Shell to manage the screen")
        manager = self.start_service("gsd-xsettings", [self.xsettings_manager])
        wait_until(lambda: name_owner_pid(self.env["DBUS_SESSION_BUS_ADDRESS"],
                                          "org.gnome.SettingsDaemon.XSettings") == manager.pid,
                   20, "gsd-xsettings on the session bus")


class KwinWaylandSession(ShellParts, Session):
    """KWin, KDE Plasma's compositor, on Wayland with its virtual back end.
    Debian gives kwin_wayland the file capability CAP_SYS_RESOURCE, which a
    sandbox may refuse to let it be started with ("Operation not
    permitted"); a copy of the binary carries no capability and needs no
    privilege, and KWin runs without it, only at its ordinary priority. The
    copy keeps its name: KWin's platform plugin looks for it."""

    platform = "wayland"
    display = "kwin-wayland"
    desktop = "KDE"
    width, height = 1024, 768

    def __init__(self, name, qt_platform_plugins=None, display="kwin-wayland", **options):
        self.kwin = need_program("kwin_wayland", "kwin-wayland")
        need_wayland_plugin(qt_platform_plugins)
        super().__init__(name, display=display, **options)
        self.socket = "wayland-kwin"
        self.env["XDG_CURRENT_DESKTOP"] = "KDE"
        self.env["QT_QPA_PLATFORM"] = "wayland"
        self.env["WAYLAND_DISPLAY"] = self.socket

    def start_desktop(self):
        system_bus, address = start_bus("system-dbus-daemon", self.runtime / "system_bus", self.env,
                                        self.logs)
        self.services.append(system_bus)
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        copy = self.root / "kwin" / "kwin_wayland"
        copy.parent.mkdir()
        shutil.copy(self.kwin, copy)
        # KWin is not a client of the session's Wayland display but its server.
        env = {k: v for k, v in self.env.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        kwin = self.start_service("kwin_wayland", [
            str(copy), "--virtual", "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities",
            "--socket", self.socket, "--width", str(self.width), "--height", str(self.height)],
            env=env)
        wait_until(lambda: (self.runtime / self.socket).is_socket() or not kwin.running(), 30,
                   "KWin's Wayland socket")
        if not kwin.running():
            raise RuntimeError("KWin ended at start:\n" + kwin.log.read_text(errors="replace"))
        wait_until(lambda: name_owner_pid(self.env["DBUS_SESSION_BUS_ADDRESS"], "org.kde.KWin")
                   == kwin.pid, 30, "KWin on the session bus")


__all__ = ["GnomeWaylandSession", "GnomeX11Session", "KwinWaylandSession", "WaylandSession",
           "X11Session"]
