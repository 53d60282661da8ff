#pragma once

// UTF-8 helpers and the pinyin first letters of place names.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace samplemap {

// Code points of UTF-8 text; malformed bytes come out as U+FFFD.
std::vector<char32_t> CodePoints(const std::string& utf8);
std::string Utf8Of(char32_t c);
bool EndsWith(const std::string& text, const std::string& suffix);
std::string WithoutSuffix(const std::string& text, const std::string& suffix);

// A number in Chinese characters, 1..99 ("一", "十二", "三十五").
std::string ChineseNumber(int n);

class PinyinInitials
{
public:
    bool load(const std::filesystem::path& file, std::string& error);

    // Upper-case first letters of the Han characters, ASCII letters upper-cased and digits
    // kept, everything else dropped. False when a Han character is not in the table.
    bool initialsOf(const std::string& name, std::string& out) const;
    // True when every Han character of the text is a GB2312 character: simplified Chinese
    // as the program shows it.
    bool isCommonText(const std::string& text) const;

private:
    struct Entry
    {
        char letter;
        bool common;
    };
    std::unordered_map<char32_t, Entry> table_;
};

} // namespace samplemap
