"""The programs played to their endings through the accessibility interface.
Each play takes the running Program and its Application and returns once the
ending is reached; the caller checks how the process ended."""

import re
import time
from pathlib import Path

from accessibility import (LABEL, PUSH_BUTTON, TEXT, children, enabled, extents, find, find_all,
                           left_to_right, name, press, press_at_once, set_text)
from session import wait_until

WIN_MESSAGES = ["(=￣▽￣=)Ｖ やったね", "こうしてゴキブリ君は殺虫地獄から逃げ出せました"]
VERDICT = "評価、、、、、、、、"
FAST_GRADE = "ゴシゴシ(-_＼)(/_-)三( ゜Д゜) ス、スゲー!"
MIDDLE_GRADE = "o(-_-;*) ウゥム…"
SLOW_GRADE = "(≧◇≦)乂ダメダメッ!"
FAST_LIMIT = 12
SLOW_LIMIT = 20
CATCH_DISTANCE = 10


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def numeric_labels(window):
    return [a for a in find_all(window, wanted_role=LABEL) if re.fullmatch(r"-?\d+", name(a))]


def left(accessible):
    return extents(accessible)[0]


def wait_for_no_message_until_exit(app, program, timeout=10):
    """After a close: the program must end without showing a message box."""
    deadline = time.monotonic() + timeout
    while not program.ended():
        boxes = app.message_boxes()
        expect(not boxes, f"{program.title} showed {[name(b) for b in boxes]} "
                          f"({[name(c) for b in boxes for c in children(b)]}) when closed")
        expect(time.monotonic() < deadline, f"{program.title} did not end {timeout} s after its close")
        time.sleep(0.01)


class Race:
    def __init__(self, app):
        self.app = app
        window = app.window
        self.push = find(window, "PUSH!!", PUSH_BUTTON)
        self.cockroach = find(window, "ゴキブリ")
        self.can = find(window, "殺虫スプレー")
        self.time = find(window, "TIME", LABEL)
        self.window = window

    def choose(self, level):
        press(find(self.window, level, PUSH_BUTTON))
        wait_until(lambda: enabled(self.push), 5, "PUSH!! to become usable after a level")

    def push_once(self):
        """One press of PUSH!!: the cockroach moves one step forward. Returns
        the step in pixels."""
        before = left(self.cockroach)
        press(self.push)
        # The press is answered once its click is taken; the cockroach's new
        # place may reach the accessibility bus just after.
        try:
            return wait_until(lambda: max(left(self.cockroach) - before, 0), 5, "the cockroach to move")
        except TimeoutError:
            moved = left(self.cockroach) - before
            raise AssertionError(f"a press of PUSH!! moved the cockroach by {moved} px")


def grade_for(seconds):
    if seconds < FAST_LIMIT:
        return FAST_GRADE
    if FAST_LIMIT < seconds < SLOW_LIMIT:
        return MIDDLE_GRADE
    return SLOW_GRADE if seconds >= SLOW_LIMIT else None


def scurrix_win(program, app):
    """A few pushes one at a time, each one same step; the rest as a switch
    device sends them, quickly enough to outrun the can however slowly a
    loaded machine answers one press at a time (at 0.8 s a press, 52 of them
    lose the race to 初級's can)."""
    race = Race(app)
    race.choose("初級")
    steps = [race.push_once() for _ in range(3)]
    expect(set(steps) == {steps[0]}, f"the pushes moved the cockroach by {sorted(set(steps))} px")
    start = left(race.cockroach)
    for _ in range(48):
        press_at_once(race.push)
    try:
        wait_until(lambda: left(race.cockroach) == start + 48 * steps[0] or app.message_boxes(), 10,
                   "48 presses to move the cockroach 48 steps")
    except TimeoutError:
        raise AssertionError(f"48 presses moved the cockroach {(left(race.cockroach) - start) / steps[0]} "
                             "steps")
    expect(not app.message_boxes(), "a message came after 51 pushes, before 52")
    expect(left(race.cockroach) == start + 48 * steps[0], "more than 48 steps for 48 presses")
    press_at_once(race.push)

    wait_until(lambda: app.message_boxes() or program.ended(), 10, "the finish line's message")
    shown = name(race.time)
    texts = [app.answer_message(program=program) for _ in range(5)]
    expect(texts[:2] == WIN_MESSAGES and texts[3] == VERDICT, f"the win's messages were {texts}")
    expect(texts[2] == "TIME=" + shown,
           f"the third message is {texts[2]!r} while the window shows {shown!r}")
    expect(texts[4] == grade_for(float(shown)), f"the grade for {shown} s is {texts[4]!r}")


