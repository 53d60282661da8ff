#include "hanzispell/SpellBasedChineseCharacter.h"

#include "SpellTables.h"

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

// The syllable number of a two-byte code; 0xFF bytes lie outside the table.
unsigned syllableNumber(unsigned lead, unsigned trail)
{
    if (lead > kLastLead || trail > kLastTrail) {
        return 0;
    }
    return kSpellCodes[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)];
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
    hanzispell::SpelledText spelled;
    for (std::size_t i = 0; i < length;) {
        const unsigned first = bytes[i];
        const unsigned second = bytes[i + 1];
        if (first >= hanzispell::kFirstLead && second >= hanzispell::kFirstTrail) {
            spelled.appendSyllable(hanzispell::syllableNumber(first, second), mode);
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
