"""Readings of processes from /proc, and the statistics the rows give."""

import os
import statistics
import time
from dataclasses import dataclass, field

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The time the process's threads have run, summed from their schedstat
    (nanoseconds, read by the scheduler at every switch). A thread that ends
    takes its time with it: the readings suit a process whose threads stay."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return 0.0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def tick_seconds(pid):
    """The older reading: utime + stime of /proc/PID/stat, in clock ticks."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def threads(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


# Qt's painting thread pool: any Qt program that paints pictures starts its
# threads a few seconds in and a thread at a time later, up to the core
# count, and ends them after 30 s unused; the plain-Qt floor does the same.
# Each holds one descriptor, the eventfd that wakes it.
POOLED = "Thread (pooled)"


def pooled_threads(pid):
    count = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                count += comm.read().strip() == POOLED
        except FileNotFoundError:
            pass
    return count


@dataclass
class Counts:
    """A process's threads and descriptors, Qt's painting pool apart."""
    threads: int
    descriptors: int
    pooled: int

    @classmethod
    def read(cls, pid):
        return cls(threads(pid), descriptors(pid), pooled_threads(pid))

    @property
    def own(self):
        return self.threads - self.pooled, self.descriptors - self.pooled


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except FileNotFoundError:
        return str(pid)


@dataclass
class Snapshot:
    at: float
    cpu: dict           # pid: seconds on a CPU
    ticks: dict         # pid: utime + stime seconds

    @classmethod
    def take(cls, pids):
        return cls(time.monotonic(), {p: cpu_seconds(p) for p in pids},
                   {p: tick_seconds(p) for p in pids})


@dataclass
class Usage:
    """What some processes spent between two snapshots."""
    seconds: float
    cpu: dict = field(default_factory=dict)
    ticks: dict = field(default_factory=dict)

    @classmethod
    def between(cls, before, after):
        return cls(after.at - before.at,
                   {p: after.cpu[p] - before.cpu[p] for p in before.cpu},
                   {p: after.ticks[p] - before.ticks[p] for p in before.ticks})

    def share(self, pids=None):
        """Percent of one core, the processes named (or all) together."""
        pids = self.cpu if pids is None else pids
        return 100 * sum(self.cpu[p] for p in pids) / self.seconds

    def tick_share(self, pids=None):
        pids = self.ticks if pids is None else pids
        return 100 * sum(self.ticks[p] for p in pids) / self.seconds

    def each(self, pids=None):
        """"name 1.2%, name 0.3%" for each process."""
        pids = self.cpu if pids is None else pids
        return ", ".join(f"{command_name(p)} {100 * self.cpu[p] / self.seconds:.1f}%" for p in pids)


def median(values):
    return statistics.median(values)


def middle_half(values, form="{:.1f}"):
    """The spread of the middle half: "low-high"."""
    ordered = sorted(values)
    n = len(ordered)
    return f"{form.format(ordered[(n + 3) // 4 - 1])}-{form.format(ordered[(3 * n + 3) // 4 - 1])}"


def value_range(values, form="{:.2f}"):
    return f"{form.format(min(values))}-{form.format(max(values))}"


class Steal:
    """The CPU time the host took from this virtual machine meanwhile."""

    def __init__(self):
        self.before = self.read()

    @staticmethod
    def read():
        with open("/proc/stat") as stat:
            fields = [int(f) for f in stat.readline().split()[1:9]]
        return sum(fields), fields[7]

    def percent(self):
        total, steal = self.read()
        if total <= self.before[0]:
            return 0
        return 100 * (steal - self.before[1]) / (total - self.before[0])


def usage_over(pids, seconds):
    """What the processes spend over the next seconds."""
    before = Snapshot.take(pids)
    time.sleep(seconds)
    return Usage.between(before, Snapshot.take(pids))