def scurrix_loss(program, app):
    race = Race(app)
    race.choose("上級")
    race.push_once()
    # 39 steps of 130 ms, and room for a loaded machine's late ticks.
    wait_until(lambda: app.message_boxes() or program.ended(), 30, "the can to catch up")
    # The can stands where it caught: its reach at the cockroach.
    reach, cockroach = left(race.can) + CATCH_DISTANCE, left(race.cockroach)
    texts = [app.answer_message(program=program) for _ in range(2)]
    expect(texts == ["死ぬぅ～～", "GAME OVER"], f"the loss's messages were {texts}")
    expect(reach >= cockroach, f"the can caught {cockroach - reach} px short of the cockroach")


def scurrix_close(program, app, session):
    race = Race(app)
    race.choose("初級")
    for _ in range(5):
        race.push_once()
    close_by_window_manager(session, program)
    wait_for_no_message_until_exit(app, program)


class Slot:
    def __init__(self, app):
        window = app.window
        self.start = find(window, "start", PUSH_BUTTON)
        self.stops = left_to_right(find_all(window, "STOP", PUSH_BUTTON))
        expect(len(self.stops) == 3, f"Reelora has {len(self.stops)} STOP buttons")
        rest = find(window, "残り", LABEL)
        row = extents(rest)[1]
        numbers = numeric_labels(window)
        self.credits = min(numbers, key=lambda a: abs(extents(a)[1] - row))
        self.reels = left_to_right([a for a in numbers if a is not self.credits])
        expect(len(self.reels) == 3, f"Reelora shows {len(self.reels)} reels")

    def usable_stops(self):
        return [enabled(s) for s in self.stops]

    def digits(self):
        return [name(r) for r in self.reels]

    def spin(self):
        before = self.digits()
        press(self.start)
        expect(self.usable_stops() == [True, False, False],
               f"after start the STOP buttons are usable as {self.usable_stops()}")
        return before

    def stop_reels(self, before, fever):
        """Stops the reels left to right as a player does, each once it has
        turned, and the second and third on the first one's digit for a fever
        or the third off it for none. A reel can step between the reading and
        the click, so the aim can miss; the caller counts what came."""
        for index, (stop, reel) in enumerate(zip(self.stops, self.reels)):
            first = name(self.reels[0])

            def ready():
                digit = name(reel)
                if digit == before[index]:
                    return False
                if index == 0 or (index == 1 and not fever):
                    return True
                return (digit == first) == fever
            wait_until(ready, 5, f"reel {index + 1} to turn to a digit to stop on")
            press(stop)
            if index < 2:
                expect(enabled(self.stops[index + 1]),
                       f"STOP {index + 2} is not usable after STOP {index + 1}")


def reelora_game_over(program, app):
    """A fever in the first round, none after: Game Over after 12 rounds if
    every aim holds."""
    slot = Slot(app)
    expect(name(slot.credits) == "10", f"Reelora starts with {name(slot.credits)!r} credits")
    rounds = fevers = 0
    while True:
        expect(rounds < 40, f"{rounds} rounds without a Game Over")
        before = slot.spin()
        rounds += 1
        expect(name(slot.credits) == str(10 - rounds + 2 * fevers),
               f"start left {name(slot.credits)!r} credits after {rounds} rounds, {fevers} fevers")
        slot.stop_reels(before, fever=rounds == 1)
        digits = slot.digits()
        credits = 10 - rounds + 2 * fevers
        # A box opens inside the click that brings it, after the click has
        # been taken: the messages are awaited as the reels and the credits
        # foretell them, not read from what shows at once.
        if len(set(digits)) == 1:
            text = app.answer_message(program=program)
            expect(text == "ふぃーばー!!", f"the reels stopped on {digits}, and {text!r} came")
            fevers += 1
            credits += 2
        if credits <= 0:
            text = app.answer_message(program=program)
            expect(text == "Game Over!!", f"no Game Over at {credits} credits, but {text!r}")
            break
        texts = [name(b) for b in app.message_boxes()]
        expect(texts == [], f"the reels stopped on {digits} with {credits} credits, and {texts} came")
        expect(name(slot.credits) == str(credits),
               f"after {rounds} rounds, {fevers} fevers Reelora shows {name(slot.credits)!r} credits")
    print(f"reelora: Game Over after {rounds} rounds, {fevers} fevers")


