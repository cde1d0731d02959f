#!/usr/bin/python3
"""Runs one real program in a private desktop session and plays one case:

    desktop_test.py x11|wayland CASE PROGRAM DESKTOP_ENTRY [--qt-platform-plugins DIR]

The program's window must name its desktop entry, and the program must end
the case with status 0 and nothing printed on stderr.
Set DESKTOP_TEST_KEEP=1 to keep the session's folder (logs, stderr)."""

import argparse
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from program import Program, toplevel_app_ids, toplevel_mapped  # noqa: E402
from session import MissingPackage, WaylandSession, X11Session, wait_until  # noqa: E402

# case: (window title, play's name in endings, platforms, the play needs the session)
CASES = {
    "scurrix-win": ("Scurrix", "scurrix_win", {"x11", "wayland"}, False),
    "scurrix-loss": ("Scurrix", "scurrix_loss", {"x11"}, False),
    "scurrix-close": ("Scurrix", "scurrix_close", {"x11"}, True),
    "reelora-game-over": ("Reelora", "reelora_game_over", {"x11", "wayland"}, False),
    "reelora-close": ("Reelora", "reelora_close", {"x11"}, True),
    "reelora-position": ("Reelora", "reelora_position", {"x11"}, True),
    "tallyo-target": ("Tallyo", "tallyo_target", {"x11", "wayland"}, False),
    "tallyo-close": ("Tallyo", "tallyo_close", {"x11"}, True),
    "tallyo-fast-presses": ("Tallyo", "tallyo_fast_presses", {"x11", "wayland"}, False),
}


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


def run(platform, case, program_path, qt_platform_plugins, desktop_entry):
    title, play_name, platforms, needs_session = CASES[case]
    if platform not in platforms:
        raise SystemExit(f"{case} does not run on {platform}")
    wayland = platform == "wayland"
    session = (WaylandSession(f"{platform}-{case}", qt_platform_plugins) if wayland
               else X11Session(f"{platform}-{case}"))
    with session:
        # libatspi reads the bus address when it loads.
        os.environ.clear()
        os.environ.update(session.env)
        import endings
        from accessibility import Application

        program = Program(session, program_path, title, wayland_debug=wayland)
        try:
            if wayland:
                wait_until(lambda: toplevel_mapped(program.wayland_debug(), title)
                           or program.ended(), 10, f"{title}'s window mapped on Wayland")
                if not toplevel_mapped(program.wayland_debug(), title):
                    raise AssertionError(f"{title} ended before its window was mapped")
            app = Application(program.pid, title)
            check_identity(session, program, desktop_entry)
            play = getattr(endings, play_name)
            play(program, app, session) if needs_session else play(program, app)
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
    parser.add_argument("platform", choices=["x11", "wayland"])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("program")
    parser.add_argument("desktop_entry", help="the program's .desktop file")
    parser.add_argument("--qt-platform-plugins", default=None,
                        help="Qt's platform plugins (default: where qtpaths6 says they are)")
    args = parser.parse_args()
    began = time.monotonic()
    try:
        run(args.platform, args.case, os.path.abspath(args.program), args.qt_platform_plugins,
            args.desktop_entry)
    except MissingPackage as missing:
        print(f"desktop test: {missing}", file=sys.stderr)
        return 1
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL {args.platform} {args.case}: {failure}", file=sys.stderr)
        return 1
    print(f"PASS {args.platform} {args.case} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
