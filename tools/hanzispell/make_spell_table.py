#!/usr/bin/env python3
"""Generates the HanziSpell tables: the syllable list and the GBK code table.

Readings come from the Unihan database as Debian's unicode-data ships it
(kMandarin first, the other Unihan reading fields as fall-backs), optionally
re-ranked by preferred_readings.tsv and then by place_name_readings.tsv beside
this script. Every two-byte GBK code is decoded with Python's gbk codec, its
reading is stripped of tones, written with v for u-umlaut, and mapped to a
syllable number; 0 where there is none. place_name_phrases.tsv adds the phrase
table: place names whose characters read otherwise than alone.

    make_spell_table.py --output libs/hanzispell/src/SpellTables.cpp
    make_spell_table.py --check libs/hanzispell/src/SpellTables.cpp

--check regenerates the table and compares it with the given file. It exits 0
when they are identical, 1 when they differ, and 77 (skipped) when the Unihan
data is missing or of another Unicode version than the file was made from.
"""

import argparse
import bz2
import difflib
import re
import sys
import unicodedata
from pathlib import Path

DEFAULT_UNIHAN = Path("/usr/share/unicode/Unihan_Readings.txt.bz2")
DEFAULT_PREFERRED = Path(__file__).resolve().with_name("preferred_readings.tsv")
DEFAULT_PLACE_READINGS = DEFAULT_PREFERRED.with_name("place_name_readings.tsv")
DEFAULT_PHRASES = DEFAULT_PREFERRED.with_name("place_name_phrases.tsv")
MAX_PHRASE_LENGTH = 4
PHRASE_PAIR_BITS = 1 << 12
EXIT_SKIPPED = 77

# Numbered from 1 in this order; the numbers are part of the library's contract.
# Entry 394 is empty on purpose.
SYLLABLES = """
a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo
bu ca cai can cang cao ce ceng cha chai chan chang chao che chen cheng chi chong chou chu
chuai chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de
deng di dian diao die ding diu dong dou du duan dui dun duo e en er fa fan fang
fei fen feng fu fou ga gai gan gang gao ge ji gen geng gong gou gu gua guai guan
guang gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang
hui hun huo jia jian jiang qiao jiao jie jin jing jiong jiu ju juan jue jun ka kai kan
kang kao ke ken keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le
lei leng li lia lian liang liao lie lin ling liu long lou lu luan lue lun luo ma mai
man mang mao me mei men meng mi mian miao mie min ming miu mo mou mu na nai nan nang
nao ne nei nen neng ni nian niang niao nie nin ning niu nong nu nuan nue yao nuo o
ou pa pai pan pang pao pei pen peng pi pian piao pie pin ping po pou pu qi qia qian
qiang qie qin qing qiong qiu qu quan que qun ran rang rao re ren reng ri rong rou ru
ruan rui run ruo sa sai san sang sao se sen seng sha shai shan shang shao she shen
sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou su suan sui sun
suo ta tai tan tang tao te teng ti tian tiao tie ting tong tou tu tuan tui tun tuo wa
wai wan wang wei wen weng wo wu xi xia xian xiang xiao xie xin xing xiong xiu xu xuan
xue xun ya yan yang ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze
zei zen zeng zha zhai zhan zhang zhao zhe zhen zheng zhi zhong zhou zhu zhua zhuai zhuan
zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo
""".split()
SYLLABLES.insert(393, "")
SYLLABLES += "ei m n dia cen nou jv qv xv lv nv".split()
SYLLABLE_SLOT = 10

# Listed but never given to a character: lia because 俩 spells liang here,
# jv, qv and xv because u-umlaut after j, q and x is written u, and the empty entry.
UNUSED_SYLLABLES = {"lia", "jv", "qv", "xv", ""}

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)
TABLE_SIZE = len(LEADS) * len(TRAILS)

# GB2312 punctuation and symbol rows: no syllable, not even for 〇 (A996).
SYMBOL_LEADS = range(0xA1, 0xAA)

# Rows the table must keep, whatever the dictionary says.
TELLING_ROWS = {
    0xB0A1: "a", 0xD7F9: "zuo", 0xB7F1: "fou", 0xB8F8: "", 0xC5AE: "nv",
    0x85CE: "lv", 0xDAC0: "ei", 0xE0C7: "dia",
}

