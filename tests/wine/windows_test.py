#!/usr/bin/python3
"""The Windows programs under Wine, on a private X display with openbox
(tests/desktop's X11Session), driven by real X input as a player's mouse and
keyboard (xdotool): no accessibility bus reaches into Wine.

    windows_test.py CASE --zip ZIP --wine-run SCRIPT --wine-root DIR --linux-build DIR --work DIR

scurrix-win, reelora-game-over, tallyo-target: the program, unpacked from the
zip, played to that ending; it must exit with status 0 and print nothing on
stderr but Wine's own debug lines.
screenshots: each window as it opens, at scale 1, held to the same window of
the Linux build: the same size, and the same colours in the same places.
The installer's tests are installer_test.py's."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "desktop"))

from pictures import block_colours, read_ppm  # noqa: E402
from services import stop_process  # noqa: E402
from session import MissingPackage, X11Session, need_program, wait_until  # noqa: E402

# Lines in Wine's debug format ("0024:err:ole:..."), what the loader says
# while it makes a prefix, and Qt's word on two calls Wine 8 lacks: the
# per-monitor DPI awareness of Windows 10 1703 (a context Wine calls an
# invalid parameter) and EnableNonClientDpiScaling (a stub that answers
# ERROR_CALL_NOT_IMPLEMENTED, 120). Nothing else may appear on a program's
# stderr.
WINE_NOISE = re.compile(
    r"^([0-9a-f]{4}:(err|fixme|warn|trace):|wine: "
    r"|qt\.qpa\.windows: SetProcessDpiAwarenessContext\(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2\) "
    r"failed: COM error 0x57 +\(Invalid parameter\.\)$"
    r"|EnableNonClientDpiScaling\(\) failed for HWND 0x[0-9a-f]+ \(120\) \(Call not implemented\.\)$)")

# The layouts' places of what a player clicks: (left, top, width, height) in
# layout pixels inside the window, and each window's inner size.
INNER = {"Scurrix": (379, 298), "Reelora": (301, 198), "Tallyo": (214, 157)}
SCURRIX_BEGINNER = (24, 216, 81, 25)
SCURRIX_PUSH = (112, 216, 153, 73)
REELORA_START = (81, 120, 145, 25)
REELORA_STOPS = [(81, 88, 49, 31), (129, 88, 49, 31), (177, 88, 49, 31)]
TALLYO_TARGET = (72, 8, 57, 25)
TALLYO_COUNT = (24, 96, 129, 49)

LINUX_PROGRAMS = {"Scurrix": "race/Scurrix", "Reelora": "slot/Reelora", "Tallyo": "counter/Tallyo"}


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Desktop:
    """The X session, and what a player's hands do on it."""

    def __init__(self, session):
        self.session = session

    def windows_titled(self, title):
        return [window for window, _ in self.session.windows(title=title)]

    def client_geometry(self, window):
        info = self.session.x("xwininfo", "-id", window)

        def field(name):
            return int(info.split(name)[1].split()[0])
        return (field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                field("Width:"), field("Height:"))

    def click(self, window, control, times=1, delay_ms=0):
        x, y, _w, _h = self.client_geometry(window)
        left, top, width, height = control
        # The server takes the move before the click that follows it.
        self.session.x("xdotool", "mousemove", str(x + left + width // 2), str(y + top + height // 2),
                       "click", "--repeat", str(times), "--delay", str(delay_ms), "1")

    def type_text(self, text):
        self.session.x("xdotool", "type", "--delay", "50", text)

    def focused(self):
        out = self.session.x("xdotool", "getwindowfocus").strip()
        return int(out) if out.isdigit() else None

    def press(self, window, key):
        """A key pressed on a window, once it has the keyboard: a window just
        mapped may not have it yet, and a key pressed before then goes
        elsewhere or nowhere."""
        self.session.x("xdotool", "windowactivate", "--sync", window)
        wait_until(lambda: self.focused() == int(window, 16), 20, f"the window {window} to take the keyboard")
        self.session.x("xdotool", "key", "--clearmodifiers", key)

    def answer(self, box, still_open):
        """OK on a message box, by its default button, as Enter does."""
        self.press(box, "Return")
        try:
            wait_until(lambda: not still_open(), 30, "the message box to close")
        except TimeoutError:
            raise Failure("a message box took its Enter and stayed open for 30 s")

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", window, str(path)], env=self.session.env, check=True,
                       timeout=20, capture_output=True)


