#!/usr/bin/python3
"""The bell on a real sound server, private to the test (PulseAudio, or
PipeWire with pipewire-pulse), rung by bellringer as the programs ring it,
through the sound module. The null sink's monitor is recorded and the beeps
in it found by the beep counter:

- rung every 49 ms for 2 s once its stream is open, the recording holds
  the rings as restarts of the bell from its beginning, and the last bell
  whole: it was heard out before the ringer ended;
- a server that starts after the ringer, and one killed and started again
  under it, are heard again once the bell's stream is back on them.
What is judged is the bell's design, with room for a loaded machine: a bell
that queued each ring after the last would be heard at under 40% of its
rings, one that never came back not at all. How well the rhythm holds, and
how soon the bell is back, is bench/run's to measure (its sound rows: >= 95%
of 20.4 beeps a second, >= 90% from 2 s after a restart); a machine with
every core busy twice over can lose a beep or two in a second to the
ringer's, the server's or the recorder's scheduling, and a sanitized ringer
rings late.

    test_bell_on_server.py pulseaudio|pipewire BELLRINGER BEEPCOUNT [unittest options]
"""

import argparse
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[4] / "tests" / "desktop"))

from session import Session, wait_until  # noqa: E402

BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"
INTERVAL_MS = 49
RINGS = 41  # 2 s, after the ring that opens the stream
# Heard again from this long after the bell's stream is back...
SETTLE_S = 0.5
# ...judged over this long.
JUDGED_S = 1.5
# The shares of the rings that must be heard (see above). A server just
# started on a loaded machine, its sanitized ringer starved, let 18 of 32
# rings through once: what the second test asks is that the bell is back.
HEARD = 0.75
HEARD_AGAIN = 0.25

server = None
ringer_program = None
beep_counter = None


def beep_times(recording):
    """Where the recording holds the bell from its beginning, in seconds."""
    lines = subprocess.run([beep_counter, BELL, str(recording), str(INTERVAL_MS), "--times"],
                           capture_output=True, text=True, check=True,
                           timeout=30).stdout.splitlines()
    return [float(t) for t in lines[1].split()] if len(lines) > 1 else []


def ending_match(recording):
    """1 where the recording's last sound is the bell's own end."""
    return float(subprocess.run([beep_counter, BELL, str(recording), "--ending"],
                                capture_output=True, text=True, check=True,
                                timeout=30).stdout.split()[1])


class Ringer:
    """bellringer in the session, once it has rung the ring that opens its
    stream."""

    def __init__(self, session, rings=None):
        argv = [ringer_program, str(INTERVAL_MS)] + ([str(rings)] if rings else [])
        self.process = subprocess.Popen(argv, env=session.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True)
        first = self.process.stdout.readline().strip()
        if first != "ringing":
            self.kill()
            raise AssertionError(f"the ringer did not ring: {first!r}")

    def go_on(self):
        """From now, a ring every INTERVAL_MS."""
        self.process.stdin.write("go\n")
        self.process.stdin.flush()

    def finish(self):
        """Closes the ringer's input, which ends the ringing where it goes on
        until then, and waits for its end: (exit status, its count of rings,
        what it wrote on standard error). The steady clock's time of each
        ring is kept in ring_times."""
        out, err = self.process.communicate(timeout=10)
        lines = out.strip().splitlines()
        rang = lines[0] if lines else ""
        if len(lines) > 1 and lines[1].startswith("at"):
            self.ring_times = [float(t) for t in lines[1].split()[1:]]
        return self.process.returncode, rang, err

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.communicate()

    def playing_on(self, session):
        listed = subprocess.run(["pactl", "list", "sink-inputs"], env=session.sound.client_env,
                                capture_output=True, text=True, timeout=10).stdout
        return f'application.process.id = "{self.process.pid}"' in listed


