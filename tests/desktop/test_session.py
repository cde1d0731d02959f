#!/usr/bin/python3
"""The private session launcher: what a command run in it sees, that nothing
of the session outlives it (also after Ctrl-C or a SIGTERM), and the sound
server's start, restart and recording on PulseAudio and PipeWire."""

import array
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from session import Session, wait_until  # noqa: E402

LAUNCHER = [sys.executable, str(HERE / "session.py"), "run"]
BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"

# Run in the session: writes what it finds there to the file named first,
# then ends with the status named second, or waits to be stopped.
PROBE = f"""
import json, os, socket, subprocess, sys, time
sys.path.insert(0, {str(HERE)!r})
from session import name_owner_pid
env = os.environ
found = {{"runtime": env.get("XDG_RUNTIME_DIR"), "display": env.get("DISPLAY"),
          "wayland": env.get("WAYLAND_DISPLAY"), "desktop": env.get("XDG_CURRENT_DESKTOP"),
          "session_type": env.get("XDG_SESSION_TYPE")}}
found["x_answers"] = bool(found["display"]) and subprocess.run(
    ["xdpyinfo"], capture_output=True).returncode == 0
found["window_manager"] = found["x_answers"] and "window id" in subprocess.run(
    ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
if found["wayland"]:
    with socket.socket(socket.AF_UNIX) as probe:
        found["wayland_answers"] = probe.connect_ex(
            os.path.join(found["runtime"], found["wayland"])) == 0
info = subprocess.run(["pactl", "info"], capture_output=True, text=True)
found["sound"] = next((line.split(":", 1)[1].strip() for line in info.stdout.splitlines()
                       if line.startswith("Server Name:")), None)
found["accessibility"] = bool(name_owner_pid(env["DBUS_SESSION_BUS_ADDRESS"], "org.a11y.Bus"))
with open(sys.argv[1] + ".part", "w") as out:
    json.dump(found, out)
os.rename(sys.argv[1] + ".part", sys.argv[1])
if sys.argv[2] == "wait":
    time.sleep(60)
sys.exit(int(sys.argv[2]))
"""

# The caller's own session, which the command must not see.
OUTSIDE = {"DISPLAY": ":4242", "WAYLAND_DISPLAY": "wayland-outside",
           "PULSE_SERVER": "unix:/nonexistent/outside"}


def processes_of(runtime):
    """The processes whose environment names the session's runtime folder."""
    mark = f"XDG_RUNTIME_DIR={runtime}".encode()
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit() and entry.name != str(os.getpid()):
            try:
                if mark in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(f"{entry.name} {(entry / 'comm').read_text().strip()}")
            except OSError:
                pass
    return found


def samples_above(path, level):
    samples = array.array("h", Path(path).read_bytes())
    return sum(1 for s in samples if abs(s) > level)


class Command(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="session-test-"))
        self.found = self.folder / "found.json"
        self.addCleanup(shutil.rmtree, self.folder, True)

    def found_here(self):
        """What the command found; the session's folder, which the launcher
        keeps after a command that fails, goes once it has been read."""
        found = json.loads(self.found.read_text())
        shutil.rmtree(Path(found["runtime"]).parent, ignore_errors=True)
        return found

    def launch(self, options, status, **popen):
        argv = LAUNCHER + options + ["--", sys.executable, "-c", PROBE, str(self.found), status]
        return subprocess.Popen(argv, env=dict(os.environ, **OUTSIDE), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, **popen)

    def assert_nothing_left(self, runtime):
        try:
            wait_until(lambda: not processes_of(runtime), 5, "the session's processes to end")
        except TimeoutError:
            self.fail(f"left running after the session: {processes_of(runtime)}")

    def test_command_sees_its_session_alone(self):
        # options, then what the command must find
        cases = {
            "x11, PulseAudio": (["--display", "x11", "--sound", "pulseaudio"],
                                dict(x_answers=True, window_manager=True, wayland=None,
                                     sound="pulseaudio", accessibility=True)),
            "x11 with no window manager": (["--display", "x11", "--no-window-manager",
                                            "--sound", "none"],
                                           dict(x_answers=True, window_manager=False, sound=None)),
            "Wayland, PipeWire, no accessibility bus":
                (["--display", "wayland", "--sound", "pipewire", "--no-accessibility"],
                 dict(display=None, wayland_answers=True, sound="PulseAudio (on PipeWire",
                      accessibility=False)),
            "no display, no sound": (["--display", "none", "--sound", "none"],
                                     dict(display=None, wayland=None, sound=None,
                                          accessibility=True)),
        }
        for case, (options, expected) in cases.items():
            with self.subTest(case):
                self.found.unlink(missing_ok=True)
                launcher = self.launch(options, "7")
                output = launcher.communicate(timeout=60)[0]
                self.assertEqual(launcher.returncode, 7, output)
                found = self.found_here()
                for key, value in expected.items():
                    if key == "sound" and value:
                        self.assertTrue((found[key] or "").startswith(value), f"{key}: {found}")
                    else:
                        self.assertEqual(found.get(key), value, f"{key}: {found}")
                self.assertIn("services' logs are in", output)
                self.assert_nothing_left(found["runtime"])

    def test_signal_stops_command_and_services(self):
        # how the signal is sent, the signal, the launcher's status
        cases = {
            "Ctrl-C at the terminal": (True, signal.SIGINT, 130),
            "SIGTERM to the launcher": (False, signal.SIGTERM, 143),
        }
        for case, (to_group, sig, status) in cases.items():
            with self.subTest(case):
                self.found.unlink(missing_ok=True)
                launcher = self.launch(["--sound", "pipewire"], "wait", start_new_session=True)
                try:
                    wait_until(lambda: self.found.exists() or launcher.poll() is not None, 30,
                               "the command to start in its session")
                    if launcher.poll() is not None:
                        self.fail("the launcher ended before its command started:\n"
                                  + launcher.communicate(timeout=30)[0])
                    if to_group:
                        os.killpg(launcher.pid, sig)
                    else:
                        launcher.send_signal(sig)
                    output = launcher.communicate(timeout=30)[0]
                finally:
                    if launcher.poll() is None:
                        launcher.kill()
                        launcher.wait()
                self.assertEqual(launcher.returncode, status, output)
                self.assert_nothing_left(self.found_here()["runtime"])


