"""The beep on real sound servers: a private PulseAudio, then a private
PipeWire, each in a session of its own with a null sink whose monitor parec
records; the beeps are counted from the recording by bench_beepcount. Then
the server is restarted under the spinning reels, and Reelora is started
with no server and one is started after it: the beeps must come back."""

import subprocess
import time

from measure import usage_over
from sections.spin import reelora_spinning
from session import MissingPackage, Session
from table import Target

BELL = "/usr/share/sounds/freedesktop/stereo/bell.oga"
BEEP_MS = 49
BEEPS_PER_SECOND = 1000 / BEEP_MS
SECONDS = 10
RETURN_AFTER = 2     # s after the server answers, by when the beeps must be back
RETURN_SECONDS = 4   # recorded from then
BEFORE_SECONDS = 3   # recorded before a restart
NO_SERVER_SECONDS = 8


def bell_rate():
    return int(subprocess.run(["soxi", "-r", BELL], capture_output=True, text=True,
                              check=True).stdout)


def count_beeps(bench, env, recording, *args):
    """bench_beepcount's fields for a recording, or None."""
    word = "ENDING" if "--ending" in args else "BEEPS"
    found = bench.lines([bench.tool("sound/bench_beepcount"), BELL, str(recording), *args], env,
                        word, timeout=60)
    return found[0] if found else None


def sounding_seconds(path, rate=None):
    """Seconds of sound in a recording (or the bell's file), trimmed of the
    silence before and after."""
    source = ["-t", "raw", "-r", str(rate), "-e", "signed", "-b", "16", "-c", "2"] if rate else []
    done = subprocess.run(["sox", *source, str(path), "-n", "silence", "1", "1s", "0.05%",
                           "reverse", "silence", "1", "1s", "0.05%", "reverse", "stat"],
                          capture_output=True, text=True, timeout=30)
    for line in done.stderr.splitlines():
        if line.startswith("Length"):
            return line.split()[-1]
    return "0"


def record_for(session, path, seconds):
    """A recording of the next seconds."""
    recording = session.sound.record(path)
    time.sleep(seconds)
    recording.stop()
    return recording


def beeps_in(bench, session, recording):
    fields = count_beeps(bench, session.env, recording.path, str(BEEP_MS))
    return int(fields[0]) if fields else 0


def spin_rows(bench, session, name, tag):
    sound, table = session.sound, bench.table
    pids = sound.pids()
    # What the recorder alone costs the server.
    recorder = sound.record("/dev/null")
    time.sleep(1)
    alone = usage_over(pids, SECONDS)
    recorder.stop()

    raw = bench.work / f"{tag}-reelora.raw"
    recording = sound.record(raw)
    try:
        with reelora_spinning(bench, session) as program:
            usage, _ = program.measure(SECONDS, also=pids)
    except (RuntimeError, TimeoutError) as failure:
        table.missing(f"{name}: Reelora's beeps", Target(">=", "95", "%"), f"no window: {failure}")
        return
    finally:
        recording.stop()
    fields = count_beeps(bench, session.env, raw, str(BEEP_MS))
    if not fields:
        table.missing(f"{name}: Reelora's beeps", Target(">=", "95", "%"),
                      "the recording could not be read")
        return
    beeps, per, within, gap = int(fields[0]), float(fields[1]), float(fields[2]), float(fields[3])
    share = 100 * per / BEEPS_PER_SECOND
    table.check(f"{name}: Reelora's beeps per second / 20.4", round(share, 1), f"{share:.1f}%",
                Target(">=", "95", "%"),
                f"{beeps} beeps in the recording, {per:.2f} a second over {fields[4]} s")
    table.check(f"{name}: intervals within 49 +- 10 ms", round(100 * within, 1),
                f"{100 * within:.1f}%", Target(">=", "90", "%"),
                f"of {max(beeps - 1, 0)} intervals between restarts of the bell")
    table.check(f"{name}: longest gap between beeps", gap, f"{gap:.1f} ms",
                Target("<=", "150", " ms"), "in the same recording")
    own = usage.share([program.pid])
    table.check(f"{name}: Reelora spinning, program CPU", round(own, 2), f"{own:.2f}% of a core",
                Target("<=", "1.5", "%"),
                f"{usage.cpu[program.pid] * 1000:.0f} ms CPU in {usage.seconds:.3f} s, "
                "sound thread included")
    with_reelora, recorder_only = usage.share(pids), alone.share(pids)
    above = with_reelora - recorder_only
    table.check(f"{name}: server CPU above the recorder's", round(above, 2),
                f"{above:.2f}% of a core", Target("<=", "5", "%"),
                f"{with_reelora:.2f}% with Reelora ({usage.each(pids)}) vs {recorder_only:.2f}% "
                f"recording alone ({alone.each(pids)})")


