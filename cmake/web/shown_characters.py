#!/usr/bin/env python3
"""Writes every character the programs can show in their Japanese face.

    shown_characters.py OUTPUT SOURCE...

That is every non-ASCII character of the programs' sources (their captions and
messages), printable ASCII (what can be typed into Tallyo's box), and the
full-width forms, the ideographic space and the minus sign that the text
parser reads as ASCII.
"""
import sys


def main():
    output, sources = sys.argv[1], sys.argv[2:]
    shown = {chr(code) for code in range(0x20, 0x7F)}
    shown |= {chr(code) for code in range(0xFF01, 0xFF5F)}
    shown |= {'\u3000', '\u2212'}
    for source in sources:
        with open(source, encoding='utf-8') as text:
            shown |= {c for c in text.read() if ord(c) > 0x7F}
    with open(output, 'w', encoding='utf-8') as out:
        out.write(''.join(sorted(shown)) + '\n')


if __name__ == '__main__':
    main()
