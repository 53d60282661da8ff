#!/usr/bin/env python3
"""Writes preferred_readings.tsv: where Unihan's first reading is not the common one.

Unihan's kMandarin gives one reading per character but not always the one in
everyday use, and place names and addresses are what this table spells: 长 is
chang in 长沙, not Unihan's zhang, and 地 is di, not de. pinyin-pro orders each
character's readings by use; where its first reading is one Unihan also lists
and differs from Unihan's first, that reading is preferred. Readings Unihan does
not list are never taken, so every syllable of the table comes from the Debian
dictionary.

Needs node and `npm ci` in this folder; the output is committed, so building
and checking the table need neither.
"""

import argparse
import json
import sys
from pathlib import Path

import make_spell_table as table
import reference

HEADER = """\
# Readings preferred over Unihan's first reading, for spelling place names and addresses.
# Written by derive_preferred_readings.py from the single-character readings of pinyin-pro
# {version} (MIT licence, Copyright (c) 2022-present zh-lx), which order readings by use;
# each reading is one that Unihan lists for the character.
# Columns: code point, character, reading.
"""


def gbk_characters():
    chars = []
    for lead in table.LEADS:
        for trail in table.TRAILS:
            char = table.gbk_char(lead, trail)
            if char and lead not in table.SYMBOL_LEADS:
                chars.append(char)
    return chars


def derive(unihan_readings, peer_readings):
    preferred = {}
    for char, candidates in unihan_readings.items():
        ranked = [table.normalize_reading(r) for r in peer_readings.get(char, [])]
        if ranked and ranked[0] in candidates and ranked[0] != candidates[0]:
            preferred[char] = ranked[0]
    return preferred


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", type=Path, default=table.DEFAULT_UNIHAN)
    parser.add_argument("--output", type=Path, default=table.DEFAULT_PREFERRED)
    args = parser.parse_args()

    _, unihan = table.read_unihan(args.unihan)
    chars = [c for c in gbk_characters() if c in unihan]
    peer = reference.run_peer("readings", payload=chars)
    preferred = derive({c: unihan[c] for c in chars}, peer)
    package = json.loads((reference.NODE_MODULES / "pinyin-pro" / "package.json").read_text())

    with open(args.output, "w", encoding="utf-8") as out:
        out.write(HEADER.format(version=package["version"]))
        for char in sorted(preferred):
            out.write(f"U+{ord(char):04X}\t{char}\t{preferred[char]}\n")
    print(f"{args.output}: {len(preferred)} preferred readings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