def tallyo_rows(bench, session, name, tag):
    """Tallyo's last beep, heard to its end though the program ends at once:
    the recording's last sounding 20 ms must be the bell's last 20 ms. The
    length of sound sox finds is shown beside the same file played by
    paplay: a new stream on PulseAudio's null sink loses its first few
    milliseconds on the monitor, whoever plays it."""
    figure, goal = f"{name}: Tallyo's last bell, its end heard", Target(">=", "0.9")
    sound = session.sound
    reference = sound.record(bench.work / f"{tag}-paplay.raw")
    time.sleep(0.3)
    subprocess.run(["paplay", BELL], env=session.env, stderr=bench.log, timeout=10)
    time.sleep(0.3)
    reference.stop()
    raw = bench.work / f"{tag}-tallyo.raw"
    recording = sound.record(raw)
    time.sleep(0.3)
    try:
        played = bench.drive(session, "play", "tallyo", "Tallyo")
    except Exception as failure:
        played = None
        bench.log.write(f"bench: Tallyo's play failed: {failure}\n")
    time.sleep(0.5)
    recording.stop()
    if not played or played.get("status") != 0:
        bench.table.missing(figure, goal, f"Tallyo did not end after the message ({played})")
        return
    found = count_beeps(bench, session.env, raw, str(BEEP_MS))
    ending = count_beeps(bench, session.env, raw, "--ending")
    match = float(ending[0]) if ending else 0.0
    bench.table.check(figure, match, f"{match:.3f}", goal,
                      f"match of the last 20 ms; sound for {sounding_seconds(raw, sound.rate)} s "
                      f"(sox) vs {sounding_seconds(reference.path, sound.rate)} s by paplay, "
                      f"{sounding_seconds(BELL)} s in the file; {found[0] if found else '-'} "
                      "beep found whole; message answered at once")


def beeps_back(bench, session, answered, tag):
    """Records from the moment the server answers; counts the beeps from
    RETURN_AFTER s after that for RETURN_SECONDS. Returns (beeps, seconds
    counted, percent of 20.4 a second)."""
    recording = session.sound.record(bench.work / f"{tag}.raw")
    time.sleep(max(0.0, answered + RETURN_AFTER + RETURN_SECONDS - time.monotonic()))
    recording.stop()
    found = bench.output([bench.tool("sound/bench_beepcount"), BELL, str(recording.path),
                          str(BEEP_MS), "--times"], session.env, timeout=60).splitlines()
    times = [float(t) for t in found[1].split()] if len(found) > 1 else []
    # The recording's own clock: its first sample was taken at started.
    start = answered + RETURN_AFTER - recording.started
    end = min(start + RETURN_SECONDS, recording.seconds())
    beeps = sum(1 for t in times if start <= t < end)
    seconds = max(0.0, end - max(start, 0.0))
    return beeps, seconds, (100 * beeps / seconds / BEEPS_PER_SECOND if seconds else 0.0)


def restart_rows(bench, session, name, tag):
    """The server stopped and started again on its socket under the reels."""
    figure = f"{name}: beeps per second from 2 s after a restart / 20.4"
    goal = Target(">=", "90", "%")
    sound = session.sound
    try:
        with reelora_spinning(bench, session):
            before = record_for(session, bench.work / f"{tag}-before-restart.raw", BEFORE_SECONDS)
            sound.restart()
            beeps, seconds, share = beeps_back(bench, session, time.monotonic(),
                                               f"{tag}-after-restart")
    except (RuntimeError, TimeoutError) as failure:
        bench.table.missing(figure, goal, str(failure))
        return
    bench.table.check(figure, round(share, 1), f"{share:.1f}%", goal,
                      f"{beeps} beeps in the {seconds:.2f} s from {RETURN_AFTER} s after the "
                      f"restarted server answered; {beeps_in(bench, session, before)} in "
                      f"{before.seconds():.2f} s before the restart")


