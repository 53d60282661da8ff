// Feeds arbitrary bytes to ParseSpellBasedChineseCharacter in both modes and aborts when a
// result breaks its shape: items of ASCII letters or digits, each followed by one space, at
// most 257 bytes, and initials that are the syllables' first letters while neither result
// came near its limit.
#include "hanzispell/SpellBasedChineseCharacter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::vector<std::string> items(const std::string& result)
{
    require(result.size() <= 257);
    std::vector<std::string> found;
    std::string item;
    for (const char c : result) {
        if (c == ' ') {
            require(!item.empty());
            found.push_back(item);
            item.clear();
        } else {
            require(isAsciiLetterOrDigit(c));
            item += c;
        }
    }
    require(item.empty());
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CKD_SpellBasedChineseCharacter speller;
    std::string initials = "unchanged";
    std::string syllables = "unchanged";
    speller.ParseSpellBasedChineseCharacter(text, initials, 0);
    speller.ParseSpellBasedChineseCharacter(text, syllables, 1);
    if (text.empty()) {
        require(initials == "unchanged" && syllables == "unchanged");
        return 0;
    }

    const std::vector<std::string> letters = items(initials);
    const std::vector<std::string> words = items(syllables);
    // Below these sizes neither result dropped an item for its length.
    if (initials.size() < 256 && syllables.size() < 250) {
        require(letters.size() == words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            require(letters[i] == words[i].substr(0, 1));
        }
    }
    return 0;
}
