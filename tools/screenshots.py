#!/usr/bin/python3
"""Pictures of the three programs, taken from the real programs in private
sessions (tests/desktop/session.py) and worked through AT-SPI:

    tools/screenshots.py [docs] [x11] [wayland] [--out DIR] [--no-setup]

docs     the README's pictures, docs/scurrix.png, docs/reelora.png and
         docs/tallyo.png: each main window alone, undecorated, on Xvfb with
         no window manager
x11      the whole screen under openbox, for looking at by eye: title bars,
         frames, message boxes (into --out, build/screenshots by default)
wayland  the same on a headless weston rendering with pixman, taken by
         weston-screenshooter, which weston allows when started with --debug

With none named, all three. It first installs what it needs and builds the
programs into build/ through tools/setup.sh (--no-setup skips that). Each
picture is taken once the screen shows the same twice running, and written
without the time stamps and other metadata ImageMagick would add."""

import argparse
import os
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "desktop"))

from session import MissingPackage, Session, need_program, wait_until  # noqa: E402

PROGRAMS = {"Scurrix": "race/Scurrix", "Reelora": "slot/Reelora", "Tallyo": "counter/Tallyo"}
SETTLE_TRIES = 20  # pictures taken at most while waiting for a still one


class Camera:
    def __init__(self, session, outdir, suffix=""):
        self.session = session
        self.outdir = outdir
        self.suffix = suffix
        self.window = None  # an X window to take alone; else the whole screen

    def grab(self):
        """The screen (or the window) now, as the bytes of a PPM image."""
        env = self.session.env
        if self.session.platform == "x11":
            return subprocess.run(["import", "-window", self.window or "root", "ppm:-"], env=env,
                                  capture_output=True, check=True, timeout=30).stdout
        shots = self.session.root / "shots"
        shutil.rmtree(shots, ignore_errors=True)
        shots.mkdir()
        subprocess.run(["weston-screenshooter"], env=env, cwd=shots, check=True, timeout=30,
                       capture_output=True)
        taken = sorted(shots.glob("*.png"))
        if not taken:
            raise RuntimeError("weston-screenshooter saved no picture")
        return subprocess.run(["convert", str(taken[-1]), "ppm:-"], capture_output=True,
                              check=True, timeout=30).stdout

    def shoot(self, name, still=True):
        """Waits for the paint that follows a change, which no client can
        see, by taking pictures until two in a row are the same; a picture
        that keeps changing (spinning reels) is taken as it comes."""
        picture = self.grab()
        for _ in range(SETTLE_TRIES if still else 0):
            again = self.grab()
            if again == picture:
                break
            picture = again
        out = self.outdir / f"{name}{self.suffix}.png"
        subprocess.run(["convert", "ppm:-", "-strip", f"PNG:{out}"], input=picture, check=True,
                       timeout=30)
        print(f"screenshots: {out}")


def x_window_of(session, pid):
    def shown():
        found = session.x("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()
        return found[0] if found else None
    return wait_until(shown, 10, f"the window of process {pid}")


# The README's pictures: a race under way, two reels stopped, a count on its way.
def scurrix_docs(app, camera, endings):
    race = endings.Race(app)
    race.choose("初級")
    for _ in range(24):
        race.push_once()
    camera.shoot("scurrix")


def reelora_docs(app, camera, endings):
    slot = endings.Slot(app)
    before = slot.spin()
    for index in (0, 1):
        reel = slot.reels[index]
        wait_until(lambda: endings.name(reel) != before[index], 5, f"reel {index + 1} to turn")
        endings.press(slot.stops[index])
    camera.shoot("reelora", still=False)


def tallyo_docs(app, camera, endings):
    counter = endings.Counter(app)
    counter.target("10")
    for _ in range(4):
        endings.press(counter.button)
    camera.shoot("tallyo")


# The desktop's view: windows with their frames, then their message boxes.
def scurrix_desktop(app, camera, endings):
    race = endings.Race(app)
    race.choose("初級")
    for _ in range(20):
        race.push_once()
    camera.shoot("scurrix")
    for _ in range(32):
        race.push_once()
    wait_until(app.message_boxes, 5, "the win's first message")
    camera.shoot("scurrix-message")


def reelora_desktop(app, camera, endings):
    camera.shoot("reelora")
    slot = endings.Slot(app)
    slot.spin()
    wait_until(lambda: endings.name(slot.reels[2]) != "0", 5, "the reels to turn")
    camera.shoot("reelora-spinning", still=False)


def tallyo_desktop(app, camera, endings):
    counter = endings.Counter(app)
    counter.target("3")
    endings.press(counter.button)
    camera.shoot("tallyo")
    endings.press(counter.button)
    endings.press(counter.button)
    wait_until(app.message_boxes, 5, "the target's message")
    camera.shoot("tallyo-message")


PLAYS = {
    "docs": (scurrix_docs, reelora_docs, tallyo_docs),
    "x11": (scurrix_desktop, reelora_desktop, tallyo_desktop),
    "wayland": (scurrix_desktop, reelora_desktop, tallyo_desktop),
}


def session_for(what):
    if what == "docs":
        return Session("shots-docs", display="x11", window_manager=False, sound=None)
    if what == "x11":
        return Session("shots-x11", display="x11", sound=None)
    need_program("weston-screenshooter", "weston")
    return Session("shots-wayland", display="wayland", sound=None, screenshots=True)


def take(what, build, outdir):
    need_program("import", "imagemagick")
    need_program("convert", "imagemagick")
    with session_for(what) as session:
        # libatspi finds its bus when it is loaded.
        os.environ.clear()
        os.environ.update(session.env)
        import endings
        from accessibility import Application
        from program import Program
        camera = Camera(session, outdir, "" if what == "docs" else f"-{what}")
        for title, play in zip(PROGRAMS, PLAYS[what]):
            program = Program(session, str(build / PROGRAMS[title]), title)
            try:
                app = Application(program.pid, title)
                camera.window = x_window_of(session, program.pid) if what == "docs" else None
                play(app, camera, endings)
            finally:
                program.stop()


def main():
    parser = argparse.ArgumentParser(description="Pictures of the three programs.")
    parser.add_argument("what", nargs="*", help="docs, x11, wayland (all by default)")
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "screenshots",
                        help="where the x11 and wayland pictures go")
    parser.add_argument("--no-setup", action="store_true",
                        help="use the build in build/ as it is")
    args = parser.parse_args()
    unknown = [what for what in args.what if what not in PLAYS]
    if unknown:
        parser.error(f"no pictures named {', '.join(unknown)}: docs, x11 or wayland")
    chosen = args.what or list(PLAYS)
    if not args.no_setup:
        subprocess.run([str(ROOT / "tools" / "setup.sh"), "--for", "tests-desktop", "--for",
                        "screenshots"], check=True)
    if len(chosen) > 1:
        # One process per session: libatspi keeps the bus it found first.
        for what in chosen:
            subprocess.run([sys.executable, __file__, "--no-setup", "--out", str(args.out), what],
                           check=True)
        return
    what = chosen[0]
    outdir = ROOT / "docs" if what == "docs" else args.out
    outdir.mkdir(parents=True, exist_ok=True)
    try:
        take(what, ROOT / "build", outdir)
    except MissingPackage as missing:
        sys.exit(f"screenshots: {missing}")


if __name__ == "__main__":
    main()
