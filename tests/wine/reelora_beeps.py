#!/usr/bin/python3
"""The beep as a Windows user hears it, under Wine: Wine's PulseAudio driver
plays it on the session's private PulseAudio (tests/desktop's X11Session),
into a null sink whose monitor is recorded, and the project's beep counter
(bench/sound's bench_beepcount, from the Linux build) finds each beep in the
recording. The user's Default Beep is the freedesktop bell, as a WAV
(Windows plays no Ogg), set as Windows' sound settings set it.

    reelora_beeps.py CASE --zip ZIP --beepcount BENCH_BEEPCOUNT
                     --wine-run SCRIPT --wine-root DIR --work DIR [--seconds S]

reelora: the reels spun for 10 s, reel 3 ringing every 49 ms. What fails the
test is the beep's design, with room for a loaded machine: at least 85 % of
20.4 beeps a second, half the intervals within 49 +- 10 ms and no gap over
400 ms, where a design that restarts the device at each beep gives 0.6 to
7.4 a second. The rhythm's targets (95 %, 90 %, no gap over 150 ms), which
Wine's audio meets with a core to spare (20.2-20.7 a second, 93-100 %
within, gaps of 50-134 ms), are printed as met or missed: with every core
busy twice over, Wine's 10-ms audio thread, the sound server and the
recorder all miss their turns, whatever the design (19.3-20.5 a second,
64-87 % within, gaps up to 288 ms, seen at a load of 40 on 15 cores). The
program's CPU meanwhile is printed, not held to a figure.
tallyo: a target of 3 met and its message answered at once, so the program
ends while its beep still sounds: the bell, slowed to 1.4 s for this, is
heard to its end (where Wine's stream runs dry for a moment on a loaded
machine, the counter may find a second start in it: the count is printed)."""

import argparse
import os
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "desktop"))
sys.path.insert(0, str(HERE))

import windows_test as harness  # noqa: E402
from session import MissingPackage, X11Session, need_file, need_program, wait_until  # noqa: E402

BELL = Path("/usr/share/sounds/freedesktop/stereo/bell.oga")
RATE = 44100
INTERVAL_MS = 49
BEEPS_A_SECOND = 1000 / INTERVAL_MS
AT_LEAST_BEEPS = 0.85
AT_LEAST_IN_RHYTHM = 0.5
LONGEST_GAP_MS = 400
# The rhythm's targets, reported.
TARGET_BEEPS = 0.95
TARGET_IN_RHYTHM = 0.90
TARGET_GAP_MS = 150
AT_LEAST_ENDING = 0.9


def count_beeps(args, wav, recording):
    out = subprocess.run([args.beepcount, str(wav), str(recording), str(INTERVAL_MS)], check=True,
                         capture_output=True, text=True, timeout=120).stdout.split()
    # BEEPS count per-second share-within-10-ms longest-gap-ms span-s
    return int(out[1]), float(out[2]), float(out[3]), float(out[4]), float(out[5])


def descendants(pid):
    found = []
    for task in Path(f"/proc/{pid}/task").glob("*"):
        try:
            children = (task / "children").read_text().split()
        except OSError:
            continue
        for child in children:
            found.append(int(child))
            found += descendants(int(child))
    return found


def cpu_seconds(pid):
    """User and system time of a process, its threads included."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def windows_process(program, exe_name):
    """The Linux process that is the Windows program, below wine-run.sh's
    time limit and Wine's loader."""
    def find():
        for pid in descendants(program.process.pid):
            try:
                if Path(f"/proc/{pid}/comm").read_text().strip() == exe_name:
                    return pid
            except OSError:
                pass
        return None
    return wait_until(find, 30, f"the process of {exe_name}")


def set_default_beep(args, env, wav):
    subprocess.run([args.wine_run, "reg", "add", r"HKCU\AppEvents\Schemes\Apps\.Default\.Default\.Current",
                    "/ve", "/d", "Z:" + str(wav).replace("/", "\\"), "/f"],
                   env=env, check=True, capture_output=True, timeout=150)