class WinePrefix:
    """A Wine prefix of the session's own, with its own server: one server
    serves one display, the first its programs opened. Linked from the
    build's prefix, which wine-run.sh makes once; the registry, which the
    server rewrites, copied."""

    def __init__(self, args, session):
        self.root = session.root / "wine"
        template = Path(args.wine_root)
        subprocess.run([args.wine_run, "--prefix-only"], env={**os.environ, "WINE_RUN_ROOT": str(template)},
                       check=True, timeout=300)
        self.root.mkdir()
        subprocess.run(["cp", "-al", str(template / "prefix"), str(self.root / "prefix")], check=True)
        for hive in (self.root / "prefix").glob("*.reg"):
            data = hive.read_bytes()
            hive.unlink()
            hive.write_bytes(data)

    def stop(self):
        """Ends the server and whatever still runs under it: only ours."""
        subprocess.run(["timeout", "30", "/usr/lib/wine/wineserver", "--kill"],
                       env={**os.environ, "WINEPREFIX": str(self.root / "prefix")})


class WindowsProgram:
    """A Windows program run under Wine through wine-run.sh, its stderr kept."""

    def __init__(self, desktop, args, exe, title, wine_root, extra_env=None):
        self.desktop = desktop
        self.title = title
        self.log = Path(args.work) / f"{title}-{os.getpid()}.stderr"
        env = {k: v for k, v in desktop.session.env.items() if not k.startswith("QT_")}
        env["WINE_RUN_ROOT"] = str(wine_root)
        env.update(extra_env or {})
        with open(self.log, "wb") as log:
            self.process = subprocess.Popen([args.wine_run, str(exe)], env=env,
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log)

    def main_window(self):
        windows = self.desktop.windows_titled(self.title)
        return windows[0] if windows else None

    def wait_for_window(self):
        window = wait_until(lambda: self.main_window() or self.process.poll() is not None, 60,
                            f"{self.title}'s window")
        expect(self.process.poll() is None, f"{self.title} ended before it showed its window:\n"
                                            f"{self.stderr()}")
        # Mapped at one size, a window may take its own a moment later.
        try:
            wait_until(lambda: self.desktop.client_geometry(window)[2:] == INNER[self.title], 20,
                       f"{self.title}'s window to take its size")
        except TimeoutError:
            _x, _y, width, height = self.desktop.client_geometry(window)
            raise Failure(f"{self.title}'s window is {width} x {height}, not {INNER[self.title]}")
        return window

    def message_boxes(self, main):
        return [w for w in self.desktop.windows_titled(self.title) if w != main]

    def stderr(self):
        return self.log.read_text(errors="replace")

    def wait_for_exit(self, what):
        try:
            status = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.title} did not end after {what}")
        if status == -signal.SIGKILL:
            # Once a process's last thread has ended, the Wine server gives its
            # Unix process about half a second to leave, then kills it: one
            # that a loaded machine keeps from running that long loses its
            # status, not its ending, which the window closing after the
            # expected messages has shown.
            print(f"{self.title}: ended, and killed by the Wine server as it left: its status is lost")
        else:
            expect(status == 0, f"{self.title} ended with status {status} after {what}")
        own = [line for line in self.stderr().splitlines() if line and not WINE_NOISE.match(line)]
        expect(not own, f"{self.title} printed on stderr:\n" + "\n".join(own))

    def stop(self):
        stop_process(self.process, timeout=10)


def answer_until_exit(program, main, boxes_expected, what):
    """Answers each message box as it comes until the program ends; the
    number of boxes tells which ending it was."""
    answered = 0
    deadline = time.monotonic() + 30
    while program.process.poll() is None:
        expect(time.monotonic() < deadline, f"{program.title} neither showed a message nor ended "
                                            f"in 30 s after {answered} messages for {what}")
        boxes = program.message_boxes(main)
        if boxes:
            program.desktop.answer(boxes[0], lambda: boxes[0] in program.message_boxes(main)
                                   and program.process.poll() is None)
            answered += 1
            expect(answered <= boxes_expected, f"more than {boxes_expected} messages for {what}")
        time.sleep(0.02)
    expect(answered == boxes_expected, f"{answered} messages came for {what}, not {boxes_expected}")
    program.wait_for_exit(what)


