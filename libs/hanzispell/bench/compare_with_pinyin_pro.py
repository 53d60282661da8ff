#!/usr/bin/env python3
"""Spelling throughput of HanziSpell against pinyin-pro on the same place names.

Writes the names of China's provinces, cities, districts and townships (those
GBK can hold) to a GBK file for hanzispell_bench and a UTF-8 file for pinyin-pro
in Node, runs both in this one run, and prints MB of GBK text and characters per
second for initials (mode 0) and syllables (mode 1), and the ratio.

    compare_with_pinyin_pro.py --bench BUILD/libs/hanzispell/bench/hanzispell_bench

Build the benchmark in Release. Needs node and `npm ci` in tools/hanzispell.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / "tools" / "hanzispell"))
import reference  # noqa: E402


def run_ours(bench, names_file):
    done = subprocess.run(
        [str(bench), "--benchmark_format=json", "--benchmark_min_time=1",
         "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True,
        env=dict(os.environ, HANZISPELL_BENCH_NAMES=str(names_file)))
    medians = {}
    for run in json.loads(done.stdout)["benchmarks"]:
        if run.get("aggregate_name") == "median":
            medians[run["run_name"]] = (run["bytes_per_second"], run["chars_per_second"])
    return medians["BM_SpellInitials"], medians["BM_SpellSyllables"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", type=Path, required=True, help="the hanzispell_bench binary")
    parser.add_argument("--rounds", type=int, default=5, help="pinyin-pro passes over the names")
    args = parser.parse_args()

    names = []
    for name in reference.division_names():
        try:
            names.append((name, name.encode("gbk")))
        except UnicodeEncodeError:
            pass
    gbk_bytes = sum(len(gbk) for _, gbk in names)
    characters = sum(len(name) for name, _ in names)

    with tempfile.TemporaryDirectory() as scratch:
        gbk_file = Path(scratch) / "names.gbk"
        utf8_file = Path(scratch) / "names.txt"
        gbk_file.write_bytes(b"".join(gbk + b"\n" for _, gbk in names))
        utf8_file.write_text("".join(name + "\n" for name, _ in names), encoding="utf-8")
        ours = run_ours(args.bench, gbk_file)
        peer = reference.run_peer("bench", utf8_file, args.rounds)

    print(f"{len(names)} names, {characters} characters, {gbk_bytes / 1e6:.3f} MB of GBK")
    print(f"{'':10} {'HanziSpell':>24} {'pinyin-pro':>24} {'ratio':>8}")
    for label, (bytes_per_second, chars_per_second), seconds in (
            ("initials", ours[0], peer["initials"]), ("syllables", ours[1], peer["syllables"])):
        peer_chars = characters * peer["rounds"] / seconds
        peer_bytes = gbk_bytes * peer["rounds"] / seconds
        print(f"{label:10} {bytes_per_second / 1e6:8.1f} MB/s {chars_per_second / 1e6:6.1f} Mch/s"
              f" {peer_bytes / 1e6:8.2f} MB/s {peer_chars / 1e6:6.2f} Mch/s"
              f" {chars_per_second / peer_chars:7.0f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
