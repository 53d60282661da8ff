/*
 * Converts between UTF-8 and code points, tests and strips suffixes, writes small numbers in
 * Chinese, and looks up pinyin initials. PinyinInitials works on code points rather than bytes:
 * load fills table_ from a text file, and the two queries only read it, so load has to come first.
 */
#include "Text.h"

#include <fstream>

namespace samplemap {

std::vector<char32_t> CodePoints(const std::string& utf8)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length; 0 marks a continuation byte with no lead. That
        // case and a sequence cut off by the end of the text yield U+FFFD and resume one byte
        // later.
        int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (n == 0 || i + std::size_t(n) > utf8.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte, then each further byte adds six bits:
        // E8 B7 AF becomes 8, 0x37 and 0x2F, together U+8DEF (路).
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(n);
    }
    return out;
}

std::string Utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test keeps the subtraction from wrapping. An empty suffix matches every text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string WithoutSuffix(const std::string& text, const std::string& suffix)
{
    // A text equal to the suffix comes back whole, so stripping never leaves an empty string.
    return EndsWith(text, suffix) && text.size() > suffix.size()
               ? text.substr(0, text.size() - suffix.size())
               : text;
}

std::string ChineseNumber(int n)
{
    static const char* digits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    // n must lie in 0..99 to stay inside digits; 0 gives an empty string. Tens below 20 omit the
    // leading 一, so 12 is 十二 while 35 is 三十五.
    if (n < 10)
        return digits[n];
    std::string s = n >= 20 ? std::string(digits[n / 10]) + "十" : "十";
    return s + digits[n % 10];
}

bool PinyinInitials::load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab1 = line.find('\t');
        if (tab1 != 1 || line[0] < 'A' || line[0] > 'Z')
            continue;
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        // Without a second tab the length is huge and substr stops at the line's end, so the rest
        // of the line counts as common.
        const std::string common = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string other = tab2 == std::string::npos ? "" : line.substr(tab2 + 1);
        for (char32_t c : CodePoints(common))
            table_[c] = {line[0], true};
        // Later assignments win, so a character listed in both columns of a line ends up not
        // common.
        for (char32_t c : CodePoints(other))
            table_[c] = {line[0], false};
    }
    // Counts distinct characters from both columns, so a file that is cut short or in another
    // format is refused.
    if (table_.size() < 6000) {
        error = file.string() + ": too few characters";
        return false;
    }
    return true;
}

bool PinyinInitials::initialsOf(const std::string& name, std::string& out) const
{
    out.clear();
    for (char32_t c : CodePoints(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
        } else if (c >= 0x3400 && c <= 0x9FFF) {
            // An unknown character in this range ends the call with the letters so far left in
            // out; other characters, such as punctuation, are dropped.
            auto it = table_.find(c);
            if (it == table_.end())
                return false;
            out += it->second.letter;
        }
    }
    return true;
}

bool PinyinInitials::isCommonText(const std::string& text) const
{
    for (char32_t c : CodePoints(text)) {
        if (c < 0x3400 || c > 0x9FFF)
            continue;
        auto it = table_.find(c);
        // Stricter than initialsOf: a character known only from the second column has an initial
        // but fails here. Text without Han characters passes.
        if (it == table_.end() || !it->second.common)
            return false;
    }
    return true;
}

} // namespace samplemap
