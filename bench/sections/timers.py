"""Timer fidelity: one harness process per window, all at once, as each
program is its own process; a bare QTimer beside them shows what the
machine alone does. Once on an idle machine, once with every core kept busy
twice over."""

import os
import subprocess
from dataclasses import dataclass

from measure import Steal, threads
from runner import wait_until
from table import Target

RACE_LEVELS = ("beginner", "intermediate", "advanced")


@dataclass
class Ticks:
    interval: int
    ticks: int
    nominal: int
    bad: int
    gap: float

    @property
    def share(self):
        return 100 * self.ticks / self.nominal


@dataclass
class Report:
    """One harness process's lines: TICKS per timer, SCHED, CHECK."""
    ticks: dict
    queued: str
    checks: dict

    @classmethod
    def parse(cls, text):
        ticks, queued, checks = {}, "-", {}
        for line in text.splitlines():
            words = line.split()
            if words[:1] == ["TICKS"] and len(words) == 7:
                ticks[words[1]] = Ticks(int(words[2]), int(words[3]), int(words[4]),
                                        int(words[5]), float(words[6]))
            elif words[:1] == ["SCHED"] and len(words) == 3:
                queued = words[2]
            elif words[:1] == ["CHECK"] and len(words) == 3:
                checks[words[1]] = words[2]
        return cls(ticks, queued, checks)


def harness_runs(bench, env):
    """All five harness processes at once; their reports by name."""
    jobs = {f"race-{level}": ["timers", "race", level] for level in RACE_LEVELS}
    jobs["slot"] = ["timers", "slot"]
    jobs["bare"] = ["timers", "bare"]
    bench.log.flush()
    started = {name: subprocess.Popen([bench.tool("bench_harness"), *args], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=bench.log, text=True)
               for name, args in jobs.items()}
    return {name: Report.parse(process.communicate(timeout=120)[0])
            for name, process in started.items()}


def tick_row(bench, condition, label, report, timer, target):
    goal = Target(">=", target, "%") if target is not None else "none"
    figure = f"{condition}: {label}"
    ticks = report.ticks.get(timer)
    if ticks is None:
        bench.table.missing(figure, goal, "no result")
        return
    detail = (f"{ticks.ticks}/{ticks.nominal} ticks, longest gap {ticks.gap:.1f} ms, "
              f"waited for a CPU {report.queued} ms")
    if ticks.bad:
        detail += f", {ticks.bad} ticks not one step"
    if target is None:
        bench.table.info(figure, f"{ticks.share:.1f}%", detail)
    else:
        bench.table.check(figure, round(ticks.share, 1), f"{ticks.share:.1f}%", goal, detail)


def timers(bench, env, condition, target):
    reports = harness_runs(bench, env)
    # The clock and the referee run in all three race windows: the worst counts.
    for timer, title in (("clock", "race clock 10 ms"), ("referee", "race referee 50 ms")):
        measured = [(reports[f"race-{level}"].ticks[timer].share, level) for level in RACE_LEVELS
                    if timer in reports[f"race-{level}"].ticks]
        worst = min(measured)[1] if measured else None
        tick_row(bench, condition, f"{title} (worst of 3 windows: {worst or 'none'})",
                 reports[f"race-{worst or 'beginner'}"], timer, target)
    for level, interval in zip(RACE_LEVELS, (200, 170, 130)):
        tick_row(bench, condition, f"race chase {interval} ms ({level})", reports[f"race-{level}"],
                 "chase", target)
    for reel, interval in ((1, 100), (2, 67), (3, 49)):
        tick_row(bench, condition, f"slot reel {reel}, {interval} ms", reports["slot"],
                 f"reel{reel}", target)
    tick_row(bench, condition, "yardstick: bare QTimer 10 ms, no window", reports["bare"], "bare",
             None)
    for level in RACE_LEVELS:
        if reports[f"race-{level}"].checks.get("race-undecided") != "yes":
            bench.table.missing(f"{condition}: race {level} stayed undecided", "yes",
                                "the race ended within the measurement", measured="no")


def wait_for_spinning(burns):
    cores = os.cpu_count() or 1
    wait_until(lambda: all(threads(burn.pid) > cores for burn in burns), 10,
               "a spinning thread per core in each burn")


def run(bench, session):
    """Returns the steal during the loaded run, for the table's footnote."""
    print("bench: timers, idle machine", flush=True)
    timers(bench, session.env, "idle", "99")
    print("bench: timers, every core kept busy twice over", flush=True)
    steal = Steal()
    burns = [subprocess.Popen([bench.tool("bench_burn"), "120"], stdin=subprocess.DEVNULL)
             for _ in range(2)]
    try:
        # Every burn thread spinning before the harness starts: the load is
        # there from the first tick.
        wait_for_spinning(burns)
        timers(bench, session.env, "loaded", "97")
    finally:
        for burn in burns:
            burn.terminate()
        for burn in burns:
            burn.wait()
    return steal.percent()
