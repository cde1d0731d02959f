#!/usr/bin/python3
"""Pictures of the three programs as a desktop shows them, for looking at by
eye (not a test): title bars, frames, message boxes.

    screenshots.py x11|wayland BUILD_DIR OUTDIR

x11: Xvfb with openbox, each picture the whole screen (imagemagick's import).
wayland: weston's headless back end rendering with pixman, pictures taken by
weston-screenshooter, which weston allows only when started with --debug."""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from session import WaylandSession, X11Session, need_program, wait_until  # noqa: E402

PROGRAMS = {"Scurrix": "race/Scurrix", "Reelora": "slot/Reelora", "Tallyo": "counter/Tallyo"}


class Camera:
    def __init__(self, session, outdir):
        self.session = session
        self.outdir = outdir

    def shoot(self, picture):
        # What AT-SPI reports is already true of the widgets; the paint that
        # follows has no signal a client can see, so it gets a moment.
        time.sleep(0.4)
        out = self.outdir / picture
        if self.session.platform == "x11":
            subprocess.run(["import", "-window", "root", str(out)], env=self.session.env, check=True)
        else:
            shots = self.session.root / "shots"
            shots.mkdir(exist_ok=True)
            subprocess.run(["weston-screenshooter"], env=self.session.env, cwd=shots, check=True)
            taken = sorted(shots.glob("wayland-screenshot-*.png"))
            if not taken:
                raise RuntimeError("weston-screenshooter saved no picture")
            shutil.move(str(taken[-1]), out)
        print(f"screenshots: {out}")


def scurrix(app, program, camera, endings):
    race = endings.Race(app)
    race.choose("初級")
    for _ in range(20):
        race.push_once()
    camera.shoot(f"scurrix-{camera.session.platform}.png")
    for _ in range(32):
        race.push_once()
    wait_until(app.message_boxes, 5, "the win's first message")
    camera.shoot(f"scurrix-message-{camera.session.platform}.png")


def reelora(app, program, camera, endings):
    camera.shoot(f"reelora-{camera.session.platform}.png")
    slot = endings.Slot(app)
    slot.spin()
    wait_until(lambda: endings.name(slot.reels[2]) != "0", 5, "the reels to turn")
    camera.shoot(f"reelora-spinning-{camera.session.platform}.png")


def tallyo(app, program, camera, endings):
    counter = endings.Counter(app)
    counter.target("3")
    endings.press(counter.button)
    camera.shoot(f"tallyo-{camera.session.platform}.png")
    endings.press(counter.button)
    endings.press(counter.button)
    wait_until(app.message_boxes, 5, "the target's message")
    camera.shoot(f"tallyo-message-{camera.session.platform}.png")


def main():
    platform, build, outdir = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3])
    outdir.mkdir(parents=True, exist_ok=True)
    if platform == "x11":
        need_program("import", "imagemagick")
        session = X11Session("shots")
    else:
        need_program("weston-screenshooter", "weston")
        session = WaylandSession("shots", "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms",
                                 screenshots=True)
    with session:
        os.environ.clear()
        os.environ.update(session.env)
        import endings
        from accessibility import Application
        from program import Program
        camera = Camera(session, outdir)
        for title, play in (("Scurrix", scurrix), ("Reelora", reelora), ("Tallyo", tallyo)):
            program = Program(session, str(build / PROGRAMS[title]), title)
            try:
                play(Application(program.pid, title), program, camera, endings)
            finally:
                program.stop()


if __name__ == "__main__":
    main()