def scurrix_win(program, main):
    """The beginner's can creeps a step per 200 ms, and 52 pushes escape it:
    a player pushing every 15 ms wins, however many clicks a loaded machine
    takes to get through, and pushes until the messages come."""
    desktop = program.desktop
    desktop.click(main, SCURRIX_BEGINNER)
    desktop.click(main, SCURRIX_PUSH, times=52, delay_ms=15)
    pushes = 52
    # Pushes after the win are taken by no one: its message box is modal.
    deadline = time.monotonic() + 60
    while True:
        try:
            wait_until(lambda: program.message_boxes(main) or program.process.poll() is not None, 1,
                       "a message")
            break
        except TimeoutError:
            expect(time.monotonic() < deadline, f"no message in 60 s, after {pushes} pushes")
            desktop.click(main, SCURRIX_PUSH, times=4, delay_ms=15)
            pushes += 4
    # Three for the escape, then the verdict's two; a loss has two.
    answer_until_exit(program, main, 5, "a win")
    print(f"scurrix: won after {pushes} pushes sent")


def reelora_game_over(program, main):
    """Rounds at a player's pace, each reel stopped after it has had time to
    turn, until the credits are gone: a message after a third STOP is a
    fever or Game Over, and only Game Over closes the window. A message that
    comes late is answered in the next round, whose clicks it kept from the
    window."""
    desktop = program.desktop

    def over():
        return program.process.poll() is not None or main not in desktop.windows_titled("Reelora")

    rounds = 0
    deadline = time.monotonic() + 240
    while not over():
        expect(time.monotonic() < deadline, f"no Game Over in 240 s, {rounds} rounds")
        rounds += 1
        try:
            desktop.click(main, REELORA_START)
            for stop in REELORA_STOPS:
                time.sleep(0.12)
                desktop.click(main, stop)
        except (IndexError, ValueError):
            # The window went as it was clicked.
            expect(over(), "Reelora's window could not be clicked")
            break
        try:
            box = wait_until(lambda: program.message_boxes(main) or over(), 1,
                             "a message after the third STOP")
        except TimeoutError:
            continue
        if box is not True:
            desktop.answer(box[0], lambda: box[0] in program.message_boxes(main)
                           and program.process.poll() is None)
    expect(rounds >= 10, f"the game ended after {rounds} rounds, with 10 credits to play")
    program.wait_for_exit(f"Game Over after {rounds} rounds")
    print(f"reelora: Game Over after {rounds} rounds")


def tallyo_target(program, main):
    """A message before the third count would take the count clicks after it
    and be one message too many."""
    desktop = program.desktop
    desktop.click(main, TALLYO_TARGET)
    desktop.type_text("3")
    desktop.click(main, TALLYO_COUNT, times=3, delay_ms=100)
    answer_until_exit(program, main, 1, "the target")


ENDINGS = {"scurrix-win": ("Scurrix", scurrix_win), "reelora-game-over": ("Reelora", reelora_game_over),
           "tallyo-target": ("Tallyo", tallyo_target)}


def unpack(zip_path, into):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
    folders = [p for p in Path(into).iterdir() if p.is_dir()]
    expect(len(folders) == 1, f"the zip holds {len(folders)} top folders, not one")
    return folders[0]


def play_ending(args, session, prefix, case):
    title, play = ENDINGS[case]
    folder = unpack(args.zip, session.root / "zip")
    program = WindowsProgram(Desktop(session), args, folder / f"{title}.exe", title, prefix.root)
    try:
        main = program.wait_for_window()
        # A player waits for the window to be drawn before the first click.
        settled_screenshot(program.desktop, main, session.root / f"{title}-opened.png")
        play(program, main)
    except BaseException:
        print(f"--- {title} stderr ---\n{program.stderr()}", file=sys.stderr)
        raise
    finally:
        program.stop()


# --- screenshots -------------------------------------------------------------

# Text is drawn by another renderer in other faces on Windows, so pictures are
# held to each other by the mean colour of 8 x 8 blocks; a control in another
# place, of another colour or missing changes whole blocks.
BLOCK = 8
TOLERANCE = 40  # per channel, of a block's mean
AT_LEAST = 0.90  # of the blocks


