#!/usr/bin/python3
"""The site's programs in Debian's Chromium (headless, through WebDriver),
played by a player's mouse and keyboard at places on the page; the controls
and the message boxes are found through what Qt offers screen readers on the
page, as the desktop tests find them through AT-SPI.

    web_test.py CASE --site SITE --linux-build DIR --work DIR

scurrix-win-mouse, scurrix-win-keyboard, scurrix-caught, scurrix-closed,
reelora-game-over-mouse, reelora-game-over-keyboard, reelora-closed,
tallyo-target-mouse, tallyo-target-keyboard, tallyo-closed: the program's
page played to that ending, each box answered, and the page then saying
that the program ended and offering to play again.
play-again: after an ending, "play again" starts the program anew.
windows-as-on-linux: each window as it opens held to the same window of the
Linux build on a private X display: the same inner size, and the same
colours in the same places.
reelora-beeps: Chromium on a private PulseAudio with a null sink, Reelora's
reels spun from the first click on; the beeps are counted in the sink's
recording with the project's beep counter."""

import argparse
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "desktop"))
sys.path.insert(0, str(HERE.parent.parent / "web"))

import serve  # noqa: E402
from pictures import block_colours, read_ppm  # noqa: E402
from browser import Browser, settle  # noqa: E402
from services import MissingPackage, wait_until  # noqa: E402
from session import X11Session  # noqa: E402

# The layouts' places of what a player clicks: (left, top, width, height) in
# layout pixels inside the window, and each window's inner size.
INNER = {"Scurrix": (379, 298), "Reelora": (301, 198), "Tallyo": (214, 157)}
SCURRIX_LEVELS = {"初級": (24, 216, 81, 25), "中級": (24, 241, 81, 25), "上級": (24, 266, 81, 25)}
SCURRIX_PUSH = (112, 216, 153, 73)
REELORA_START = (81, 120, 145, 25)
REELORA_STOPS = [(81, 88, 49, 31), (129, 88, 49, 31), (177, 88, 49, 31)]
REELORA_REELS = [(80, 24, 48, 57), (130, 24, 49, 65), (179, 24, 49, 65)]
TALLYO_TARGET = (72, 8, 57, 25)
TALLYO_COUNT = (24, 96, 129, 49)
PAGES = {"Scurrix": "scurrix.html", "Reelora": "reelora.html", "Tallyo": "tallyo.html"}
LINUX_PROGRAMS = {"Scurrix": "race/Scurrix", "Reelora": "slot/Reelora", "Tallyo": "counter/Tallyo"}

# The escape's messages, the grade last (any of the three).
ESCAPED = ["(=￣▽￣=)Ｖ やったね", "こうしてゴキブリ君は殺虫地獄から逃げ出せました", "TIME=", "評価、、、、、、、、"]
GRADES = ["ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!", "o(-_-;*) ウゥム…", "(≧◇≦)乂ダメダメッ!"]


class Failure(AssertionError):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


ENABLE_READER = """
const root = document.querySelector('#screen > div').shadowRoot;
if (!root) return false;
const button = Array.from(root.querySelectorAll('button'))
    .find((b) => b.innerText === 'Enable Screen Reader');
if (!button) return false;
button.click();
return true;
"""

ENDED = "return !document.getElementById('ended').hidden && document.getElementById('screen').hidden;"


def box_parts(box):
    """What a box holds, itself left out."""
    return [c for c in box["controls"] if c["rect"] != box["inner"]]


def misplacement(box, parts):
    """How far Qt 6.8 misplaces the elements it offers screen readers for a
    message box's contents: all by one offset, as if the box stood where it
    was before it was centred over its window. The contents fill the box
    but for its layout's margins, which are the same on every side, so the
    offset is what brings their middle to the box's."""
    left = min(c["rect"][0] for c in parts)
    top = min(c["rect"][1] for c in parts)
    right = max(c["rect"][0] + c["rect"][2] for c in parts)
    bottom = max(c["rect"][1] + c["rect"][3] for c in parts)
    x, y, width, height = box["inner"]
    return x + width / 2 - (left + right) / 2, y + height / 2 - (top + bottom) / 2