def reelora(args, session, folder, wav):
    desktop = harness.Desktop(session)
    program = harness.WindowsProgram(desktop, args, folder / "Reelora.exe", "Reelora",
                                     args.wine_root_of_session)
    try:
        main = program.wait_for_window()
        harness.settled_screenshot(desktop, main, session.root / "Reelora-opened.png")
        pid = windows_process(program, "Reelora.exe")
        recording = session.sound.record(session.root / "reelora.raw", rate=RATE)
        desktop.click(main, harness.REELORA_START)
        began, cpu_began = time.monotonic(), cpu_seconds(pid)
        # The spin's length in the recording, which the server fills at its own pace.
        start_at = recording.seconds()
        wait_until(lambda: recording.seconds() >= start_at + args.seconds, args.seconds + 60,
                   f"{args.seconds} s of the spin recorded")
        cpu = cpu_seconds(pid) - cpu_began
        spun = time.monotonic() - began
        recording.stop()
    except BaseException:
        print(f"--- Reelora stderr ---\n{program.stderr()}", file=sys.stderr)
        raise
    finally:
        program.stop()
    beeps, per_second, within, gap, span = count_beeps(args, wav, recording.path)
    print(f"reelora: {beeps} beeps in {span:.2f} s, {per_second:.2f} a second ({BEEPS_A_SECOND:.1f} rung), "
          f"{within:.1%} of the intervals within {INTERVAL_MS} +- 10 ms, longest gap {gap:.1f} ms")
    print(f"reelora: the program's CPU over the spin: {100 * cpu / spun:.2f}% of a core "
          f"({cpu * 1000:.0f} ms in {spun:.1f} s, every thread)")
    missed = [what for what, met in (
        (f"{TARGET_BEEPS:.0%} of the beeps", per_second >= TARGET_BEEPS * BEEPS_A_SECOND),
        (f"{TARGET_IN_RHYTHM:.0%} in rhythm", within >= TARGET_IN_RHYTHM),
        (f"no gap over {TARGET_GAP_MS} ms", gap <= TARGET_GAP_MS)) if not met]
    print("reelora: the rhythm's targets " + (f"missed: {', '.join(missed)}" if missed else "met"))
    harness.expect(per_second >= AT_LEAST_BEEPS * BEEPS_A_SECOND,
                   f"{per_second:.2f} beeps a second, under {AT_LEAST_BEEPS:.0%} of {BEEPS_A_SECOND:.1f}")
    harness.expect(within >= AT_LEAST_IN_RHYTHM,
                   f"{within:.1%} of the intervals within 10 ms of {INTERVAL_MS}, "
                   f"under {AT_LEAST_IN_RHYTHM:.0%}")
    harness.expect(gap <= LONGEST_GAP_MS, f"a gap of {gap:.1f} ms between two beeps")


def tallyo(args, session, folder, wav):
    desktop = harness.Desktop(session)
    program = harness.WindowsProgram(desktop, args, folder / "Tallyo.exe", "Tallyo",
                                     args.wine_root_of_session)
    try:
        main = program.wait_for_window()
        harness.settled_screenshot(desktop, main, session.root / "Tallyo-opened.png")
        recording = session.sound.record(session.root / "tallyo.raw", rate=RATE)
        desktop.click(main, harness.TALLYO_TARGET)
        desktop.type_text("3")
        for _ in range(3):
            desktop.click(main, harness.TALLYO_COUNT)
        box = wait_until(lambda: program.message_boxes(main), 30, "the message at the target")[0]
        desktop.answer(box, lambda: box in program.message_boxes(main) and program.process.poll() is None)
        program.wait_for_exit("the target's message")
        # What the server played before the program ended reaches the monitor after.
        ended_at = recording.seconds()
        wait_until(lambda: recording.seconds() >= ended_at + 1, 30, "a second recorded after the end")
        recording.stop()
    except BaseException:
        print(f"--- Tallyo stderr ---\n{program.stderr()}", file=sys.stderr)
        raise
    finally:
        program.stop()
    beeps = count_beeps(args, wav, recording.path)[0]
    out = subprocess.run([args.beepcount, str(wav), str(recording.path), "--ending"], check=True,
                         capture_output=True, text=True, timeout=120).stdout.split()
    ending = float(out[1])
    print(f"tallyo: {beeps} beep, its last 20 ms matching the bell's by {ending:.3f}")
    # One ring; a loaded machine can break it for a few ms where Wine's
    # stream runs dry, and the counter then finds a second start there.
    harness.expect(beeps >= 1, "no beep for the target met")
    harness.expect(ending >= AT_LEAST_ENDING, f"the bell was cut off: its end matches by {ending:.3f}")


CASES = {"reelora": reelora, "tallyo": tallyo}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    for option in ("--zip", "--beepcount", "--wine-run", "--wine-root", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    began = time.monotonic()
    try:
        need_program("xdotool", "xdotool")
        need_program("convert", "imagemagick")
        need_program("sox", "sox")
        need_file(BELL, "sound-theme-freedesktop")
        if not Path(args.beepcount).exists():
            raise MissingPackage(f"{args.beepcount} is missing: build it in the Linux build "
                                 "(cmake --build --preset default --target bench_beepcount)")
        with X11Session(f"wine-beeps-{args.case}", sink_rate=RATE) as session:
            wav = session.root / "bell.wav"
            # Tallyo's longer than the time a player takes to answer its message.
            slower = ["speed", "0.1", "rate", str(RATE)] if args.case == "tallyo" else []
            subprocess.run(["sox", str(BELL), "-b", "16", str(wav)] + slower, check=True, timeout=60)
            prefix = harness.WinePrefix(args, session)
            args.wine_root_of_session = prefix.root
            try:
                env = {k: v for k, v in session.env.items() if not k.startswith("QT_")}
                env["WINE_RUN_ROOT"] = str(prefix.root)
                set_default_beep(args, env, wav)
                folder = harness.unpack(args.zip, session.root / "zip")
                CASES[args.case](args, session, folder, wav)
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
