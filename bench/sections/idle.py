"""Idle cost: a program's CPU over 10 s from one second after its window is
mapped, with no sound server: Scurrix waiting for a level, Reelora with its
three reels spinning after one click of start, Tallyo waiting for a click."""

from runner import Running
from table import Target

SECONDS = 10


def idle_row(bench, session, label, title, target, spin=False):
    goal = Target("<", target, "%")
    places = bench.reelora_places(session) if spin else None
    if spin and not places:
        bench.table.missing(label, goal, "start was not found through AT-SPI")
        return
    try:
        with Running(bench, [bench.program(title)], session.env) as program:
            # Start-up work is over well within a second.
            program.settle(1)
            if spin:
                program.click(places["start"])
                program.settle(0.5)
            usage, _ = program.measure(SECONDS)
            pictures = program.pictures(places["reels"]) if spin else None
    except (RuntimeError, TimeoutError) as failure:
        bench.table.missing(label, goal, f"no result: {failure}")
        return
    share = usage.share()
    detail = (f"{usage.cpu[program.pid] * 1000:.0f} ms CPU in {usage.seconds:.3f} s; "
              f"utime+stime {usage.tick_share():.2f}%")
    if spin:
        detail += (f", reels shown changing: {'yes' if pictures > 1 else 'no'} "
                   f"({pictures} pictures of 10)")
    bench.table.check(label, round(share, 2), f"{share:.2f}% of a core", goal, detail,
                      holds=not spin or pictures > 1)


def run(bench, session):
    print(f"bench: idle cost, {SECONDS} s each", flush=True)
    idle_row(bench, session, "Scurrix waiting for a level", "Scurrix", "1")
    idle_row(bench, session, "Reelora with three reels spinning", "Reelora", "3", spin=True)
    idle_row(bench, session, "Tallyo waiting for a click", "Tallyo", "1")