# Order of preference among Unihan's reading fields.
READING_FIELDS = ("kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013", "kHanyuPinyin")


def syllable_numbers():
    if len(SYLLABLES) != 405 or any(len(s) >= SYLLABLE_SLOT for s in SYLLABLES):
        raise SystemExit("syllable list is malformed")
    return {s: n for n, s in enumerate(SYLLABLES, 1) if s not in UNUSED_SYLLABLES}


def normalize_reading(reading):
    """Turns a toned Unihan reading (lüè, ǹg, ê̄) into the table's spelling (lue, ng, e)."""
    text = unicodedata.normalize("NFD", reading.strip().lower())
    text = text.replace("u\u0308", "v").replace("e\u0302", "e")
    text = "".join(c for c in text if not unicodedata.combining(c))
    text = re.sub(r"^([jqxy])v", r"\1u", text)
    text = re.sub(r"^([ln])ve$", r"\1ue", text)
    return text if re.fullmatch(r"[a-z]+", text) else None


def field_readings(field, value):
    if field == "kMandarin":
        return value.split()
    if field == "kHanyuPinlu":
        return [re.sub(r"\(\d+\)$", "", item) for item in value.split()]
    readings = []
    for item in value.split():
        readings += item.split(":", 1)[1].split(",")
    return readings


def open_unihan(path):
    if path.suffix == ".bz2":
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, encoding="utf-8")


def read_unihan(path):
    """Returns (Unicode version, {character: [readings, most preferred first]})."""
    version = None
    fields = {}
    with open_unihan(path) as lines:
        for line in lines:
            if line.startswith("#"):
                found = re.match(r"#\s*Unicode version:\s*(\S+)", line)
                version = version or (found and found.group(1))
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 3 or parts[1] not in READING_FIELDS:
                continue
            char = chr(int(parts[0][2:], 16))
            fields.setdefault(char, {})[parts[1]] = field_readings(parts[1], parts[2])
    readings = {}
    for char, by_field in fields.items():
        ordered = []
        for field in READING_FIELDS:
            for reading in map(normalize_reading, by_field.get(field, [])):
                if reading and reading not in ordered:
                    ordered.append(reading)
        if ordered:
            readings[char] = ordered
    if not version:
        raise SystemExit(f"{path}: no Unicode version in the header")
    return version, readings


def tsv_rows(path):
    """Yields (line number, tab-separated fields) of a table; '#' starts a comment line."""
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            if line.strip() and not line.startswith("#"):
                yield number, line.rstrip("\n").split("\t")


def read_preferred(path):
    """Reads 'U+XXXX<TAB>char<TAB>reading' lines."""
    preferred = {}
    for number, (code, char, reading) in tsv_rows(path):
        if chr(int(code[2:], 16)) != char or normalize_reading(reading) != reading:
            raise SystemExit(f"{path}:{number}: malformed entry")
        preferred[char] = reading
    return preferred


def phrase_pair_hash(first, second):
    """Where the pair of code indices is marked in kPhrasePairs (as phrasePairHash does)."""
    return (first * 40503 + second) % PHRASE_PAIR_BITS


def read_phrases(path):
    """Reads 'phrase<TAB>syllable syllable ...' lines."""
    phrases = {}
    for number, (phrase, spelled) in tsv_rows(path):
        syllables = spelled.split()
        if (len(syllables) != len(phrase) or not 2 <= len(phrase) <= MAX_PHRASE_LENGTH
                or phrase in phrases):
            raise SystemExit(f"{path}:{number}: malformed entry")
        phrases[phrase] = syllables
    return phrases


def build_phrases(phrases, table):
    """The phrase table: (code indices, syllable numbers) sorted by codes, longer first.

    Refuses a phrase with a character outside GBK, a syllable the table never uses,
    or one that the code table already spells the same way.
    """
    numbers = syllable_numbers()
    built = []
    for phrase, syllables in phrases.items():
        try:
            codes = [c.encode("gbk") for c in phrase]
        except UnicodeEncodeError:
            codes = []
        if len(codes) != len(phrase) or any(len(code) != 2 for code in codes):
            raise SystemExit(f"phrase {phrase} is not two-byte GBK")
        indices = [table_index(int.from_bytes(code, "big")) for code in codes]
        if any(s not in numbers for s in syllables):
            raise SystemExit(f"phrase {phrase} uses a syllable outside the list")
        wanted = [numbers[s] for s in syllables]
        if wanted == [table[i] for i in indices]:
            raise SystemExit(f"phrase {phrase} spells as the code table does")
        built.append((indices, wanted, phrase))
    return sorted(built, key=lambda entry: (entry[0][0], -len(entry[0]), entry[0]))