def reelora_close(program, app, session):
    slot = Slot(app)
    slot.spin()
    reel = slot.reels[2]
    first = name(reel)
    wait_until(lambda: name(reel) != first, 5, "the third reel to turn")
    close_by_window_manager(session, program)
    wait_for_no_message_until_exit(app, program)


def reelora_position(program, app, session):
    window = wait_until(lambda: main_x_window(session, program), 10, "Reelora's X window")
    place = wait_until(lambda: session.frame_top_left(window), 10, "Reelora's frame")
    expect(place == session.work_area(),
           f"Reelora's frame opened at {place}, not at the work area's top left {session.work_area()}")
    close_by_window_manager(session, program)


class Counter:
    def __init__(self, app):
        window = app.window
        self.box = find(window, "目標数", TEXT)
        self.button = find(window, "カウント+1", PUSH_BUTTON)
        counts = numeric_labels(window)
        expect(len(counts) == 1, f"Tallyo shows the numbers {[name(c) for c in counts]}")
        self.count = counts[0]

    def target(self, text):
        expect(not enabled(self.button), "カウント+1 is usable before a target is typed")
        set_text(self.box, text)
        wait_until(lambda: enabled(self.button), 5, "カウント+1 to become usable")


def tallyo_target(program, app):
    counter = Counter(app)
    counter.target("3")
    for count in (1, 2):
        press(counter.button)
        expect(name(counter.count) == str(count), f"the count reads {name(counter.count)!r}")
        expect(not app.message_boxes(), f"a message came at the count of {count}")
    press(counter.button)
    text = app.answer_message(program=program)
    expect(text == "これで全部です。", f"the target's message was {text!r}")


def tallyo_close(program, app, session):
    counter = Counter(app)
    counter.target("5")
    press(counter.button)
    close_by_window_manager(session, program)
    wait_for_no_message_until_exit(app, program)


def tallyo_fast_presses(program, app):
    """Presses 20 ms apart, as a switch device repeats them, count one each."""
    counter = Counter(app)
    counter.target("20")
    for _ in range(20):
        press_at_once(counter.button)
        time.sleep(0.02)
    try:
        text = app.answer_message(timeout=5, program=program)
    except TimeoutError:
        raise AssertionError(f"20 presses 20 ms apart counted {name(counter.count)!r}")
    expect(text == "これで全部です。", f"the message was {text!r}")


def main_x_window(session, program):
    return next((w for w, title in session.windows_of(program.pid) if title == program.title), None)


def close_by_window_manager(session, program):
    window = wait_until(lambda: main_x_window(session, program), 10,
                        f"{program.title}'s window in the window manager's list")
    session.close_window(window)


# The desktop's sound settings, as GNOME Settings writes them, against what
# the session's sink records.

BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"
REEL_INTERVAL_MS = 49


def write_click(path, seed=25, seconds=0.06, rate=44100):
    """An alert sound unlike the bell, and unlike another of another seed:
    fading noise, in stereo."""
    import random
    import struct
    import wave
    noise = random.Random(seed)
    frames = int(rate * seconds)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        samples = []
        for i in range(frames):
            value = int(20000 * (1 - i / frames) * noise.uniform(-1, 1))
            samples += [value, value]
        out.writeframes(struct.pack(f"<{len(samples)}h", *samples))


def choose_alert_sound(session, sound):
    """What GNOME Settings' Sound > Alert Sound writes: a theme __custom in
    the user's sounds folder, inheriting freedesktop, whose sounds are links
    in its one folder, which names no output profile; then theme-name."""
    custom = session.home / ".local/share/sounds/__custom"
    custom.mkdir(parents=True, exist_ok=True)
    (custom / "index.theme").write_text("[Sound Theme]\nName=Custom\nInherits=freedesktop\n"
                                        "Directories=.\n")
    for sound_name in ("bell-terminal", "bell-window-system"):
        link = custom / f"{sound_name}.ogg"
        link.unlink(missing_ok=True)
        link.symlink_to(sound)
    session.gsettings("set", "org.gnome.desktop.sound", "theme-name", "__custom")