class Hearing:
    """A stretch of a recording that should hold the bell once for each ring
    made meanwhile: on the steady clock, from start for JUDGED_S."""

    def __init__(self, what, start, beeps):
        self.what, self.start, self.beeps = what, start, beeps

    def check(self, test, ring_times):
        rings = [t for t in ring_times if self.start <= t < self.start + JUDGED_S]
        test.assertGreater(len(rings), 0, f"{self.what}: no ring in the {JUDGED_S} s judged")
        test.assertGreaterEqual(len(self.beeps), HEARD_AGAIN * len(rings),
                                f"{self.what}: {len(self.beeps)} beeps heard in {JUDGED_S} s of "
                                f"{len(rings)} rings, from {SETTLE_S} s after the bell's stream was back")


def first_sample_time(recording):
    """When the recording's first sample sounded, once there is one:
    PulseAudio's null sink, idle, sends its monitor nothing for 2 s."""
    wait_until(lambda: recording.seconds() > 0, 10, "the monitor's first samples")
    return time.monotonic() - recording.seconds()


class BellOnServerTest(unittest.TestCase):

    def setUp(self):
        self.ringers = []

    def tearDown(self):
        for ringer in self.ringers:
            ringer.kill()

    def ringer(self, session, rings=None):
        ringer = Ringer(session, rings)
        self.ringers.append(ringer)
        return ringer

    def test_each_ring_restarts_the_bell_and_the_last_is_heard_out(self):
        with Session("bell", sound=server, accessibility=False) as session:
            # In the session's folder, which is kept when the test fails.
            recording = session.sound.record(session.root / "rings.raw")
            first_sample_time(recording)
            ringer = self.ringer(session, RINGS)
            # The rings that come while the stream opens wait for it as one,
            # however many: what is judged are the rings on the open stream.
            wait_until(lambda: ringer.playing_on(session), 10, "the ringer's stream on the server")
            ringer.go_on()
            status, last_line, err = ringer.finish()
            self.assertEqual((status, last_line, err), (0, f"rang {RINGS + 1}", ""))
            # What the server played until the ringer ended, and a little after.
            ended = recording.seconds()
            wait_until(lambda: recording.seconds() > ended + 0.3, 10, "the recording after the end")
            recording.stop()

            beeps = beep_times(recording.path)
            self.assertGreaterEqual(len(beeps), HEARD * RINGS,
                                    f"{len(beeps)} restarts of the bell heard for {RINGS} rings")
            self.assertGreaterEqual(ending_match(recording.path), 0.9,
                                    "the last bell was cut off before its end")

    def test_a_late_server_and_a_restarted_one_are_heard(self):
        with Session("bell", sound=server, accessibility=False, start_sound=False) as session:
            # The ringer rings with no server...
            ringer = self.ringer(session)
            ringer.go_on()
            # ...until one comes.
            session.sound.start()
            late = self.listen(session, ringer, "a server started after the ringer")
            session.sound.restart()
            restarted = self.listen(session, ringer, "a server killed and started again")
            status, last_line, err = ringer.finish()
            self.assertEqual((status, err), (0, ""), last_line)
            for hearing in (late, restarted):
                hearing.check(self, ringer.ring_times)

    def listen(self, session, ringer, what):
        """Records the server from its answer on, and keeps what it played
        of the bell once the ringer's stream is back on it."""
        recording = session.sound.record(session.root / f"{time.monotonic()}.raw")
        wait_until(lambda: ringer.playing_on(session), 30, f"{what}: the ringer's stream on it")
        start = time.monotonic() + SETTLE_S
        began = first_sample_time(recording)
        wait_until(lambda: began + recording.seconds() >= start + JUDGED_S, 30,
                   f"{what}: the recording to reach {JUDGED_S} s after that")
        recording.stop()
        beeps = [began + t for t in beep_times(recording.path)]
        return Hearing(what, start, [t for t in beeps if start <= t < start + JUDGED_S])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("server", choices=["pulseaudio", "pipewire"])
    parser.add_argument("ringer")
    parser.add_argument("beepcount")
    arguments, rest = parser.parse_known_args()
    server, ringer_program, beep_counter = arguments.server, arguments.ringer, arguments.beepcount
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
