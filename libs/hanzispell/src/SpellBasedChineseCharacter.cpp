#include "hanzispell/SpellBasedChineseCharacter.h"

#include "SpellTables.h"

#include <algorithm>
#include <cstring>

namespace hanzispell {
namespace {

constexpr std::size_t kResultLimit = 256;
constexpr char kSeparator = ' ';

bool isAsciiLetterOrDigit(unsigned byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9');
}

constexpr unsigned kNoCode = 0xFFFF;

// The code table index of the pair at bytes[0], bytes[1]; kNoCode when the two do not pair
// or hold a 0xFF byte, which lies outside the table.
unsigned codeIndex(const unsigned char* bytes)
{
    const unsigned lead = bytes[0];
    const unsigned trail = bytes[1];
    if (lead < kFirstLead || lead > kLastLead || trail < kFirstTrail || trail > kLastTrail) {
        return kNoCode;
    }
    return (lead - kFirstLead) * kTrailCount + (trail - kFirstTrail);
}

bool startsPhrase(unsigned code)
{
    return (kPhraseStarts[code / 64] >> (code % 64)) & 1U;
}

// The longest phrase that the text at bytes (end marks its end) begins with, if any.
const SpellPhrase* findPhrase(unsigned code, const unsigned char* bytes, const unsigned char* end)
{
    const SpellPhrase* const last = kSpellPhrases + kSpellPhraseCount;
    const SpellPhrase* phrase = std::lower_bound(
        kSpellPhrases, last, code, [](const SpellPhrase& p, unsigned c) { return p.codes[0] < c; });
    for (; phrase != last && phrase->codes[0] == code; ++phrase) {
        const std::size_t length = phrase->length;
        if (static_cast<std::size_t>(end - bytes) < 2 * length) {
            continue;
        }
        std::size_t matched = 1;
        while (matched < length && codeIndex(bytes + 2 * matched) == phrase->codes[matched]) {
            ++matched;
        }
        if (matched == length) {
            return phrase;
        }
    }
    return nullptr;
}

// Collects the result on the stack and hands it over once: appending to the caller's string
// item by item costs more than the table look-ups.
class SpelledText
{
public:
    void appendByte(unsigned byte)
    {
        if (size_ < kResultLimit) {
            text_[size_++] = static_cast<char>(byte);
            text_[size_++] = kSeparator;
        }
    }

    void appendSyllable(unsigned number, long mode)
    {
        if (number < 1 || number > kSyllableCount) {
            return;
        }
        const char* syllable = kSyllables[number - 1];
        if (mode == 0) {
            appendByte(static_cast<unsigned char>(syllable[0]));
            return;
        }
        const std::size_t length = kSyllableLengths[number - 1];
        if (size_ + length < kResultLimit) {
            // The whole slot is copied, NUL padding included, and the space overwrites it.
            std::memcpy(text_ + size_, syllable, kSyllableSlot);
            size_ += length;
            text_[size_++] = kSeparator;
        }
    }

    void copyTo(std::string& result) const { result.assign(text_, size_); }

private:
    // Room for the longest result and for one slot copied from just below the limit.
    char text_[kResultLimit + kSyllableSlot];
    std::size_t size_ = 0;
};

} // namespace
} // namespace hanzispell

CKD_SpellBasedChineseCharacter::CKD_SpellBasedChineseCharacter() = default;

CKD_SpellBasedChineseCharacter::CKD_SpellBasedChineseCharacter(
    const CKD_SpellBasedChineseCharacter&) = default;

CKD_SpellBasedChineseCharacter&
CKD_SpellBasedChineseCharacter::operator=(const CKD_SpellBasedChineseCharacter&) = default;

CKD_SpellBasedChineseCharacter::~CKD_SpellBasedChineseCharacter() = default;

void CKD_SpellBasedChineseCharacter::ParseSpellBasedChineseCharacter(std::string text,
                                                                     std::string& result,
                                                                     long mode) const
{
    if (text.empty()) {
        return;
    }

    // text is this call's own copy and ends in a NUL, so the byte after the last one can be
    // read and never pairs with it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    const std::size_t length = text.size();
    const unsigned char* const end = bytes + length;
    hanzispell::SpelledText spelled;
    for (std::size_t i = 0; i < length;) {
        const unsigned first = bytes[i];
        const unsigned second = bytes[i + 1];
        if (first >= hanzispell::kFirstLead && second >= hanzispell::kFirstTrail) {
            const unsigned code = hanzispell::codeIndex(bytes + i);
            if (code == hanzispell::kNoCode) {
                i += 2;
                continue;
            }
            if (hanzispell::startsPhrase(code)) {
                if (const auto* phrase = hanzispell::findPhrase(code, bytes + i, end)) {
                    for (std::size_t k = 0; k < phrase->length; ++k) {
                        spelled.appendSyllable(phrase->syllables[k], mode);
                    }
                    i += 2 * phrase->length;
                    continue;
                }
            }
            spelled.appendSyllable(hanzispell::kSpellCodes[code], mode);
            i += 2;
            continue;
        }
        if (hanzispell::isAsciiLetterOrDigit(first)) {
            spelled.appendByte(first);
        }
        ++i;
    }
    spelled.copyTo(result);
}
