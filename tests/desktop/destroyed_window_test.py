#!/usr/bin/python3
"""A program whose window another X client destroys ends, as it does when its
X connection breaks, instead of running on with nothing on screen:

    destroyed_window_test.py SCURRIX REELORA TALLYO

Each program's window is destroyed (XDestroyWindow, as `xdotool windowclose`
does) on a private X11 session; so is Tallyo's message box while the program
waits for its OK. Each must end within 10 s with status 1 and one line on
stderr."""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from program import Program  # noqa: E402
from session import MissingPackage, X11Session, wait_until  # noqa: E402

LINE = "{title}: a window was destroyed by another client of the X server\n"


def destroy(session, window):
    session.x("xdotool", "windowclose", window)


def main_window(session, program):
    from endings import main_x_window
    return wait_until(lambda: main_x_window(session, program), 10, f"{program.title}'s window")


def message_box(session, program, main):
    from accessibility import Application
    from endings import Counter
    counter = Counter(Application(program.pid, program.title))
    counter.target("1")
    counter.button.queryAction().doAction(0)
    return wait_until(lambda: next((w for w, _ in session.windows_of(program.pid) if w != main), None),
                      10, f"{program.title}'s message box")


def check(session, path, title, what):
    program = Program(session, path, title)
    try:
        main = main_window(session, program)
        destroy(session, main if what == "window" else message_box(session, program, main))
        status = program.wait_for_exit(10)
        if status != 1 or program.stderr() != LINE.format(title=title):
            raise AssertionError(f"{title}, its {what} destroyed, ended with status {status} and printed "
                                 f"on stderr:\n{program.stderr() or '(nothing)'}")
        print(f"PASS {title}, its {what} destroyed: status 1, {program.stderr().strip()!r}")
    finally:
        program.stop()


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    scurrix, reelora, tallyo = (os.path.abspath(p) for p in sys.argv[1:])
    try:
        with X11Session("destroyed-window") as session:
            # libatspi reads the bus address when it loads.
            os.environ.clear()
            os.environ.update(session.env)
            try:
                for path, title, what in ((scurrix, "Scurrix", "window"), (reelora, "Reelora", "window"),
                                          (tallyo, "Tallyo", "window"), (tallyo, "Tallyo", "message box")):
                    check(session, path, title, what)
            except BaseException:
                session.keep = True
                print(session.service_logs(), file=sys.stderr)
                raise
    except MissingPackage as missing:
        print(f"destroyed window test: {missing}", file=sys.stderr)
        return 1
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
