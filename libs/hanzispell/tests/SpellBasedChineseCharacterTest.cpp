/*
 * Pins down how GBK text is spelled, from whole strings to single codes. Tables of SpellCase and
 * Reading feed two parameterised tests, and plain loops then sweep whole ranges of codes for rules
 * that must hold throughout. These checks go through spell(), which builds a new speller for each
 * call, so no case can depend on an earlier one. Only the copy test calls the class directly,
 * because it needs two objects side by side.
 */
#include "hanzispell/SpellBasedChineseCharacter.h"

#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>

namespace {

// GBK bytes of the characters used below.
#define ZHONG "\xD6\xD0"      // 中 zhong
// These are string literals, so neighbours join: ZHONG GUO "A1" is one text of six bytes. Escapes
// are converted before the join, so a letter in the next literal is not taken as a further hex
// digit.
#define GUO "\xB9\xFA"        // 国 guo
#define BEI "\xB1\xB1"        // 北 bei
#define JING "\xBE\xA9"       // 京 jing
#define SHI "\xCA\xD0"        // 市 shi
#define ZHUANG "\xD7\xAF"     // 庄 zhuang
// A macro this short replaces every later identifier A, so the definitions have to stay below the
// includes.
#define A "\xB0\xA1"          // 啊 a
#define GEI "\xB8\xF8"        // 给 gei, no syllable
#define NV "\xC5\xAE"         // 女 nv
#define FULL_COMMA "\xA3\xAC" // ，
#define FULL_STOP "\xA1\xA3"  // 。

// The last argument is what the result holds before the call; it lets a case tell a result that
// was replaced from one that was left alone.
std::string spell(const std::string& text, long mode, std::string result = {})
{
    CKD_SpellBasedChineseCharacter speller;
    speller.ParseSpellBasedChineseCharacter(text, result, mode);
    return result;
}

std::string twoByte(unsigned lead, unsigned trail)
{
    // Braces make a string of exactly these two bytes; the casts are needed because an unsigned
    // value may not narrow to char inside them.
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The string constructor can repeat only a single char, while a GBK character takes two bytes.
std::string repeated(const std::string& item, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += item;
    }
    return text;
}

// One call and its outcome: before seeds the result, and expected is the whole result afterwards,
// including the space that follows the last item.
struct SpellCase
{
    const char* what;
    std::string text;
    long mode;
    std::string before;
    std::string expected;
};

// Names the case in test listings.
void PrintTo(const SpellCase& c, std::ostream* out)
{
    *out << c.what;
}

class Spelling : public testing::TestWithParam<SpellCase>
{
};

TEST_P(Spelling, GivesTheExpectedResult)
{
    const SpellCase& c = GetParam();
    EXPECT_EQ(spell(c.text, c.mode, c.before), c.expected) << c.what;
}

// An empty text and a text that spells nothing differ: the first leaves "kept" in place, the
// second turns "old" into an empty string.
INSTANTIATE_TEST_SUITE_P(
    TextAndModes, Spelling,
    testing::Values(SpellCase{"syllables, each item followed by a space", ZHONG GUO "A1", 1, "",
                              "zhong guo A 1 "},
                    SpellCase{"initials keep letters and digits as they are", ZHONG GUO "A1", 0, "",
                              "z g A 1 "},
                    SpellCase{"any mode but 0 spells syllables", ZHONG GUO, -1, "", "zhong guo "},
                    SpellCase{"mode 2 too", ZHONG GUO, 2, "", "zhong guo "},
                    SpellCase{"a full-width comma spells nothing", BEI JING FULL_COMMA SHI, 1, "",
                              "bei jing shi "},
                    SpellCase{"nor in initials", BEI JING FULL_COMMA SHI, 0, "", "b j s "},
                    SpellCase{"gei has no syllable", GEI NV, 1, "", "nv "},
                    SpellCase{"nor an initial", GEI NV, 0, "", "n "},
                    SpellCase{"ASCII case is kept, spaces and punctuation dropped", "a Z, 9!\t-", 1,
                              "", "a Z 9 "},
                    SpellCase{"an empty text leaves the result", "", 1, "kept", "kept"},
                    SpellCase{"in initials too", "", 0, "kept", "kept"},
                    SpellCase{"punctuation only empties the result", FULL_COMMA FULL_STOP " .", 1,
                              "old", ""},
                    SpellCase{"any other text replaces the result", "7", 0, "old", "7 "}));

// Bytes that do not form a GBK character are spelled by the pairing rule alone: a byte of
// 0x81 or above pairs with any next byte of 0x40 or above. 0x31 is "1", 0x41 "A".
INSTANTIATE_TEST_SUITE_P(
    MalformedBytes, Spelling,
    testing::Values(
        SpellCase{"a lead byte before a byte below 0x40 is dropped alone", "\xD6\x31", 1, "", "1 "},
        SpellCase{"a lead byte as the last byte is dropped", "A\xD6", 1, "", "A "},
        SpellCase{"a lead byte pairs with an ASCII letter", "\xB0\x41\x31", 1, "", "lao 1 "},
        SpellCase{"0xFF pairs and spells nothing", "\xFF\xFF", 1, "x", ""},
        SpellCase{"0xFF lead swallows the next byte", "\xFF\x41\x31", 1, "", "1 "},
        SpellCase{"0xFF trail spells nothing", "\xD6\xFF\x31", 0, "", "1 "},
        SpellCase{"0xFF takes the lead byte of the next character", "\xFF" ZHONG, 1, "", ""},
        SpellCase{"a trail of 0x7F is no character", "\xB0\x7F\x31", 1, "", "1 "},
        SpellCase{"0x80 is dropped", "\x80\x31", 1, "", "1 "},
        SpellCase{"an embedded NUL is dropped", std::string{'1', '\0', '2'}, 1, "", "1 2 "}));

// Only while the result is shorter than 256 bytes does an item go in; a syllable only while
// the result plus the syllable is, so a shorter item may follow a dropped longer one.
INSTANTIATE_TEST_SUITE_P(
    LengthLimit, Spelling,
    testing::Values(SpellCase{"a syllable reaching 256 is dropped, a shorter one fits",
                              repeated("1", 125) + ZHUANG A "999", 1, "",
                              repeated("1 ", 125) + "a 9 9 "},
                    SpellCase{"a syllable ending at 255 fits", repeated("1", 125) + ZHONG "1", 1,
                              "", repeated("1 ", 125) + "zhong "},
                    SpellCase{"a digit goes in at 255 and ends at 257", ZHUANG + repeated("1", 126),
                              1, "", "zhuang " + repeated("1 ", 125)},
                    SpellCase{"initials go in below 256", repeated("1", 127) + ZHONG ZHONG "1", 0,
                              "", repeated("1 ", 127) + "z "},
                    SpellCase{"nothing goes in at 256", repeated(ZHONG, 128) + "1" GUO, 0, "",
                              repeated("z ", 128)}));

// One two-byte code and its syllable without the trailing space; an empty syllable means the code
// spells nothing in either mode.
struct Reading
{
    std::string code;
    const char* syllable;
};

// An empty syllable would print as a blank, so it is shown as a word.
void PrintTo(const Reading& r, std::ostream* out)
{
    *out << (*r.syllable ? r.syllable : "nothing");
}

class CodeTable : public testing::TestWithParam<Reading>
{
};

// Both modes are derived from the one syllable: "zuo" must give "zuo " in mode 1 and "z " in mode
// 0. When there is no syllable, the separating space must be absent too.
TEST_P(CodeTable, SpellsTheCharacter)
{
    const Reading& r = GetParam();
    const std::string syllable = r.syllable;
    EXPECT_EQ(spell(r.code, 1), syllable.empty() ? "" : syllable + " ");
    EXPECT_EQ(spell(r.code, 0), syllable.empty() ? "" : syllable.substr(0, 1) + " ");
}

// Leads 0x85, 0xDA and 0xE0 lie outside the row sweep that demands a syllable, so a lost reading
// there would show only in a table like this one.
INSTANTIATE_TEST_SUITE_P(TellingRows, CodeTable,
                         testing::Values(Reading{A, "a"}, Reading{"\xD7\xF9", "zuo"},
                                         Reading{"\xB7\xF1", "fou"}, Reading{GEI, ""},
                                         Reading{NV, "nv"}, Reading{"\x85\xCE", "lv"},
                                         Reading{"\xDA\xC0", "ei"}, Reading{"\xE0\xC7", "dia"}));

// The reading each character takes in place names, and the spelling rules of the table:
// a reading outside the list falls back to one with the same initial, j/q/x + u-umlaut is u.
INSTANTIATE_TEST_SUITE_P(ChosenReadings, CodeTable,
                         testing::Values(Reading{"\xB3\xA4", "chang"}, // 长
                                         Reading{"\xB5\xD8", "di"},    // 地
                                         Reading{"\xB7\xF0",
                                                 "fu"}, // 佛, fo is not a listed syllable
                                         Reading{"\xCB\xAD", "shui"},  // 谁
                                         Reading{"\xC1\xA9", "liang"}, // 俩, never lia
                                         Reading{"\xE0\xC5", "n"},     // 嗯
                                         Reading{"\xC2\xD4", "lue"},   // 略
                                         Reading{"\xC2\xCC", "lv"},    // 绿
                                         Reading{"\xBE\xD3", "ju"},    // 居
                                         Reading{"\xC8\xA5", "qu"},    // 去
                                         Reading{"\xD0\xE8", "xu"}));  // 需

TEST(CodeTableRows, SymbolRowsHaveNoSyllable)
{
    for (unsigned lead = 0xA1; lead <= 0xA9; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            EXPECT_EQ(spell(twoByte(lead, trail), 1), "") << std::hex << lead << trail;
        }
    }
}

