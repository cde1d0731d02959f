#!/usr/bin/env python3
"""Writes the page's bell, a sound of the project's own, as a WAV file.

    makebell.py OUTPUT

A struck bell of 40 ms, shorter than the 49 ms between two of Reelora's
beeps: a tone that falls from 2400 Hz to 1200 Hz in its first milliseconds,
with a fainter partial at 2.76 times it, struck in half a millisecond and
dying away, mono, 16 bits at 44.1 kHz. A steady tone would repeat itself
every few periods, and a counter that looks for the bell's beginning would
find it again there; a falling one never sounds as it began. The same samples every time, so the
site builds the same twice over and the beep counter knows what it hears.
"""
import math
import struct
import sys

RATE = 44100
SECONDS = 0.040
PARTIALS = [(1.0, 0.7), (2.76, 0.25)]


def samples():
    count = int(RATE * SECONDS)
    phase = 0.0
    for n in range(count):
        t = n / RATE
        strike = min(1.0, t / 0.0005)
        fade = math.exp(-t / 0.015) * (1 - n / count)
        value = sum(level * math.sin(ratio * phase) for ratio, level in PARTIALS)
        phase += 2 * math.pi * 1200 * (1 + math.exp(-t / 0.008)) / RATE
        yield int(round(0.5 * strike * fade * value * 32767))


def main():
    data = b''.join(struct.pack('<h', s) for s in samples())
    header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE'
    header += b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b'data' + struct.pack('<I', len(data))
    with open(sys.argv[1], 'wb') as out:
        out.write(header + data)


if __name__ == '__main__':
    main()