class ProgramPage:
    """A program's page, and what a player's hands do on it."""

    def __init__(self, browser, url, title, load=True):
        self.browser = browser
        self.title = title
        if load:
            browser.open(url + PAGES[title])
        self.main = browser.window(title)
        wait_until(lambda: browser.script(ENABLE_READER), 20, "Qt's screen reader button")
        wait_until(lambda: self.controls(), 20, f"{title}'s controls on the page")
        self.main = browser.window(title)

    def inner(self):
        return self.main["inner"]

    def controls(self, window=None):
        window = window or self.browser.window(self.title)
        return window["controls"]

    def boxes(self):
        """The message boxes open: Qt windows other than the main one."""
        return [w for w in self.browser.windows()
                if w["id"] != self.main["id"] and w["title"] == self.title and w["inner"]]

    def message(self, timeout=30):
        """The text of the one message box, once one is open."""
        def text():
            for box in self.boxes():
                for control in box_parts(box):
                    if control["tag"] != "button" and control["name"].strip():
                        return box, control["name"]
            return None
        return wait_until(text, timeout, f"a message box of {self.title}")

    def answer(self, box, keyboard):
        if keyboard:
            self.browser.press("Return")
        else:
            parts = box_parts(box)
            ok = [c for c in parts if c["tag"] == "button"]
            expect(ok, "the message box has no button")
            dx, dy = misplacement(box, parts)
            x, y, w, h = ok[0]["rect"]
            self.browser.click(x + dx + w / 2, y + dy + h / 2)
        wait_until(lambda: box["id"] not in [b["id"] for b in self.boxes()], 20,
                   "the message box to close")

    def read_messages(self, count, keyboard):
        texts = []
        for _ in range(count):
            box, text = self.message()
            texts.append(text)
            self.answer(box, keyboard)
        return texts

    def click(self, place, times=1):
        for _ in range(times):
            self.browser.click_in(self.main, place)

    def label_text(self, place):
        """The accessible text of the label at a layout place."""
        x0, y0 = self.main["inner"][0], self.main["inner"][1]
        for control in self.controls():
            x, y, _w, _h = control["rect"]
            if (round(x - x0), round(y - y0)) == place[:2] and control["tag"] != "button":
                return control["name"]
        return None

    def ended(self, timeout=30):
        wait_until(lambda: self.browser.script(ENDED), timeout, f"the page to say {self.title} ended")


# --- the endings ---------------------------------------------------------------

def focus_frame(page, place):
    """Whether the button at a layout place shows the focus: the layouts'
    coloured buttons draw it as a black border, where their own border is
    white at the top and grey at the bottom."""
    x0, y0 = page.inner()[:2]
    shot = page.work / "focus.png"
    page.browser.screenshot(shot, (x0 + place[0], y0 + place[1], place[2], 2))
    width, _height, pixels = read_ppm(shot)
    top = [pixels[i:i + 3] for i in range(3 * 4, 3 * (width - 4), 3)]
    return all(max(p) < 40 for p in top)


def tab_until(page, shows_focus, what, presses=8):
    """Tab until a control shows the focus; the number of presses."""
    for n in range(1, presses + 1):
        page.browser.press("Tab")
        try:
            wait_until(shows_focus, 2, f"the focus on {what}")
            return n
        except TimeoutError:
            continue
    raise Failure(f"no Tab brought the focus, visibly, to {what}")


def press_button(page, place, keyboard, what):
    """A button by the mouse, or by the keyboard: Tab to it, then Space."""
    if keyboard:
        if not focus_frame(page, place):
            tab_until(page, lambda: focus_frame(page, place), what)
        page.browser.press("Space")
    else:
        page.click(place)


def scurrix_win(page, keyboard):
    press_button(page, SCURRIX_LEVELS["初級"], keyboard, "初級")
    if keyboard:
        tab_until(page, lambda: focus_frame(page, SCURRIX_PUSH), "PUSH!!")
        for _ in range(52):
            page.browser.press("Space")
    else:
        page.click(SCURRIX_PUSH, 52)
    texts = page.read_messages(5, keyboard)
    expect(texts[:2] == ESCAPED[:2], f"the escape's first messages: {texts}")
    expect(texts[2].startswith("TIME=") and float(texts[2][5:]) > 0, f"the time: {texts[2]!r}")
    expect(texts[3] == ESCAPED[3] and texts[4] in GRADES, f"the verdict: {texts[3:]}")
    page.ended()