def choose_syllable(candidates, preferred, numbers):
    """The syllable number of a character's one reading, 0 if it has none.

    A reading outside the list falls back to another reading of the character
    only when that one is listed and begins with the same letter, so that
    first-letter search still finds the character (佛 fo gives fu, 谁 shei
    gives shui); otherwise the character has no syllable (给 gei stays 0).
    """
    reading = preferred or candidates[0]
    if reading in numbers:
        return numbers[reading]
    for other in candidates:
        if other in numbers and other[0] == reading[0]:
            return numbers[other]
    return 0


def gbk_char(lead, trail):
    try:
        text = bytes((lead, trail)).decode("gbk")
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def char_readings(readings, char):
    """Unihan's readings of char; a compatibility ideograph (郎 FD9C) reads as its unified one."""
    if char is None:
        return None
    return readings.get(char) or readings.get(unicodedata.normalize("NFC", char))


def build_table(readings, preferred, plain=False):
    """The code table as a list of 24 066 syllable numbers, row by row.

    plain: take Unihan's first reading as it is (no preference, no fall-back);
    used only to measure what the preferences buy.
    """
    numbers = syllable_numbers()
    table = []
    for lead in LEADS:
        for trail in TRAILS:
            char = gbk_char(lead, trail)
            candidates = char_readings(readings, char)
            if lead in SYMBOL_LEADS or not candidates:
                table.append(0)
            elif plain:
                table.append(numbers.get(candidates[0], 0))
            else:
                wanted = preferred.get(char)
                if wanted is not None and wanted not in candidates:
                    raise SystemExit(f"preferred reading {wanted} of {char} is not in Unihan")
                table.append(choose_syllable(candidates, wanted, numbers))
    return table


def table_index(code):
    return ((code >> 8) - LEADS.start) * len(TRAILS) + (code & 0xFF) - TRAILS.start


def check_table(table):
    problems = []
    for code, syllable in TELLING_ROWS.items():
        got = table[table_index(code)]
        want = SYLLABLES.index(syllable) + 1 if syllable else 0
        if got != want:
            problems.append(f"{code:04X} gives {got}, wants {want}")
    unused = {SYLLABLES.index(s) + 1 for s in UNUSED_SYLLABLES}
    if unused & set(table):
        problems.append("an unused syllable is given to a character")
    for code in range(0xB0A1, 0xD7FA):
        if 0xA1 <= (code & 0xFF) <= 0xFE and code != 0xB8F8 and not table[table_index(code)]:
            problems.append(f"GB2312 first-level character {code:04X} has no syllable")
    if problems:
        raise SystemExit("table check failed:\n  " + "\n  ".join(problems))


