/*
 * Turns a UTF-8 name into an upper-case search key: iconv re-encodes it as GBK, the speller works
 * on those bytes, and its output is filtered down to letters and digits.
 */
#include "PinyinInitials.h"

#include "hanzispell/SpellBasedChineseCharacter.h"

#include <cctype>
#include <cerrno>
#include <iconv.h>

namespace osmimport {
namespace {

// A stray continuation byte (0x80 to 0xBF) counts as 1, so a skip by this length moves forward
// even in broken text.
std::size_t Utf8Length(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

} // namespace

std::string Utf8ToGbk(const std::string& utf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure so.
    if (cd == iconv_t(-1))
        return {};
    std::string out;
    std::string in = utf8;
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char buffer[256];
    // A full buffer ends a pass with E2BIG; src and srcLeft then already stand at the unread rest,
    // so the next pass goes on from there.
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof buffer - dstLeft);
        if (done == std::size_t(-1) && errno != E2BIG) {
            // A character GBK lacks, or a broken sequence: skip it and go on.
            const std::size_t skip =
                std::min(srcLeft, Utf8Length(static_cast<unsigned char>(*src)));
            // The minimum above keeps a character cut off at the end of the text from taking
            // srcLeft below zero.
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

std::string PinyinInitialsOf(const std::string& utf8)
{
    static const CKD_SpellBasedChineseCharacter speller;
    std::string spelled;
    speller.ParseSpellBasedChineseCharacter(Utf8ToGbk(utf8), spelled, 0);
    std::string initials;
    for (char c : spelled)
        if (std::isalnum(static_cast<unsigned char>(c)))
            initials += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return initials;
}

} // namespace osmimport
