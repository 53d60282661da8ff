#!/usr/bin/env python3
"""Writes data/samplemap/pinyin_initials.tsv: the first letter of the pinyin reading of every
GB2312 Han character and of every Han character in the sample map's source data.

Readings: Unihan kMandarin (Debian package unicode-data), with the readings preferred for place
names in tools/hanzispell/preferred_readings.tsv where that file exists, and the few place-name
readings below on top. Run it again after adding source data; the builder refuses a name with a
character the table lacks."""
import bz2
import pathlib
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parents[2]
DATA = ROOT / "data" / "samplemap"
UNIHAN = pathlib.Path("/usr/share/unicode/Unihan_Readings.txt.bz2")
PREFERRED = ROOT / "tools" / "hanzispell" / "preferred_readings.tsv"

# Readings these characters take in place, street and shop names.
PLACE_READINGS = {
    "重": "chong",  # 重庆
    "厦": "xia",  # 厦门
    "长": "chang",  # 长安街, 长春
    "行": "hang",  # 银行
    "朝": "chao",  # 朝阳
    "番": "pan",  # 番禺
    "藏": "zang",  # 西藏
    "蚌": "beng",  # 蚌埠
    "乐": "le",
    "莞": "guan",  # 东莞
    "堡": "bao",
    "系": "xi",
}


def fallback_readings(path):
    fields = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            if field in ("kMandarin", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin", "kTGHZ2013"):
                ch = chr(int(code[2:], 16))
                fields.setdefault(ch, {})[field] = value
    readings = {}
    for ch, f in fields.items():
        for field in ("kMandarin", "kTGHZ2013", "kXHC1983", "kHanyuPinyin", "kHanyuPinlu"):
            if field in f:
                value = f[field].split()[0]
                value = value.split(":")[-1].split(",")[0].split("(")[0]
                readings[ch] = value
                break
    return readings


def initial(reading):
    base = unicodedata.normalize("NFD", reading)[0].upper()
    return base if "A" <= base <= "Z" else None


def main():
    readings = fallback_readings(UNIHAN)
    if PREFERRED.exists():
        for line in PREFERRED.read_text(encoding="utf-8").splitlines():
            if line.startswith("#") or not line.strip():
                continue
            _, ch, reading = line.split("\t")
            readings[ch] = reading
    readings.update(PLACE_READINGS)

    common = set()
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            try:
                common.add(bytes((lead, trail)).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    wanted = set(common)
    for path in sorted(DATA.glob("*")):
        if path.suffix in (".tsv", ".json", ".geojson") and path.name != "pinyin_initials.tsv":
            wanted.update(ch for ch in path.read_text(encoding="utf-8") if "\u3400" <= ch <= "\u9fff")

    by_letter = {}
    missing = []
    for ch in sorted(wanted):
        letter = initial(readings[ch]) if ch in readings else None
        if letter is None:
            missing.append(ch)
            continue
        by_letter.setdefault(letter, ([], []))[0 if ch in common else 1].append(ch)
    out = ["# Pinyin first letter of Han characters, written by tools/samplemap/make_initials.py",
           "# from Unihan (Unicode, Inc., Unicode licence).",
           "# Columns: letter, GB2312 characters, other characters found in the source data."]
    for letter in sorted(by_letter):
        gb, other = by_letter[letter]
        out.append(letter + "\t" + "".join(gb) + "\t" + "".join(other))
    (DATA / "pinyin_initials.tsv").write_text("\n".join(out) + "\n", encoding="utf-8")
    if missing:
        print("no reading for: " + "".join(missing), file=sys.stderr)


if __name__ == "__main__":
    main()
