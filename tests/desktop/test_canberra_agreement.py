#!/usr/bin/python3
"""The bell finds the sound libcanberra finds: for each layout of sound
themes, canberra-gtk-play -i bell-window-system (strace showing the file it
opens) and the bell's own lookup (soundsettings_probe) name the same file.
Both take the theme from GTK's settings.ini, in a private X session.

    test_canberra_agreement.py SOUNDSETTINGS_PROBE [unittest options]

Runs with DESKTOP_SHELLS=1 (tools/desktops.sh installs canberra-gtk-play and
strace); otherwise it ends with status 77, for skipped."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from session import X11Session  # noqa: E402

BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"
probe = None


def index(inherits="", directories="stereo", profiles=None):
    profiles = profiles or {}
    text = "[Sound Theme]\nName=Test\n"
    if inherits:
        text += f"Inherits={inherits}\n"
    text += f"Directories={directories}\n"
    for directory in directories.split(","):
        text += f"[{directory}]\n"
        profile = profiles.get(directory, "stereo" if directory == "stereo" else None)
        if profile:
            text += f"OutputProfile={profile}\n"
    return text


FREEDESKTOP = {"system/freedesktop/index.theme": index()}

# name: (theme, {path: text, or None for a copy of the bell}); "home" is
# XDG_DATA_HOME's sounds folder, "system" XDG_DATA_DIRS'.
LAYOUTS = {
    "GNOME Settings' alert sound": ("__custom", {
        "home/__custom/index.theme": "[Sound Theme]\nName=Custom\nInherits=freedesktop\nDirectories=.\n",
        "home/__custom/bell-window-system.ogg": None, **FREEDESKTOP,
        "system/freedesktop/stereo/bell-window-system.oga": None}),
    "a KDE theme's folder of no profile": ("Oxygen", {
        "system/Oxygen/index.theme": "[Sound Theme]\nName=Oxygen\nDirectories=sounds\n[sounds]\n",
        "system/Oxygen/sounds/bell.ogg": None, **FREEDESKTOP, "system/freedesktop/stereo/bell.oga": None}),
    "folders in their listed order": ("mine", {
        "system/mine/index.theme": index(directories="any,stereo"),
        "system/mine/any/bell-window-system.oga": None, "system/mine/stereo/bell-window-system.oga": None,
        **FREEDESKTOP}),
    "the theme's shorter name before freedesktop's exact one": ("mine", {
        "system/mine/index.theme": index(), "system/mine/stereo/bell.oga": None, **FREEDESKTOP,
        "system/freedesktop/stereo/bell-window-system.oga": None}),
    "the theme's own before what it inherits": ("mine", {
        "system/mine/index.theme": index("parent"), "system/mine/stereo/bell.oga": None,
        "system/parent/index.theme": index(), "system/parent/stereo/bell-window-system.oga": None,
        **FREEDESKTOP}),
    "a 5.1 folder is not stereo": ("mine", {
        "system/mine/index.theme": index(directories="5.1", profiles={"5.1": "5.1"}),
        "system/mine/5.1/bell-window-system.oga": None, **FREEDESKTOP,
        "system/freedesktop/stereo/bell.oga": None}),
    "the user's copy of a folder, by a shorter name": ("mine", {
        "home/mine/index.theme": index(), "home/mine/stereo/bell.oga": None,
        "system/mine/stereo/bell-window-system.oga": None, **FREEDESKTOP}),
    "a theme that is not installed": ("absent", {
        **FREEDESKTOP, "system/freedesktop/stereo/bell.oga": None, "system/bell-window-system.oga": None}),
}


def lay_out(root, files):
    for path, text in files.items():
        target = root / path
        target.parent.mkdir(parents=True, exist_ok=True)
        if text is None:
            shutil.copy(BELL, target)
        else:
            target.write_text(text)


class CanberraAgreement(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = X11Session("canberra", window_manager=False, accessibility=False)
        cls.session.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def environment(self, root, theme):
        # Each layout in folders of its own, libcanberra's lookup cache too.
        (root / "data-home").mkdir()
        (root / "data-dirs").mkdir()
        (root / "data-home" / "sounds").symlink_to(root / "home")
        (root / "data-dirs" / "sounds").symlink_to(root / "system")
        (root / "home").mkdir(exist_ok=True)
        settings = root / "config" / "gtk-3.0" / "settings.ini"
        settings.parent.mkdir(parents=True)
        settings.write_text(f"[Settings]\ngtk-sound-theme-name={theme}\n")
        return dict(self.session.env, XDG_DATA_HOME=str(root / "data-home"),
                    XDG_DATA_DIRS=str(root / "data-dirs"), XDG_CONFIG_HOME=str(root / "config"),
                    XDG_CACHE_HOME=str(root / "cache"))

    def canberra_plays(self, root, env):
        trace = root / "strace.log"
        subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", str(trace), "canberra-gtk-play",
                        "-i", "bell-window-system"], env=env, capture_output=True, timeout=30)
        opened = re.findall(r'openat\([^"]*"([^"]*\.(?:oga|ogg|wav))", [^)]*\) = \d+', trace.read_text())
        return [os.path.realpath(path) for path in opened if "/sounds/" in path][:1]

    def probe_finds(self, env):
        lines = subprocess.run([probe], env=env, capture_output=True, text=True, check=True,
                               timeout=30).stdout.split("\n")
        return [os.path.realpath(lines[2])] if lines[2] else []

    def test_same_file_as_canberra(self):
        for name, (theme, files) in LAYOUTS.items():
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="canberra-") as folder:
                root = Path(folder)
                lay_out(root, files)
                env = self.environment(root, theme)
                canberra = self.canberra_plays(root, env)
                self.assertTrue(canberra, "canberra-gtk-play opened no sound")
                self.assertEqual(self.probe_finds(env), canberra)


if __name__ == "__main__":
    if not os.environ.get("DESKTOP_SHELLS"):
        print("SKIP: runs with DESKTOP_SHELLS=1 (tools/desktops.sh)")
        sys.exit(77)
    probe = sys.argv.pop(1)
    unittest.main(verbosity=2)
