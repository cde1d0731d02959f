#!/usr/bin/python3
"""Works a program through AT-SPI for bench/run, as the desktop tests do, in
the session its environment names (libatspi binds to the bus it finds when
it loads, so each session gets a process of its own):

    drive.py places reelora PROGRAM FOLDER
        prints {"start": [x, y], "reels": [x, y, width, height]}: the centre of
        the start button and the box around the three reels, in the
        window's coordinates, found by their accessible names and roles
    drive.py play tallyo PROGRAM FOLDER
        Tallyo to its end: target 1, one press of カウント+1, the message
        answered the moment it shows; prints {"message": ..., "status": ...}

FOLDER keeps the program's output."""

import json
import os
import sys
from pathlib import Path
from types import SimpleNamespace

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "desktop"))

import endings  # noqa: E402
import pyatspi  # noqa: E402
from accessibility import Application, press_at_once  # noqa: E402
from program import Program  # noqa: E402


def in_window(app, accessible):
    """x, y, width, height from the window's top left: both read on the
    screen, as the window coordinates Qt reports are not the window's."""
    def on_screen(a):
        box = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height
    wx, wy, _, _ = on_screen(app.window)
    x, y, w, h = on_screen(accessible)
    return x - wx, y - wy, w, h


def reelora_places(app):
    slot = endings.Slot(app)
    x, y, w, h = in_window(app, slot.start)
    boxes = [in_window(app, reel) for reel in slot.reels]
    left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
    right, bottom = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
    return {"start": [x + w // 2, y + h // 2], "reels": [left, top, right - left, bottom - top]}


def play_tallyo(app, program):
    counter = endings.Counter(app)
    counter.target("1")
    press_at_once(counter.button)
    message = app.answer_message(program=program)
    return {"message": message, "status": program.wait_for_exit()}


def main():
    action, name, path, folder = sys.argv[1:5]
    path = os.path.abspath(path)
    session = SimpleNamespace(env=dict(os.environ), root=Path(folder), home=Path(folder))
    title = {"reelora": "Reelora", "tallyo": "Tallyo"}[name]
    program = Program(session, path, title)
    try:
        app = Application(program.pid, title)
        if action == "places" and name == "reelora":
            result = reelora_places(app)
        elif action == "play" and name == "tallyo":
            result = play_tallyo(app, program)
        else:
            raise SystemExit(f"drive.py: no {action} for {name}")
    finally:
        program.stop()
    print(json.dumps(result))


if __name__ == "__main__":
    main()
