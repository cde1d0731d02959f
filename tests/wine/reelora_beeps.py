#!/usr/bin/python3
"""Counts Reelora's beeps under Wine: a measurement, not a test.

    reelora_beeps.py ZIP BEEPCOUNT [SECONDS]

Reelora, unpacked from the zip, spins its reels on a private X session whose
PulseAudio plays into a null sink; Wine's PulseAudio driver carries the
Windows alert sound there. The user's Default Beep is set, as Windows' sound
settings would, to the freedesktop bell as a WAV (Windows plays no Ogg), and
the project's beep counter (bench/sound's bench_beepcount, from the Linux
build) counts the beeps in the recording of the sink's monitor; reel 3 rings
every 49 ms."""

import argparse
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "desktop"))
sys.path.insert(0, str(HERE))

import windows_test as harness  # noqa: E402
from session import X11Session, need_program  # noqa: E402

BELL = Path("/usr/share/sounds/freedesktop/stereo/bell.oga")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip")
    parser.add_argument("beepcount")
    parser.add_argument("seconds", type=float, nargs="?", default=10)
    parser.add_argument("--wine-root", default=str(HERE.parent.parent / "build-windows" / "wine"))
    args = parser.parse_args()
    need_program("sox", "sox")
    need_program("parec", "pulseaudio-utils")
    args.wine_run = str(HERE / "wine-run.sh")
    with X11Session("wine-beeps") as session:
        args.work = str(session.root)
        prefix = harness.WinePrefix(args, session)
        try:
            wav = session.root / "bell.wav"
            subprocess.run(["sox", str(BELL), "-b", "16", str(wav)], check=True)
            rate = subprocess.run(["soxi", "-r", str(wav)], check=True, capture_output=True,
                                  text=True).stdout.strip()
            env = {k: v for k, v in session.env.items() if not k.startswith("QT_")}
            env["WINE_RUN_ROOT"] = str(prefix.root)
            # Default Beep, and the name Wine looks the system default up by.
            for event in (".Default", "SystemDefault"):
                subprocess.run([args.wine_run, "reg", "add",
                                rf"HKCU\AppEvents\Schemes\Apps\.Default\{event}\.Current",
                                "/ve", "/d", "Z:" + str(wav).replace("/", "\\"), "/f"],
                               env=env, check=True, capture_output=True, timeout=120)
            folder = harness.unpack(args.zip, session.root / "zip")
            desktop = harness.Desktop(session)
            program = harness.WindowsProgram(desktop, args, folder / "Reelora.exe", "Reelora", prefix.root)
            try:
                main_window = program.wait_for_window()
                harness.settled_screenshot(desktop, main_window, session.root / "opened.png")
                recording = session.root / "reelora.raw"
                with open(recording, "wb") as out:
                    recorder = subprocess.Popen(["parec", "-d", "desktop.monitor", "--format=s16le",
                                                 "--channels=2", f"--rate={rate}"], env=session.env,
                                                stdout=out)
                    desktop.click(main_window, harness.REELORA_START)
                    time.sleep(args.seconds)
                    recorder.terminate()
                    recorder.wait(timeout=10)
            finally:
                program.stop()
            result = subprocess.run([args.beepcount, str(wav), str(recording), "49"], check=True,
                                    capture_output=True, text=True).stdout.strip()
            # BEEPS count per-second share-within-10-ms longest-gap-ms span-s
            _, beeps, per_second, within, gap, span = result.split()[:6]
            print(f"Reelora under Wine: {beeps} beeps in {span} s, {float(per_second):.2f} a second "
                  f"(20.4 expected), {float(within):.1%} of intervals within 49 +- 10 ms, "
                  f"longest gap {float(gap):.1f} ms")
        finally:
            prefix.stop()


if __name__ == "__main__":
    main()
