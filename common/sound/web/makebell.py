#!/usr/bin/env python3
"""Writes the page's bell, a sound of the project's own, as a WAV file.

    makebell.py OUTPUT

A struck bell of 40 ms, shorter than the 49 ms between two of Reelora's
beeps: a partial at 1760 Hz and a fainter one at 2640 Hz, struck in 1 ms and
dying away, mono, 16 bits at 44.1 kHz. The same samples every time, so the
site builds the same twice over and the beep counter knows what it hears.
"""
import math
import struct
import sys

RATE = 44100
SECONDS = 0.040


def samples():
    count = int(RATE * SECONDS)
    for n in range(count):
        t = n / RATE
        strike = min(1.0, t / 0.001)
        fade = math.exp(-t / 0.012) * (1 - n / count)
        value = (0.8 * math.sin(2 * math.pi * 1760 * t)
                 + 0.3 * math.sin(2 * math.pi * 2640 * t))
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
