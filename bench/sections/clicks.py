"""Input through the X server: xdotool clicks at a button's centre as fast
as it sends them, in the harness, which reads the window's state in-process
once nothing more arrives."""

from table import Target


def run(bench, session):
    print("bench: input through the X server", flush=True)
    table, harness = bench.table, bench.tool("bench_harness")
    found = bench.lines([harness, "input", "counter"], session.env, "INPUT")
    if found:
        _, sent, moved, reached, clicked, ms = found[0]
        table.check("Tallyo count after 500 fast clicks", int(moved), moved, Target("=", sent),
                    f"sent in {ms} ms; presses reaching the button {reached}, clicked signals "
                    f"{clicked}")
    else:
        table.missing("Tallyo count after 500 fast clicks", Target("=", "500"), "no result")
    found = bench.lines([harness, "input", "race"], session.env, "INPUT")
    if found:
        _, needed, steps, reached, before, ms, first, undecided, won, messages = found[0]
        table.check(f"Scurrix steps from {first} fast clicks", int(before), before,
                    Target("=", first),
                    f"sent in {ms} ms; race still open: {'yes' if undecided == 'undecided' else 'no'}")
        table.check("Scurrix steps to the win, one click more", int(steps), steps,
                    Target("=", needed),
                    f"presses reaching PUSH!! {reached}; win shown: "
                    f"{'yes' if won == 'won' else 'no'}, {messages} messages answered",
                    holds=won == "won")
    else:
        table.missing("Scurrix steps to the win", Target("=", "52"), "no result")