def scurrix_caught(page, keyboard):
    press_button(page, SCURRIX_LEVELS["上級"], keyboard, "上級")
    press_button(page, SCURRIX_PUSH, keyboard, "PUSH!!")
    texts = page.read_messages(2, keyboard)
    expect(texts == ["死ぬぅ～～", "GAME OVER"], f"the race's loss: {texts}")
    page.ended()


def reel_picture(page, n):
    """What reel n shows: the top of its digit's label, inside the black reel
    window. A digit is drawn from its label's top left, so the same digit
    gives the same pixels in every reel."""
    x0, y0 = page.inner()[:2]
    left, top = REELORA_REELS[n][:2]
    shot = page.work / f"reel{n}.png"
    page.browser.screenshot(shot, (x0 + left, y0 + top, 44, 45))
    return read_ppm(shot)


def reelora_stopped(page):
    """Waits for the third reel to stop, as a player sees it: its digit holds
    for longer than a few of its 49-ms ticks, or a box shows."""
    seen = []

    def held():
        if page.boxes():
            return True
        seen.append((time.monotonic(), reel_picture(page, 2)))
        recent = [picture for at, picture in seen if at >= seen[-1][0] - 0.4]
        return seen[-1][0] - seen[0][0] > 0.4 and all(p == recent[0] for p in recent)
    wait_until(held, 30, "the third reel to stop")


def reelora_game_over(page, keyboard):
    """Rounds until the credits run out, as the rules count them: one for
    each start, two back for each fever, three equal digits shown."""
    credits = 10
    for rounds in range(60):
        if keyboard and rounds == 0:
            # The page's window takes the keys at once, "start" having the
            # focus, but Qt draws the focus only once the keys have moved it.
            before = reel_picture(page, 2)
            page.browser.press("Space")
            wait_until(lambda: reel_picture(page, 2) != before, 10, "Space on start to spin the reels")
        else:
            press_button(page, REELORA_START, keyboard, "start")
        credits -= 1
        for n, stop in enumerate(REELORA_STOPS, 1):
            press_button(page, stop, keyboard, f"STOP {n}")
        reelora_stopped(page)
        # A box over the window hides the reels; without one, three equal
        # digits must bring the fever's.
        boxes = page.boxes()
        if boxes:
            box, text = page.message()
        else:
            reels = [reel_picture(page, n) for n in range(3)]
            text = None
            if reels[0] == reels[1] == reels[2]:
                box, text = page.message()
                expect(text == "ふぃーばー!!", f"three equal digits, and Reelora said {text!r}")
        if text == "ふぃーばー!!":
            page.answer(box, keyboard)
            credits += 2
            text = None
        if credits <= 0:
            if text is None:
                box, text = page.message()
            expect(text == "Game Over!!", f"no credits left, and Reelora said {text!r}")
            page.answer(box, keyboard)
            page.ended()
            return
        expect(text is None, f"Reelora said {text!r} at {credits} credits")
        expect(not page.boxes(), f"Reelora showed a box at {credits} credits")
    raise Failure("no Game Over in 60 rounds")


def tallyo_target(page, keyboard):
    if not keyboard:
        page.click(TALLYO_TARGET)
    # The box has the focus at start.
    page.browser.press("3")
    if keyboard:
        x0, y0 = page.inner()[:2]
        rect = (x0 + TALLYO_COUNT[0], y0 + TALLYO_COUNT[1], TALLYO_COUNT[2], TALLYO_COUNT[3])
        before = page.work / "count-unfocused.png"
        after = page.work / "count.png"
        # Enabled by the typing, and not yet focused.
        wait_until(lambda: page.browser.screenshot(before, rect) or True, 5, "a picture of the button")

        def focused():
            page.browser.screenshot(after, rect)
            return after.read_bytes() != before.read_bytes()
        tab_until(page, focused, "カウント+1")
        for _ in range(3):
            page.browser.press("Space")
    else:
        page.click(TALLYO_COUNT, 3)
    texts = page.read_messages(1, keyboard)
    expect(texts == ["これで全部です。"], f"Tallyo said {texts}")
    page.ended()


def closed(page, keyboard):
    """The window's close box, in Qt's title bar on the page."""
    close = page.browser.script("""
        const root = document.querySelector('#screen > div').shadowRoot;
        const buttons = root.querySelectorAll('.qt-window .title-bar .image-button');
        const b = buttons[buttons.length - 1].getBoundingClientRect();
        return [b.left, b.top, b.width, b.height];""")
    page.browser.click(close[0] + close[2] / 2, close[1] + close[3] / 2)
    page.ended()
    expect(not page.boxes(), "a box was shown on closing")