@unittest.skipUnless(os.environ.get("DESKTOP_SHELLS"), "the shells' sessions run with DESKTOP_SHELLS=1")
class Shells(unittest.TestCase):
    """GNOME's and KWin's sessions: the command sees the shell's display and
    desktop, as the programs' settings and platform choice read them, and
    nothing of the session outlives it."""

    def test_command_sees_the_shell_and_nothing_is_left(self):
        # display, then what the command must find
        cases = {
            "gnome-wayland": dict(desktop="GNOME", session_type="wayland", x_answers=True),
            "gnome-x11": dict(desktop="GNOME", session_type="x11", x_answers=True,
                              window_manager=True),
            "kwin-wayland": dict(desktop="KDE", session_type="wayland", x_answers=False),
        }
        for display, expected in cases.items():
            with self.subTest(display), tempfile.TemporaryDirectory(prefix="session-test-") as folder:
                found_file = Path(folder) / "found.json"
                launcher = subprocess.run(
                    LAUNCHER + ["--display", display, "--sound", "none", "--", sys.executable, "-c",
                                PROBE, str(found_file), "0"],
                    env=dict(os.environ, **OUTSIDE), capture_output=True, text=True, timeout=180)
                self.assertEqual(launcher.returncode, 0, launcher.stdout + launcher.stderr)
                found = json.loads(found_file.read_text())
                for key, value in expected.items():
                    self.assertEqual(found.get(key), value, f"{key}: {found}")
                try:
                    wait_until(lambda: not processes_of(found["runtime"]), 5,
                               "the session's processes to end")
                except TimeoutError:
                    self.fail(f"left running after the session: {processes_of(found['runtime'])}")


class Sound(unittest.TestCase):
    SERVERS = ("pulseaudio", "pipewire")

    def play_and_record(self, session, name):
        recording = session.sound.record(session.root / name)
        subprocess.run(["paplay", BELL], env=session.env, check=True, timeout=10)
        return samples_above(recording.stop(), 100)

    def test_late_start_restart_and_recording(self):
        for server in self.SERVERS:
            with self.subTest(server), Session(f"sound-{server}", sound=server, accessibility=False,
                                               start_sound=False) as s:
                self.assertFalse(s.sound.answers(), "the server answers before it was started")
                self.assertEqual(s.sound.pids(), [])
                self.assertEqual(s.env["PULSE_SERVER"], s.sound.address)
                s.sound.start()
                self.assertTrue(s.sound.answers())
                first = s.sound.pids()
                self.assertGreater(self.play_and_record(s, "first.raw"), 1000,
                                   f"the bell played on {s.sound.sink} was not on its monitor")

                s.sound.restart()
                self.assertTrue(s.sound.answers(), "restart() returned before the server answered")
                self.assertEqual(s.env["PULSE_SERVER"], s.sound.address)
                self.assertTrue(set(first) - set(s.sound.pids()),
                                "the server's processes were not started again")
                self.assertGreater(self.play_and_record(s, "again.raw"), 1000,
                                   "after a restart the bell was not on the sink's monitor")
                runtime = s.runtime
            self.assertEqual(processes_of(runtime), [])

    def test_stopped_server_answers_nothing(self):
        for server in self.SERVERS:
            with self.subTest(server), Session(f"stop-{server}", sound=server,
                                               accessibility=False) as s:
                self.assertTrue(s.sound.answers())
                self.assertRegex(s.sound.version, r"^\d+\.\d+")
                s.sound.stop()
                self.assertFalse(s.sound.answers())
                self.assertEqual(s.sound.pids(), [])


if __name__ == "__main__":
    unittest.main()