TEST(CodeTableRows, EveryFirstLevelCharacterButGeiHasASyllable)
{
    for (unsigned lead = 0xB0; lead <= 0xD7; ++lead) {
        // Row 0xD7 stops at trail 0xF9, five codes before the end of the other rows, so its last
        // codes are not required to have a syllable.
        for (unsigned trail = 0xA1; trail <= (lead == 0xD7 ? 0xF9u : 0xFEu); ++trail) {
            const bool gei = lead == 0xB8 && trail == 0xF8;
            // The flag is inverted: for gei the right side is false, so the result must be empty;
            // for the other codes it is true, so the result must not be.
            EXPECT_NE(spell(twoByte(lead, trail), 1).empty(), !gei) << std::hex << lead << trail;
        }
    }
}

// Sweeps 126 leads by 191 trails, 24066 codes in all, including trails such as 0x7F that form no
// character. Codes that spell nothing are accepted; the rest must give one well-formed item.
TEST(CodeTableRows, EveryCodeSpellsOneUsedSyllableOrNothing)
{
    // The entries carry the trailing space because they are compared with spell()'s raw output.
    // The lone space stands for an empty syllable that was still given its separator.
    const std::set<std::string> neverUsed = {"lia ", "jv ", "qv ", "xv ", " "};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string code = twoByte(lead, trail);
            const std::string syllable = spell(code, 1);
            if (syllable.empty()) {
                continue;
            }
            // ASSERT ends the sweep at the first bad code, so a broken table does not report
            // thousands of failures.
            ASSERT_EQ(neverUsed.count(syllable), 0u) << std::hex << lead << trail;
            // The first space must also be the last byte, which rules out two items from one code.
            // size() - 1 cannot wrap, since empty results were skipped above.
            ASSERT_EQ(syllable.find(' '), syllable.size() - 1) << std::hex << lead << trail;
            ASSERT_EQ(spell(code, 0), syllable.substr(0, 1) + " ") << std::hex << lead << trail;
        }
    }
}

// Copy construction and copy assignment are both exercised, and spelling through the const
// original requires the method to be const.
TEST(SpellBasedChineseCharacter, CopiesSpellAlike)
{
    const CKD_SpellBasedChineseCharacter original;
    CKD_SpellBasedChineseCharacter copy(original);
    copy = original;
    std::string fromOriginal;
    std::string fromCopy;
    original.ParseSpellBasedChineseCharacter(BEI JING, fromOriginal, 1);
    copy.ParseSpellBasedChineseCharacter(BEI JING, fromCopy, 1);
    EXPECT_EQ(fromOriginal, "bei jing ");
    EXPECT_EQ(fromCopy, fromOriginal);
}

} // namespace