def beep_times(beep_counter, sound, recording):
    """Where the recording holds that sound from its beginning, in seconds."""
    import subprocess
    lines = subprocess.run([beep_counter, str(sound), str(recording), str(REEL_INTERVAL_MS), "--times"],
                           capture_output=True, text=True, check=True, timeout=30).stdout.splitlines()
    return [float(t) for t in lines[1].split()] if len(lines) > 1 else []


def beeps_after(beep_counter, sound, recording, since, wanted, timeout=10):
    """Waits until the recording holds wanted beeps of that sound from the
    moment since (time.monotonic()), and returns their times after it."""
    def found():
        beeps = [recording.started + t - since for t in beep_times(beep_counter, sound, recording.path)]
        beeps = [t for t in beeps if t >= 0]
        return beeps if len(beeps) >= wanted else None
    try:
        return wait_until(found, timeout, f"{wanted} beeps of {Path(sound).name} in the recording")
    finally:
        recording.stop()


def loud_samples(recording, level=100):
    import array
    from pathlib import Path
    samples = array.array("h", Path(recording).read_bytes())
    return sum(1 for s in samples if abs(s) > level)


def record_while_spinning(session, slot, name, seconds):
    """The sink's monitor while reel 3 turns, a beep at each of its ticks."""
    recording = session.sound.record(session.root / name)
    slot.spin()
    wait_until(lambda: recording.seconds() >= seconds, 10 + seconds, f"{seconds} s of recording")
    return recording


def streams_of(session, program):
    import subprocess
    listed = subprocess.run(["pactl", "list", "sink-inputs"], env=session.sound.client_env,
                            capture_output=True, text=True, timeout=10).stdout
    return listed.count(f'application.process.id = "{program.pid}"')


def play_to_game_over(program, app, slot):
    """Rounds aimed off a fever, from a spin under way, until the credits
    run out; a reel stopped before it turns would repeat the last round's
    digits, a fever each time on a loaded machine. Each round's messages are
    awaited as its reels and credits foretell them: a box opens inside the
    click that brings it, after the click has been taken, so none showing
    yet says nothing."""
    before = slot.digits()
    for _ in range(40):
        slot.stop_reels(before, fever=False)
        credits = int(name(slot.credits))
        if len(set(slot.digits())) == 1:
            text = app.answer_message(program=program)
            expect(text == "ふぃーばー!!", f"the reels stopped on {slot.digits()}, and {text!r} came")
            credits += 2
        if credits <= 0:
            text = app.answer_message(program=program)
            expect(text == "Game Over!!", f"no Game Over at {credits} credits, but {text!r}")
            return
        before = slot.spin()
    raise AssertionError("no Game Over in 40 rounds")


def before_reelora_alert_sound(session):
    click = session.home / "click.wav"
    write_click(click)
    choose_alert_sound(session, click)


def reelora_alert_sound(program, app, session, beep_counter):
    """The alert sound chosen in GNOME Settings is what each beep plays."""
    slot = Slot(app)
    recording = record_while_spinning(session, slot, "alert-sound.raw", 2.0)
    recording.stop()
    clicks = beep_times(beep_counter, session.home / "click.wav", recording.path)
    bells = beep_times(beep_counter, BELL, recording.path)
    print(f"reelora: {len(clicks)} beeps heard as the chosen click, {len(bells)} as the bell")
    expect(len(clicks) >= 20 and not bells,
           f"with the click chosen, 2 s of reel 3 rang {len(clicks)} clicks and {len(bells)} bells")

    # Another choice while Reelora runs: GNOME Settings points the same
    # links at the other sound and leaves theme-name as it was.
    hum = session.home / "hum.wav"
    write_click(hum, seed=43, seconds=0.08)
    recording = session.sound.record(session.root / "alert-sound-changed.raw")
    choose_alert_sound(session, hum)
    hums = beeps_after(beep_counter, hum, recording, time.monotonic(), 10)
    print(f"reelora: the new alert sound first heard {hums[0]:.2f} s after it was chosen")
    play_to_game_over(program, app, slot)


def before_reelora_event_sounds_off(session):
    session.gsettings("set", "org.gnome.desktop.sound", "event-sounds", "false")