def late_server_rows(bench, session, name, tag):
    """Reelora started with no server and spinning, then a server started."""
    table, sound = bench.table, session.sound
    figure = f"{name}: beeps per second from 2 s after a late server / 20.4"
    goal = Target(">=", "90", "%")
    sound.stop()
    try:
        with reelora_spinning(bench, session) as program:
            usage, _ = program.measure(NO_SERVER_SECONDS)
            # Counted once Qt's own painting threads have started, which
            # they do a few seconds into any spin, the plain-Qt floor's too.
            _, counts = program.measure(NO_SERVER_SECONDS, counts_every=1)
            sound.start()
            beeps, seconds, share = beeps_back(bench, session, time.monotonic(), f"{tag}-late")
    except (RuntimeError, TimeoutError) as failure:
        table.missing(figure, goal, str(failure))
        return
    own = usage.share([program.pid])
    table.check(f"{name}: Reelora spinning {NO_SERVER_SECONDS} s with no server yet, CPU",
                round(own, 2), f"{own:.2f}% of a core", Target("<=", "3", "%"),
                f"{usage.cpu[program.pid] * 1000:.0f} ms CPU in {usage.seconds:.3f} s from the "
                "spin's start; each beep the X bell")
    first, last = counts[0], counts[-1]
    table.condition(f"{name}: Reelora's threads and descriptors, no server yet",
                    last.own == first.own,
                    f"{first.own[0]} -> {last.own[0]}, {first.own[1]} -> {last.own[1]}",
                    "unchanged",
                    f"over the next {NO_SERVER_SECONDS} s, read each second, Qt's painting pool "
                    f"apart (all threads {min(c.threads for c in counts)}-"
                    f"{max(c.threads for c in counts)}, descriptors "
                    f"{min(c.descriptors for c in counts)}-{max(c.descriptors for c in counts)}, "
                    f"pooled {min(c.pooled for c in counts)}-{max(c.pooled for c in counts)})")
    table.check(figure, round(share, 1), f"{share:.1f}%", goal,
                f"{beeps} beeps in the {seconds:.2f} s from {RETURN_AFTER} s after the server "
                f"answered, started {2 * NO_SERVER_SECONDS} s into the spin")


def server_rows(bench, server, rate):
    tag = server
    try:
        session = Session(f"bench-{server}", display="x11", window_manager=False, sound=server,
                          sink_rate=rate)
    except MissingPackage as missing:
        bench.table.missing(f"{server}: the beep", "-", str(missing))
        return
    with session:
        name = f"{session.sound.name} {session.sound.version}"
        print(f"bench: the beep on a private {name}", flush=True)
        spin_rows(bench, session, name, tag)
        tallyo_rows(bench, session, name, tag)
        print(f"bench: {name} restarted under Reelora, then started after it", flush=True)
        restart_rows(bench, session, name, tag)
        late_server_rows(bench, session, name, tag)


def run(bench, session):
    rate = bell_rate()
    for server in ("pulseaudio", "pipewire"):
        try:
            server_rows(bench, server, rate)
        except (RuntimeError, TimeoutError) as failure:
            bench.table.missing(f"{server}: the beep", "-", f"the server did not start: {failure}")
    # With no server at all each beep is the X bell: the difference from the
    # rows above is what the sound path costs the program.
    figure = "yardstick: Reelora spinning, no sound server"
    try:
        with reelora_spinning(bench, session) as program:
            usage, _ = program.measure(SECONDS)
    except (RuntimeError, TimeoutError) as failure:
        bench.table.info(figure, "-", f"no result: {failure}")
        return
    bench.table.info(figure, f"{usage.share([program.pid]):.2f}% of a core",
                     f"{usage.cpu[program.pid] * 1000:.0f} ms CPU in {usage.seconds:.3f} s; each "
                     "beep is the X bell")
