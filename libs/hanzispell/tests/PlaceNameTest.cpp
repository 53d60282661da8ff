#include "hanzispell/SpellBasedChineseCharacter.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string spell(const std::string& text, long mode)
{
    std::string result;
    CKD_SpellBasedChineseCharacter().ParseSpellBasedChineseCharacter(text, result, mode);
    return result;
}

std::string initials(const std::string& syllables)
{
    std::string result;
    std::istringstream words(syllables);
    for (std::string word; words >> word;) {
        result += word.substr(0, 1) + " ";
    }
    return result;
}

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

// Every province, prefecture and county name comes out right in both modes.
TEST(PlaceNames, EveryCountyLevelAndHigherName)
{
    std::ifstream list(HANZISPELL_TEST_DATA_DIR "/admin_names.tsv");
    ASSERT_TRUE(list) << "missing " HANZISPELL_TEST_DATA_DIR "/admin_names.tsv";
    int names = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string hex;
        std::string name;
        std::string syllables;
        std::getline(fields, hex, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, syllables);
        const std::string gbk = fromHex(hex);
        EXPECT_EQ(spell(gbk, 1), syllables + " ") << name;
        EXPECT_EQ(spell(gbk, 0), initials(syllables)) << name;
        ++names;
    }
    EXPECT_GT(names, 3000);
}

struct PhraseCase
{
    const char* what;
    std::string text;
    std::string syllables;
};

// A phrase reads its own way; the same characters outside it keep their single reading, and
// a phrase broken by another byte is no phrase.
TEST(PlaceNames, PhrasesChangeOnlyThemselves)
{
    const std::vector<PhraseCase> cases = {
        {"重庆", "\xD6\xD8\xC7\xEC", "chong qing"},
        {"重要", "\xD6\xD8\xD2\xAA", "zhong yao"},
        {"厦门", "\xCF\xC3\xC3\xC5", "xia men"},
        {"大厦", "\xB4\xF3\xCF\xC3", "da sha"},
        {"长子县", "\xB3\xA4\xD7\xD3\xCF\xD8", "zhang zi xian"},
        {"长沙", "\xB3\xA4\xC9\xB3", "chang sha"},
        {"西藏 and 藏族", "\xCE\xF7\xB2\xD8\xB2\xD8\xD7\xE5", "xi zang zang zu"},
        {"宝藏", "\xB1\xA6\xB2\xD8", "bao cang"},
        {"六安", "\xC1\xF9\xB0\xB2", "lu an"},
        {"六盘水", "\xC1\xF9\xC5\xCC\xCB\xAE", "liu pan shui"},
        {"六合区, three characters", "\xC1\xF9\xBA\xCF\xC7\xF8", "lu he qu"},
        {"六合村", "\xC1\xF9\xBA\xCF\xB4\xE5", "liu he cun"},
        {"蚌埠", "\xB0\xF6\xB2\xBA", "beng bu"},
        {"东莞", "\xB6\xAB\xDD\xB8", "dong guan"},
        {"调兵山, three characters", "\xB5\xF7\xB1\xF8\xC9\xBD", "diao bing shan"},
        {"调兵 alone", "\xB5\xF7\xB1\xF8", "tiao bing"},
        {"重 1 庆",
         "\xD6\xD8"
         "1"
         "\xC7\xEC",
         "zhong 1 qing"},
        {"重 and half of 庆", "\xD6\xD8\xC7", "zhong"},
        {"佛山: no fo in the list", "\xB7\xF0\xC9\xBD", "fu shan"},
    };
    for (const PhraseCase& c : cases) {
        EXPECT_EQ(spell(c.text, 1), c.syllables + " ") << c.what;
        EXPECT_EQ(spell(c.text, 0), initials(c.syllables)) << c.what;
    }
}

// Near the length limit each syllable of a phrase is appended, or dropped, on its own.
TEST(PlaceNames, PhraseSyllablesMeetTheLimitOneByOne)
{
    const std::string chongqing = "\xD6\xD8\xC7\xEC";
    // 124 digits take 248 bytes: "chong " (6) would end at 254 and fits, "qing " would reach
    // 259 and is dropped, and the digit after still goes in at 254.
    EXPECT_EQ(spell(std::string(124, '1') + chongqing + "2", 1), [] {
        std::string expected;
        for (int i = 0; i < 124; ++i) {
            expected += "1 ";
        }
        return expected + "chong 2 ";
    }());
}

} // namespace