# --- the windows beside Linux's ---------------------------------------------

# Text is drawn by the same Qt in the same faces, but by another build of it
# and through the browser's canvas: the pictures are held to each other by
# the mean colour of 8 x 8 blocks, as the Windows build's are; a control in
# another place, of another colour or missing changes whole blocks.
BLOCK = 8
TOLERANCE = 40  # per channel, of a block's mean
AT_LEAST = 0.90  # of the blocks


def linux_screenshot(session, program, title, path):
    linux = subprocess.Popen([str(program)], env=session.env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = wait_until(lambda: session.windows(title=title), 30,
                           f"Linux {title}'s window")[0][0]

        def take():
            subprocess.run(["import", "-window", found, str(path)], env=session.env, check=True,
                           timeout=20, capture_output=True)
            return read_ppm(path)
        return settle(take)
    finally:
        linux.terminate()
        linux.wait(timeout=10)


# Where a window's frame is, whether its title bar offers to maximize it, and
# where its screen begins.
TITLE_BAR = """
const root = document.querySelector('#screen > div').shadowRoot;
for (const window of root.querySelectorAll('.qt-window')) {
    const name = window.querySelector('.window-name');
    if (!name || name.textContent !== arguments[0]) continue;
    // The icon, restore, maximize and close, in that order.
    const buttons = window.querySelectorAll('.title-bar .image-button');
    const frame = window.getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    return {maximize: buttons.length > 2 && getComputedStyle(buttons[2]).display !== 'none',
            at: [frame.left, frame.top], screen: [screen.left, screen.top]};
}
return null;
"""


def windows_as_on_linux(args, session, browser, server, work):
    for title in ("Scurrix", "Reelora", "Tallyo"):
        program = Path(args.linux_build) / LINUX_PROGRAMS[title]
        if not program.exists():
            raise MissingPackage(f"{program} is missing: build the Linux programs first "
                                 "(cmake --build --preset default)")
        linux = linux_screenshot(session, program, title, work / f"{title}-linux.png")
        page = ProgramPage(browser, server.url, title)
        expect(browser.script("return document.title;") == title,
               f"the page of {title} is titled {browser.script('return document.title;')!r}")
        frame = browser.script(TITLE_BAR, title)
        expect(frame, f"{title}'s window has no title bar on the page")
        if title == "Reelora":
            # Fixed in size, with no maximize box, at the top left of its screen.
            expect(not frame["maximize"], "Reelora's title bar offers to maximize it")
            expect(frame["at"] == frame["screen"], f"Reelora's window is at {frame['at']}, "
                                                   f"its screen's top left at {frame['screen']}")
        shot = work / f"{title}-web.png"

        def take():
            browser.screenshot(shot, page.inner())
            return read_ppm(shot)
        web = settle(take)
        expect(web[:2] == linux[:2] == INNER[title],
               f"{title}: the web window is {web[:2]}, the Linux one {linux[:2]}, the layout {INNER[title]}")
        wblocks, lblocks = block_colours(web, BLOCK), block_colours(linux, BLOCK)
        differing = [place for place in wblocks
                     if max(abs(a - b) for a, b in zip(wblocks[place], lblocks[place])) > TOLERANCE]
        share = 1 - len(differing) / len(wblocks)
        print(f"{title}: {share:.1%} of {len(wblocks)} blocks of {BLOCK} px as on Linux")
        expect(share >= AT_LEAST, f"{title}: only {share:.1%} of the blocks match the Linux window "
                                  f"(first differing at {sorted(differing)[:8]})")


# --- Reelora's beeps -----------------------------------------------------------

BEEP_INTERVAL_MS = 49
SPIN_SECONDS = 8


def reelora_beeps(args, session, browser, server, work):
    counter = Path(args.linux_build) / "bench/sound/bench_beepcount"
    if not counter.exists():
        raise MissingPackage(f"{counter} is missing: build the beep counter first "
                             "(cmake --build --preset default --target bench_beepcount)")
    recording = session.sound.record(work / "sink.raw", rate=44100)
    try:
        page = ProgramPage(browser, server.url, "Reelora")
        clicked = time.monotonic()
        page.click(REELORA_START)
        wait_until(lambda: time.monotonic() - clicked >= SPIN_SECONDS, SPIN_SECONDS + 5, "the spin")
        spun = time.monotonic()
    finally:
        recording.stop()
    result = subprocess.run([str(counter), str(Path(args.site) / "bell.wav"), str(recording.path),
                             str(BEEP_INTERVAL_MS), "--times"], capture_output=True, text=True,
                            check=True, timeout=120).stdout.split("\n")
    times = [float(t) for t in result[1].split()]
    first, last = clicked - recording.started, spun - recording.started
    heard = [t for t in times if first <= t <= last]
    due = (last - first) * 1000 / BEEP_INTERVAL_MS
    gaps = [(b - a) * 1000 for a, b in zip(heard, heard[1:])]
    within = sum(1 for g in gaps if abs(g - BEEP_INTERVAL_MS) <= 10) / max(1, len(gaps))
    print(f"reelora-beeps: {len(heard)} beeps heard in the {last - first:.2f} s from the first click, "
          f"{len(heard) / (last - first):.2f} a second ({len(heard) / due:.1%} of those due), "
          f"{within:.1%} of the intervals within {BEEP_INTERVAL_MS} ± 10 ms, the first "
          f"{(heard[0] - first) * 1000 if heard else float('nan'):.0f} ms after the click")
    expect(len(heard) >= 0.95 * due, f"only {len(heard)} of {due:.0f} beeps due were heard")
    expect(within >= 0.90, f"only {within:.1%} of the intervals were within 49 ± 10 ms")


# --- play again ------------------------------------------------------------------

def play_again(args, session, browser, server, work):
    """After an ending the page's button has the focus: Return starts the
    program anew, and so does a click after the next ending."""
    for keyboard in (True, False):
        page = ProgramPage(browser, server.url, "Tallyo")
        page.work = work
        closed(page, False)
        if keyboard:
            expect(browser.script("return document.activeElement.id === 'again';"),
                   "the focus is not on the page's play-again button")
            browser.press("Return")
        else:
            x, y, w, h = browser.script("const r = document.getElementById('again').getBoundingClientRect();"
                                        "return [r.left, r.top, r.width, r.height];")
            browser.click(x + w / 2, y + h / 2)
        wait_until(lambda: not browser.script(ENDED), 20, "the page to start Tallyo again")
        browser.window("Tallyo")


OTHERS = {
    "windows-as-on-linux": windows_as_on_linux,
    "reelora-beeps": reelora_beeps,
    "play-again": play_again,
}

ENDINGS = {
    "scurrix-win-mouse": ("Scurrix", scurrix_win, False),
    "scurrix-win-keyboard": ("Scurrix", scurrix_win, True),
    "scurrix-caught": ("Scurrix", scurrix_caught, False),
    "scurrix-closed": ("Scurrix", closed, False),
    "reelora-game-over-mouse": ("Reelora", reelora_game_over, False),
    "reelora-game-over-keyboard": ("Reelora", reelora_game_over, True),
    "reelora-closed": ("Reelora", closed, False),
    "tallyo-target-mouse": ("Tallyo", tallyo_target, False),
    "tallyo-target-keyboard": ("Tallyo", tallyo_target, True),
    "tallyo-closed": ("Tallyo", closed, False),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    parser.add_argument("--site", required=True)
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = Path(args.work) / args.case
    work.mkdir(parents=True, exist_ok=True)
    expect(Path(args.site, "index.html").exists(), f"no site in {args.site}: run tools/web.sh")
    server = serve.start(args.site)
    try:
        with X11Session(f"web-{args.case}", accessibility=False) as session, \
                Browser(env=session.env) as browser:
            if args.case in ENDINGS:
                title, play, keyboard = ENDINGS[args.case]
                page = ProgramPage(browser, server.url, title)
                page.work = work
                play(page, keyboard)
            elif args.case in OTHERS:
                OTHERS[args.case](args, session, browser, server, work)
            else:
                raise Failure(f"no case {args.case}")
    finally:
        server.shutdown()
    print(f"{args.case}: passed")


if __name__ == "__main__":
    try:
        main()
    except MissingPackage as missing:
        print(f"skipped: {missing}")
        sys.exit(77)