def render_phrases(phrases):
    out = ["", "const SpellPhrase kSpellPhrases[] = {"]
    for indices, numbers, phrase in phrases:
        pad = [0] * (MAX_PHRASE_LENGTH - len(indices))
        codes = ", ".join(str(n) for n in indices + pad)
        syllables = ", ".join(str(n) for n in numbers + pad)
        out.append(f"    {{{len(indices)}, {{{codes}}}, {{{syllables}}}}},  // {phrase}")
    out += ["};", "const std::size_t kSpellPhraseCount = sizeof kSpellPhrases / sizeof kSpellPhrases[0];"]
    firsts = [0] * ((TABLE_SIZE + 63) // 64)
    pairs = [0] * (PHRASE_PAIR_BITS // 64)
    for indices, _, _ in phrases:
        firsts[indices[0] // 64] |= 1 << (indices[0] % 64)
        pair = phrase_pair_hash(indices[0], indices[1])
        pairs[pair // 64] |= 1 << (pair % 64)
    for name, size, words in (("kPhraseFirsts", "kPhraseFirstWords", firsts),
                              ("kPhrasePairs", "kPhrasePairWords", pairs)):
        out += ["", f"const std::uint64_t {name}[{size}] = {{"]
        for start in range(0, len(words), 4):
            out.append("    " + ", ".join(f"0x{w:016X}u" for w in words[start:start + 4]) + ",")
        out.append("};")
    return out


def render(table, phrases, version):
    out = [
        "// Generated by tools/hanzispell/make_spell_table.py from the Unihan",
        f"// readings of Unicode {version} and tools/hanzispell/preferred_readings.tsv,",
        "// place_name_readings.tsv and place_name_phrases.tsv.",
        "// Do not edit; regenerate instead.",
        "// clang-format off",
        '#include "SpellTables.h"',
        "",
        "namespace hanzispell {",
        "",
        "const char kSyllables[kSyllableCount][kSyllableSlot] = {",
    ]
    for start in range(0, len(SYLLABLES), 10):
        items = ", ".join(f'"{s}"' for s in SYLLABLES[start:start + 10])
        out.append(f"    {items},  // {start + 1}")
    out += ["};", "", "const std::uint8_t kSyllableLengths[kSyllableCount] = {"]
    for start in range(0, len(SYLLABLES), 20):
        items = ",".join(str(len(s)) for s in SYLLABLES[start:start + 20])
        out.append(f"    {items},  // {start + 1}")
    out += ["};", "", "const std::uint16_t kSpellCodes[kSpellCodeCount] = {"]
    per_line = 16
    for row, lead in enumerate(LEADS):
        for start in range(0, len(TRAILS), per_line):
            first = row * len(TRAILS) + start
            last = row * len(TRAILS) + min(start + per_line, len(TRAILS))
            items = ",".join(str(n) for n in table[first:last])
            out.append(f"    {items},  // {lead:02X}{TRAILS.start + start:02X}")
    out.append("};")
    out += render_phrases(phrases)
    out += ["", "} // namespace hanzispell", ""]
    return "\n".join(out)


def generate(unihan_path, preferred_path, place_readings_path, phrases_path):
    version, readings = read_unihan(unihan_path)
    preferred = read_preferred(preferred_path) if preferred_path else {}
    if place_readings_path:
        preferred.update(read_preferred(place_readings_path))
    table = build_table(readings, preferred)
    check_table(table)
    phrases = build_phrases(read_phrases(phrases_path), table) if phrases_path else []
    return version, table, render(table, phrases, version)


def recorded_version(text):
    found = re.search(r"readings of Unicode (\S+) and", text)
    return found and found.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", type=Path, default=DEFAULT_UNIHAN)
    parser.add_argument("--preferred", type=Path, default=DEFAULT_PREFERRED)
    parser.add_argument("--place-readings", type=Path, default=DEFAULT_PLACE_READINGS)
    parser.add_argument("--phrases", type=Path, default=DEFAULT_PHRASES)
    target = parser.add_mutually_exclusive_group(required=True)
    target.add_argument("--output", type=Path, help="write the generated source here")
    target.add_argument("--check", type=Path, help="compare the generated source with this file")
    args = parser.parse_args()

    if not args.unihan.exists():
        print(f"{args.unihan} is missing (Debian package unicode-data); not checked")
        return EXIT_SKIPPED if args.check else 1
    version, table, text = generate(args.unihan, args.preferred, args.place_readings,
                                    args.phrases)

    if args.output:
        args.output.write_text(text, encoding="utf-8")
        print(f"{args.output}: Unicode {version}, {sum(1 for n in table if n)} of "
              f"{TABLE_SIZE} codes have a syllable")
        return 0

    committed = args.check.read_text(encoding="utf-8")
    if committed == text:
        print(f"{args.check} matches the generator (Unicode {version})")
        return 0
    if recorded_version(committed) != version:
        print(f"{args.check} was made from Unicode {recorded_version(committed)}, the installed "
              f"Unihan is {version}; regenerate it to compare")
        return EXIT_SKIPPED
    diff = difflib.unified_diff(committed.splitlines(), text.splitlines(),
                                "committed", "generated", lineterm="", n=0)
    print(f"{args.check} differs from the generator:")
    for line in list(diff)[:40]:
        print(line)
    return 1


if __name__ == "__main__":
    sys.exit(main())
