"""Start-up to a mapped window and peak memory, each program against two
floors built in the same run and started in turn with it: the bare baseline
(an empty window of the program's size) and the least window with a text
and a button (a QLabel and a QPushButton in it). Beside each, the time to
the window's first frame: a plain Qt window maps before it reads the font
configuration, which it needs for its first paint."""

from dataclasses import dataclass, field

from measure import median, middle_half
from table import Target

HOLD_MS = 1000  # after the window maps, before the peak memory is read
BASELINE = []
FLOOR = ["label", "caption"]


@dataclass
class Starts:
    ms: list = field(default_factory=list)
    kib: list = field(default_factory=list)
    frame_ms: list = field(default_factory=list)

    def add(self, fields):
        self.ms.append(float(fields[0]))
        self.kib.append(int(fields[1]))
        self.frame_ms.append(float(fields[4]))


def start_once(bench, env, argv, starts=None):
    """One start; its "ms KiB width height frame-ms" fields, or None without
    a window."""
    found = bench.lines([bench.tool("bench_launch"), "startup", str(HOLD_MS), "--", *argv], env,
                        "STARTUP", timeout=60)
    if not found:
        return None
    if starts is not None:
        starts.add(found[0])
    return found[0]


def ratio_rows(bench, label, starts, floor, floor_name, time_target, memory_target):
    if not starts.ms or not floor.ms:
        bench.table.missing(f"{label} start-up / {floor_name}", time_target or "none",
                            f"no window shown: see {bench.log.name}")
        return
    ms, floor_ms = median(starts.ms), median(floor.ms)
    kib, floor_kib = median(starts.kib), median(floor.kib)
    frame_ms, floor_frame_ms = median(starts.frame_ms), median(floor.frame_ms)
    rows = (
        ("start-up", ms / floor_ms, time_target,
         f"median {ms:.1f} ms ({middle_half(starts.ms)}) vs {floor_ms:.1f} ms "
         f"({middle_half(floor.ms)}) to window mapped"),
        ("first frame", frame_ms / floor_frame_ms, None,
         f"median {frame_ms:.1f} ms ({middle_half(starts.frame_ms)}) vs {floor_frame_ms:.1f} ms "
         f"({middle_half(floor.frame_ms)}) to the window first drawn in"),
        ("peak memory", kib / floor_kib, memory_target,
         f"median {kib / 1024:.1f} MiB vs {floor_kib / 1024:.1f} MiB peak RSS"),
    )
    for what, ratio, target, detail in rows:
        figure = f"{label} {what} / {floor_name}"
        if target is None:
            bench.table.info(figure, f"{ratio:.2f}x", detail)
        else:
            bench.table.check(figure, round(ratio, 2), f"{ratio:.2f}x", target, detail)


def floor_yardstick(bench, env, size, words, label):
    """The label+button floor with more in it, started in turn with the
    floor itself: what that adds to a plain Qt window."""
    floor, more = Starts(), Starts()
    for _ in range(bench.runs):
        start_once(bench, env, [bench.tool("bench_baseline"), *size, *FLOOR], floor)
        start_once(bench, env, [bench.tool("bench_baseline"), *size, *FLOOR, *words], more)
    ratio_rows(bench, f"yardstick: label+button floor {label},", more, floor, "label+button floor",
               None, None)


def run(bench, session):
    env = session.env
    print(f"bench: start-up and memory, {bench.runs} runs each", flush=True)
    baselines = {}
    for title in ("Scurrix", "Reelora", "Tallyo"):
        program = [bench.program(title)]
        # One unrecorded start of each fills the file caches, and tells the
        # program's window size, which the floors take.
        shown = start_once(bench, env, program)
        if shown is None:
            bench.table.missing(f"{title} start-up", "<= 1.15x",
                                f"no window shown: see {bench.log.name}")
            continue
        size = shown[2:4]
        baseline = [bench.tool("bench_baseline"), *size, *BASELINE]
        floor = [bench.tool("bench_baseline"), *size, *FLOOR]
        start_once(bench, env, baseline)
        start_once(bench, env, floor)
        starts, baseline_starts, floor_starts = Starts(), Starts(), Starts()
        # In turn, so that a change in the machine's load touches all alike.
        for _ in range(bench.runs):
            start_once(bench, env, program, starts)
            start_once(bench, env, baseline, baseline_starts)
            start_once(bench, env, floor, floor_starts)
        ratio_rows(bench, title, starts, baseline_starts, "baseline", Target("<=", "1.15", "x"),
                   Target("<=", "1.20", "x"))
        ratio_rows(bench, title, starts, floor_starts, "label+button floor",
                   Target("<=", "1.15", "x"), Target("<=", "1.10", "x"))
        baselines[title] = (size, baseline_starts)
    if "Scurrix" in baselines:
        size, baseline_starts = baselines["Scurrix"]
        caption = Starts()
        for _ in range(bench.runs):
            start_once(bench, env, [bench.tool("bench_baseline"), *size, "caption"], caption)
        ratio_rows(bench, "yardstick: baseline + one captioned button,", caption, baseline_starts,
                   "baseline", None, None)
        # The programs' captions are Japanese: a Japanese face is loaded and
        # its file mapped, where the floor's Latin captions take a small face.
        floor_yardstick(bench, env, size, ["japanese"], "in Japanese")
    if "Tallyo" in baselines:
        # A line edit lays out its text when it is made, and so reads the
        # font configuration before the window maps: Tallyo's text box.
        floor_yardstick(bench, env, baselines["Tallyo"][0], ["edit"], "+ a focused line edit")