def reelora_event_sounds_off(program, app, session, beep_counter):
    """GNOME Settings' "Alert sounds" off: nothing is heard and no stream
    opens; turned on while Reelora runs, the beeps come back."""
    slot = Slot(app)
    silent = record_while_spinning(session, slot, "sounds-off.raw", 1.5)
    silent.stop()
    expect(streams_of(session, program) == 0, "Reelora opened a stream with alert sounds off")
    expect(loud_samples(silent.path) == 0, "something sounded with alert sounds off")

    recording = session.sound.record(session.root / "sounds-on.raw")
    session.gsettings("set", "org.gnome.desktop.sound", "event-sounds", "true")
    beeps = beeps_after(beep_counter, BELL, recording, time.monotonic(), 10)
    print(f"reelora: the first beep {beeps[0]:.2f} s after alert sounds were turned on")
    play_to_game_over(program, app, slot)


def frame_rectangle(session, window):
    """x, y, width, height of an X window with its frame."""
    info = session.x("xwininfo", "-id", window)
    numbers = {key: int(info.split(key + ":")[1].split()[0])
               for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    extents = session.x("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = ((int(n) for n in extents.split("=")[1].split(","))
                                if "=" in extents else (0, 0, 0, 0))
    return (numbers["Absolute upper-left X"] - left, numbers["Absolute upper-left Y"] - top,
            numbers["Width"] + left + right, numbers["Height"] + top + bottom)


def tallyo_box_over_its_window(program, app, session):
    """The target's message box opens over Tallyo's window and stays there:
    GNOME's shortcut to hide a window (Super+H) does not leave a window that
    ignores every click with its box out of sight. Screenshots of the window
    and of the box are kept in the session's folder."""
    from shells import RemoteInput
    keys = RemoteInput(session.env["DBUS_SESSION_BUS_ADDRESS"])
    try:
        session.leave_overview(keys)
        counter = Counter(app)
        counter.target("2")
        press(counter.button)
        session.screenshot(session.root / "window.png")
        press_at_once(counter.button)
        wait_until(app.message_boxes, 10, "the target's message box")
        shown = wait_until(lambda: len(session.shell_windows()) == 2 and session.shell_windows(), 10,
                           "the box among GNOME Shell's windows")
        expect([w["title"] for w in shown] == ["Tallyo", "Tallyo"],
               f"the window and its box are titled {[w['title'] for w in shown]}")
        if session.platform == "x11":
            windows = [w for w, _ in session.windows_of(program.pid)]
            expect(len(windows) == 2, f"Tallyo has the X windows {windows}")
            main, box = sorted(windows, key=lambda w: frame_rectangle(session, w)[3], reverse=True)
            mx, my, mw, mh = frame_rectangle(session, main)
            bx, by, bw, bh = frame_rectangle(session, box)
            centre = (bx + bw // 2, by + bh // 2)
            expect(mx <= centre[0] < mx + mw and my <= centre[1] < my + mh,
                   f"the box {bx, by, bw, bh} opened away from its window {mx, my, mw, mh}")
        session.screenshot(session.root / "box.png")

        keys.keys(RemoteInput.SUPER, RemoteInput.H)
        # Super alone then opens the overview: keys are taken in order, so
        # by then Super+H has been.
        keys.keys(RemoteInput.SUPER)
        wait_until(session.overview_active, 10, "the overview after Super+H")
        session.leave_overview(keys)
        hidden = [w for w in session.shell_windows() if w["is-hidden"]]
        expect(not hidden, f"Super+H hid {len(hidden)} of Tallyo's windows with its box open: "
                           f"{hidden}")
        expect(app.answer_message(program=program) == "これで全部です。", "the box's text changed")
    finally:
        keys.close()


def reelora_offers_no_maximize(program, app, session):
    """Reelora's window is of fixed size: the desktop's frame offers no
    maximize for it, only minimize and close. Through X the window manager
    lists what it offers; closed by its close box, Reelora ends."""
    window = wait_until(lambda: main_x_window(session, program), 10, "Reelora's X window")
    actions = wait_until(lambda: session.x("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
                         .partition("=")[2], 10, "the actions the window manager offers")
    offered = {a.strip() for a in actions.split(",")}
    expect(not {a for a in offered if "MAXIMIZE" in a},
           f"the window manager offers {sorted(offered)} for Reelora's window of fixed size")
    expect({"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"} <= offered,
           f"the window manager offers {sorted(offered)}, without minimize and close")
    close_by_window_manager(session, program)
    wait_for_no_message_until_exit(app, program)
