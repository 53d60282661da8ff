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

// Whether a pair of bytes that forms a character lies in the code table: 0xFF bytes do not.
bool inTable(unsigned lead, unsigned trail)
{
    return lead <= kLastLead && trail <= kLastTrail;
}

unsigned codeIndex(unsigned lead, unsigned trail)
{
    return (lead - kFirstLead) * static_cast<unsigned>(kTrailCount) + (trail - kFirstTrail);
}

// The code table index of the character at bytes[0], bytes[1], or -1 if they form none that
// the table holds. bytes[1] is read only after bytes[0], which may be the terminating NUL,
// turned out to be a lead byte.
long characterAt(const unsigned char* bytes)
{
    const unsigned lead = bytes[0];
    if (lead < kFirstLead) {
        return -1;
    }
    const unsigned trail = bytes[1];
    if (trail < kFirstTrail || !inTable(lead, trail)) {
        return -1;
    }
    return static_cast<long>(codeIndex(lead, trail));
}

bool hasBit(const std::uint64_t* bits, unsigned index)
{
    return (bits[index / 64] >> (index % 64)) & 1U;
}

// The longest phrase that the text at bytes (end marks its end) begins with, if any; code is
// the index of its first character and second that of the next one.
const SpellPhrase* searchPhrase(unsigned code, unsigned second, const unsigned char* bytes,
                                const unsigned char* end)
{
    const SpellPhrase* const last = kSpellPhrases + kSpellPhraseCount;
    const SpellPhrase* phrase = std::lower_bound(
        kSpellPhrases, last, code, [](const SpellPhrase& p, unsigned c) { return p.codes[0] < c; });
    for (; phrase != last && phrase->codes[0] == code; ++phrase) {
        const std::size_t length = phrase->length;
        if (phrase->codes[1] != second || static_cast<std::size_t>(end - bytes) < 2 * length) {
            continue;
        }
        std::size_t matched = 2;
        while (matched < length && characterAt(bytes + 2 * matched) == phrase->codes[matched]) {
            ++matched;
        }
        if (matched == length) {
            return phrase;
        }
    }
    return nullptr;
}

// The phrase that the text at bytes begins with, if any, after two quick filters.
const SpellPhrase* findPhrase(unsigned code, const unsigned char* bytes, const unsigned char* end)
{
    if (!hasBit(kPhraseFirsts, code)) {
        return nullptr;
    }
    const long second = characterAt(bytes + 2);
    if (second < 0 || !hasBit(kPhrasePairs, phrasePairHash(code, static_cast<unsigned>(second)))) {
        return nullptr;
    }
    return searchPhrase(code, static_cast<unsigned>(second), bytes, end);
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

// NOLINTNEXTLINE(performance-unnecessary-value-param): the published signature takes a copy.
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
            if (!hanzispell::inTable(first, second)) {
                i += 2;
                continue;
            }
            const unsigned code = hanzispell::codeIndex(first, second);
            if (const auto* phrase = hanzispell::findPhrase(code, bytes + i, end)) {
                for (std::size_t k = 0; k < phrase->length; ++k) {
                    spelled.appendSyllable(phrase->syllables[k], mode);
                }
                i += 2 * phrase->length;
                continue;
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
