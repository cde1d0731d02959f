"""Reelora spinning with no sound server, against the same scene in plain
Qt (bench_reelfloor), spun in turn: the program's CPU and the X server's
over each spin, and instructions per timer tick under callgrind, which do
not drift with the machine's load."""

import contextlib
import os
import subprocess

from measure import median, value_range
from runner import Running
from table import Target

SPINS = int(os.environ.get("BENCH_SPINS", "5"))
SECONDS = 10
CALLGRIND_SECONDS = 10


@contextlib.contextmanager
def reelora_spinning(bench, session, env=None, argv_before=(), window_timeout=30, settle=1.0):
    """Reelora with its reels spinning, as a player leaves it after start:
    the click one second after its window shows, the measurement from half
    a second after the click."""
    places = bench.reelora_places(session)
    if not places:
        raise RuntimeError("Reelora's start button was not found through AT-SPI")
    with Running(bench, [*argv_before, bench.program("Reelora")], env or session.env,
                 window_timeout) as program:
        program.settle(settle)
        program.click(places["start"])
        program.settle(0.5)
        yield program


@contextlib.contextmanager
def floor_spinning(bench, session, argv_before=(), window_timeout=30, settle=1.0):
    """The floor spins from its start: measured as long after its window
    shows as Reelora is."""
    with Running(bench, [*argv_before, bench.tool("bench_reelfloor")], session.env,
                 window_timeout) as program:
        program.settle(settle + 0.5)
        yield program


def spins(bench, session):
    x_server = session.service("Xvfb").pid
    own = {"Reelora": [], "floor": []}
    server = {"Reelora": [], "floor": []}
    for _ in range(SPINS):
        for name, spinning in (("Reelora", reelora_spinning), ("floor", floor_spinning)):
            with spinning(bench, session) as program:
                usage, _ = program.measure(SECONDS, also=[x_server])
            own[name].append(usage.share([program.pid]))
            server[name].append(usage.share([x_server]))
    return own, server


def callgrind_ticks(bench, session, name, spinning):
    """Instructions per timer tick: all threads' instructions while
    instrumented, over the calls of QTimer::timerEvent meanwhile."""
    out = bench.work / f"callgrind-{name}.out"
    valgrind = ["valgrind", "--tool=callgrind", "--instr-atstart=no", "--compress-strings=no",
                "--compress-pos=no", f"--callgrind-out-file={out}"]
    with spinning(bench, session, argv_before=valgrind, window_timeout=120, settle=3) as program:
        control = ["callgrind_control"]
        subprocess.run([*control, "--instr=on", str(program.pid)], env=session.env,
                       capture_output=True, check=True, timeout=60)
        program.settle(CALLGRIND_SECONDS)
        subprocess.run([*control, "--dump", str(program.pid)], env=session.env,
                       capture_output=True, check=True, timeout=60)
    return read_callgrind(out.with_name(out.name + ".1"))


def read_callgrind(path):
    """(instructions, ticks) of a callgrind dump written with uncompressed names."""
    instructions = ticks = 0
    callee = None
    with open(path) as dump:
        for line in dump:
            if line.startswith("totals:"):
                instructions = int(line.split()[1])
            elif line.startswith("cfn="):
                callee = line[4:].strip()
            elif line.startswith("calls=") and callee and callee.startswith("QTimer::timerEvent("):
                ticks += int(line[6:].split()[0])
    return instructions, ticks


def run(bench, session):
    print(f"bench: Reelora and its plain-Qt floor spinning, {SPINS} times {SECONDS} s each in turn",
          flush=True)
    table = bench.table
    try:
        own, server = spins(bench, session)
    except (RuntimeError, TimeoutError) as failure:
        table.missing("Reelora spinning, no sound server", Target("<=", "1.0", "%"), str(failure))
        return
    reelora, floor = median(own["Reelora"]), median(own["floor"])
    table.check("Reelora spinning, no sound server", round(reelora, 2), f"{reelora:.2f}% of a core",
                Target("<=", "1.0", "%"),
                f"median of {SPINS} spins of {SECONDS} s ({value_range(own['Reelora'])}%), "
                "CPU from schedstat of every thread")
    ratio = reelora / floor
    table.check("Reelora spinning / plain-Qt same-scene floor", round(ratio, 2), f"{ratio:.2f}x",
                Target("<=", "0.6", "x"), f"{reelora:.2f}% vs {floor:.2f}% of a core, medians, "
                "spun in turn")
    table.info("yardstick: plain-Qt same-scene floor spinning", f"{floor:.2f}% of a core",
               f"diamond, reel box, three transparent QLabels, same fonts and timers; "
               f"median of {SPINS} ({value_range(own['floor'])}%)")
    for name, label in (("Reelora", "Reelora's spin"), ("floor", "the floor's spin")):
        share = median(server[name])
        table.info(f"X server over {label}", f"{share:.2f}% of a core",
                   f"Xvfb, median of {SPINS} ({value_range(server[name])}%)")

    print("bench: instructions per timer tick under callgrind", flush=True)
    for name, label, spinning in (("reelora", "Reelora", reelora_spinning),
                                  ("floor", "plain-Qt same-scene floor", floor_spinning)):
        figure = f"{label}: instructions per timer tick"
        try:
            instructions, ticks = callgrind_ticks(bench, session, name, spinning)
        except (RuntimeError, TimeoutError, OSError, subprocess.SubprocessError) as failure:
            table.info(figure, "-", f"callgrind gave nothing: {failure}")
            continue
        per = instructions / ticks if ticks else 0
        table.info(figure, f"{per / 1000:.1f}k",
                   f"{instructions / 1e6:.1f}M instructions, all threads, over {ticks} ticks of "
                   f"QTimer in {CALLGRIND_SECONDS} s under callgrind")
