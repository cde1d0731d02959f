"""What every section of bench/run shares: the build's programs, the log,
the table, the places of the controls, and a program run for a measurement."""

import json
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

from measure import Counts, Snapshot, Usage
from table import Table

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "desktop"))

from services import stop_process  # noqa: E402
from session import wait_until  # noqa: E402

PROGRAMS = {"Scurrix": "race/Scurrix", "Reelora": "slot/Reelora", "Tallyo": "counter/Tallyo"}


@dataclass
class Bench:
    build: Path
    work: Path
    log: object           # the programs' own messages, kept for a look afterwards
    runs: int             # start-ups per program, and per floor
    table: Table = field(default_factory=Table)
    places: dict = field(default_factory=dict)

    def program(self, title):
        return str(self.build / PROGRAMS[title])

    def tool(self, name):
        return str(self.build / "bench" / name)

    def output(self, argv, env, timeout=120):
        """A tool's standard output; its messages go to the log."""
        self.log.flush()
        done = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=self.log, text=True, timeout=timeout)
        return done.stdout

    def lines(self, argv, env, word, timeout=120):
        """The fields of the lines a tool prints that start with word."""
        return [line.split()[1:] for line in self.output(argv, env, timeout).splitlines()
                if line.split()[:1] == [word]]

    def drive(self, session, action, name, title):
        """drive.py in the session: the program worked through AT-SPI."""
        folder = self.work / f"drive-{name}"
        folder.mkdir(exist_ok=True)
        out = self.output([sys.executable, str(HERE / "drive.py"), action, name,
                           self.program(title), str(folder)], session.env, timeout=60)
        return json.loads(out) if out.strip() else None

    def reelora_places(self, session):
        """Where Reelora's start button and reels are, found once by their
        accessible names: the measured runs have no accessibility bridge."""
        if "Reelora" not in self.places:
            self.places["Reelora"] = self.drive(session, "places", "reelora", "Reelora")
        return self.places["Reelora"]


class Running:
    """A program started for a measurement, its first window shown, stopped
    when done. Nothing of the desktop's accessibility is switched on for it."""

    def __init__(self, bench, argv, env, window_timeout=30):
        self.bench = bench
        self.argv = [str(a) for a in argv]
        self.env = env
        self.window_timeout = window_timeout

    def __enter__(self):
        self.bench.log.flush()
        self.process = subprocess.Popen(self.argv, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.bench.log)
        try:
            self.window = wait_until(self.shown_window, self.window_timeout,
                                     f"a window of {Path(self.argv[0]).name}")
        except BaseException:
            self.stop()
            raise
        return self

    def shown_window(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"{self.argv[0]} ended before showing a window")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                               env=self.env, capture_output=True, text=True, timeout=10)
        return found.stdout.split()[0] if found.stdout.split() else None

    @property
    def pid(self):
        return self.process.pid

    def click(self, place):
        x, y = place
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click",
                        "1"], env=self.env, check=True, timeout=10)

    @staticmethod
    def settle(seconds):
        """Part of what is measured: a program's rows read it from a fixed
        time after its window shows or a click."""
        time.sleep(seconds)

    def pictures(self, area):
        """How many distinct pictures an area of the window showed in ten
        reads 100 ms apart."""
        found = self.bench.lines([self.bench.tool("bench_launch"), "pictures", self.window,
                                  *map(str, area)], self.env, "PICTURES", timeout=30)
        return int(found[0][0]) if found else 0

    def measure(self, seconds, also=(), counts_every=None):
        """The program's CPU (and that of the processes in also) over the
        next seconds; with counts_every, its threads and descriptors read at
        that pace (Counts)."""
        pids = [self.pid, *also]
        before = Snapshot.take(pids)
        counts = []
        end = before.at + seconds
        while counts_every and time.monotonic() < end:
            counts.append(Counts.read(self.pid))
            time.sleep(min(counts_every, max(0.0, end - time.monotonic())))
        time.sleep(max(0.0, end - time.monotonic()))
        if counts_every:
            counts.append(Counts.read(self.pid))
        return Usage.between(before, Snapshot.take(pids)), counts

    def stop(self):
        stop_process(self.process, timeout=10)

    def __exit__(self, *exc):
        self.stop()
        return False