def similarity(windows_png, linux_png, title):
    """The share of the blocks of the same mean colour, and the differing blocks."""
    wimage, limage = read_ppm(windows_png), read_ppm(linux_png)
    expect(wimage[:2] == limage[:2], f"{title}: the Windows window is {wimage[:2]}, "
                                     f"the Linux one {limage[:2]}")
    wblocks, lblocks = block_colours(wimage, BLOCK), block_colours(limage, BLOCK)
    differing = [place for place in wblocks
                 if max(abs(a - b) for a, b in zip(wblocks[place], lblocks[place])) > TOLERANCE]
    return 1 - len(differing) / len(wblocks), sorted(differing), len(wblocks)


def held_to(desktop, window, windows_png, linux_png, title):
    """The window's picture held to the Linux one, taken again while it
    falls short: a picture that stands still may still be on its way."""
    deadline = time.monotonic() + 30
    while True:
        settled_screenshot(desktop, window, windows_png)
        share, differing, blocks = similarity(windows_png, linux_png, title)
        if share >= AT_LEAST or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    print(f"screenshots: {title}: {share:.1%} of {blocks} blocks of {BLOCK} px as on Linux")
    expect(share >= AT_LEAST, f"{title}: only {share:.1%} of the blocks match the Linux window "
                              f"(first differing at {differing[:8]})")


def settled_screenshot(desktop, window, path):
    """A screenshot once the window shows the same picture twice running: it
    has painted, and nothing is still coming."""
    previous = None
    deadline = time.monotonic() + 20
    for n in range(100):
        shot = path.with_name(f"{path.stem}-{n}.png")
        desktop.screenshot(window, shot)
        pixels = read_ppm(shot)
        if previous is not None and pixels == previous[1] and len(set(pixels[2])) > 1:
            shutil.copy(shot, path)
            return
        previous = (shot, pixels)
        expect(time.monotonic() < deadline, f"the window {window} kept changing for 20 s")
        time.sleep(0.2)


def screenshots(args, session, prefix):
    desktop = Desktop(session)
    folder = unpack(args.zip, session.root / "zip")
    shots = Path(args.work) / "screenshots"
    shots.mkdir(exist_ok=True)
    for title in ("Scurrix", "Reelora", "Tallyo"):
        linux_program = Path(args.linux_build) / LINUX_PROGRAMS[title]
        if not linux_program.exists():
            raise MissingPackage(f"{linux_program} is missing: build the Linux programs first "
                                 "(cmake --build --preset default)")
        linux = subprocess.Popen([str(linux_program)], env=session.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = wait_until(lambda: desktop.windows_titled(title), 30, f"Linux {title}'s window")[0]
            settled_screenshot(desktop, window, shots / f"{title}-linux.png")
        finally:
            linux.terminate()
            linux.wait(timeout=10)
        wait_until(lambda: not desktop.windows_titled(title), 10, f"Linux {title}'s window to go")

        program = WindowsProgram(desktop, args, folder / f"{title}.exe", title, prefix.root)
        try:
            window = program.wait_for_window()
            held_to(desktop, window, shots / f"{title}-windows.png", shots / f"{title}-linux.png", title)
        finally:
            program.stop()
        wait_until(lambda: not desktop.windows_titled(title), 10, f"Windows {title}'s window to go")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(ENDINGS) + ["screenshots"])
    for option in ("--zip", "--wine-run", "--wine-root",
                   "--linux-build", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    began = time.monotonic()
    try:
        need_program("xdotool", "xdotool")
        need_program("convert", "imagemagick")
        with X11Session(f"wine-{args.case}") as session:
            prefix = WinePrefix(args, session)
            try:
                if args.case in ENDINGS:
                    play_ending(args, session, prefix, args.case)
                else:
                    screenshots(args, session, prefix)
            finally:
                prefix.stop()
    except MissingPackage as missing:
        print(f"wine test: {missing}", file=sys.stderr)
        return 1
    except (AssertionError, TimeoutError) as failure:
        print(f"FAIL {args.case}: {failure}", file=sys.stderr)
        return 1
    print(f"PASS {args.case} in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
