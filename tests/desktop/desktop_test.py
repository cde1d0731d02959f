#!/usr/bin/python3
"""Runs one real program in a private desktop session and plays one case:

    desktop_test.py DISPLAY CASE PROGRAM DESKTOP_ENTRY [--qt-platform-plugins DIR]
                    [--beep-counter BENCH_BEEPCOUNT]

DISPLAY is one of session.DISPLAYS; the cases and the displays each runs on
are listed in cases.txt. The program's window must name its desktop entry,
and the program must end the case with status 0 and nothing printed on
stderr. GNOME's and KWin's sessions run only with DESKTOP_SHELLS=1 (as
tools/desktops.sh sets it); otherwise those cases end with status 77, for
skipped. Set DESKTOP_TEST_KEEP=1 to keep the session's folder (logs, stderr)."""

import argparse
import inspect
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from program import Program, toplevel_app_ids, toplevel_mapped  # noqa: E402
from session import DISPLAYS, MissingPackage, session_classes, wait_until  # noqa: E402

# The displays of ./run-tests; the others are the desktops' own shells.
OWN_DISPLAYS = ("x11", "wayland")
SKIPPED = 77


def read_cases(path=HERE / "cases.txt"):
    """{case: (program, [display, ...])}, in the file's order."""
    cases = {}
    for line in path.read_text().splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            cases[fields[0]] = (fields[1], fields[2:])
    return cases


CASES = read_cases()


def check_identity(session, program, desktop_entry):
    """The window names the desktop entry it belongs to, so that a shell
    matches it to its menu entry and icon: by app id on Wayland, by WM_CLASS
    (the entry's StartupWMClass) on X11."""
    from endings import main_x_window
    entry = Path(desktop_entry)
    if session.platform == "wayland":
        ids = toplevel_app_ids(program.wayland_debug(), program.title)
        if ids != [entry.stem]:
            raise AssertionError(f"{program.title}'s window has the app ids {ids}, not {entry.stem}")
        return
    wm_class = next((line.split("=", 1)[1].strip() for line in entry.read_text().splitlines()
                     if line.startswith("StartupWMClass=")), None)
    window = wait_until(lambda: main_x_window(session, program), 10, f"{program.title}'s X window")
    classes = session.x("xprop", "-id", window, "WM_CLASS").split("=")[-1]
    names = [n.strip().strip('"') for n in classes.split(",")]
    if len(names) != 2 or names[1] != wm_class:
        raise AssertionError(f"{program.title}'s WM_CLASS is {names}, and {entry.name} "
                             f"names StartupWMClass={wm_class}")


def make_session(display, case, qt_platform_plugins):
    kind = session_classes()[display]
    options = {"qt_platform_plugins": qt_platform_plugins} if kind.platform == "wayland" else {}
    return kind(f"{display}-{case}", display=display, **options)


def run(display, case, program_path, qt_platform_plugins, desktop_entry, beep_counter):
    title, displays = CASES[case]
    if display not in displays:
        raise SystemExit(f"{case} does not run on {display}")
    session = make_session(display, case, qt_platform_plugins)
    wayland = session.platform == "wayland"
    with session:
        # libatspi reads the bus address when it loads.
        os.environ.clear()
        os.environ.update(session.env)
        import endings
        from accessibility import Application

        play = getattr(endings, case.replace("-", "_"))
        # A play that sets the desktop up does so before the program starts.
        before = getattr(endings, "before_" + case.replace("-", "_"), None)
        if before:
            before(session)
        program = Program(session, program_path, title, wayland_debug=wayland)
        try:
            if wayland:
                wait_until(lambda: toplevel_mapped(program.wayland_debug(), title)
                           or program.ended(), 10, f"{title}'s window mapped on Wayland")
                if not toplevel_mapped(program.wayland_debug(), title):
                    raise AssertionError(f"{title} ended before its window was mapped")
            app = Application(program.pid, title)
            check_identity(session, program, desktop_entry)
            wanted = {"program": program, "app": app, "session": session,
                      "beep_counter": beep_counter}
            play(**{name: wanted[name] for name in inspect.signature(play).parameters})
            program.check_clean_exit()
        except BaseException:
            program.stop()
            session.keep = True
            print(f"--- {title} stderr ---\n{program.stderr()}", file=sys.stderr)
            debug = program.wayland_debug()
            if debug:
                (session.root / f"{title}.wayland-debug").write_text("\n".join(debug) + "\n")
                print(f"--- {title} WAYLAND_DEBUG: {len(debug)} lines in "
                      f"{session.root / (title + '.wayland-debug')}", file=sys.stderr)
            print(session.service_logs(), file=sys.stderr)
            raise
        finally:
            program.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("display", choices=DISPLAYS)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("program")
    parser.add_argument("desktop_entry", help="the program's .desktop file")
    parser.add_argument("--qt-platform-plugins", default=None,
                        help="Qt's platform plugins (default: where qtpaths6 says they are)")
    parser.add_argument("--beep-counter", default=None,
                        help="bench_beepcount, for the cases that count what is heard")
    args = parser.parse_args()
    if args.display not in OWN_DISPLAYS and not os.environ.get("DESKTOP_SHELLS"):
        print(f"SKIP {args.display} {args.case}: the desktops' sessions run with DESKTOP_SHELLS=1 "
              "(tools/desktops.sh)")
        return SKIPPED
    began = time.monotonic()
    try:
        run(args.display, args.case, os.path.abspath(args.program), args.qt_platform_plugins,
            args.desktop_entry, args.beep_counter)
    except MissingPackage as missing:
        print(f"desktop test: {missing}", file=sys.stderr)
        return 1
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL {args.display} {args.case}: {failure}", file=sys.stderr)
        return 1
    print(f"PASS {args.display} {args.case} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
