/*
 * Converts text through iconv and cuts or reads GBK bytes without breaking characters. ToGbk and
 * FromGbk both run through Convert and differ in the source encoding and in how many bytes are
 * skipped at a bad spot. FromGbkField finds the end of the text and then uses FromGbk.
 */
#include "common/Gbk.h"

#include <QList>
#include <cerrno>
#include <iconv.h>

namespace {

// GBK as code page 936 defines it; "CP936" adds the euro sign at 0x80.
constexpr const char* kGbkName = "CP936";

QByteArray Convert(const char* to, const char* from, const QByteArray& input, char replacement,
                   int replacementWidth)
{
    iconv_t cd = iconv_open(to, from);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure so.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray output;
    output.reserve(input.size() * 2 + 4);
    char buffer[256];
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    // Each pass fills at most one buffer. E2BIG only means the buffer was full; iconv has moved
    // `in` on, so the next pass continues from there.
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<int>(out - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            // Unconvertible or broken input: replace one source unit and go on.
            output.append(replacement);
            // Limited to what is left, so a broken unit at the end cannot make `inLeft` wrap below
            // zero.
            const size_t skip = std::min<size_t>(static_cast<size_t>(replacementWidth), inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return output;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    // Work in UTF-32 so an unconvertible character is skipped whole.
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray utf32(reinterpret_cast<const char*>(ucs4.constData()),
                     static_cast<int>(ucs4.size() * 4));
    return Convert(kGbkName, "UTF-32LE", utf32, '?', 4);
}

QString FromGbk(const QByteArray& gbk)
{
    return QString::fromUtf8(Convert("UTF-8", kGbkName, gbk, '?', 1));
}

QByteArray CutGbk(const QByteArray& gbk, int maxBytes)
{
    if (gbk.size() <= maxBytes)
        return gbk;
    int end = 0;
    while (end < gbk.size()) {
        // Lead bytes start at 0x81; 0x80 is a character of its own. A lead byte with nothing after
        // it counts as one byte.
        const bool twoByte = static_cast<unsigned char>(gbk[end]) >= 0x81 && end + 1 < gbk.size();
        const int width = twoByte ? 2 : 1;
        // For "a北京" (5 bytes) and a limit of 4, `end` goes 1, 3 and stops, since 3 + 2 is over 4.
        if (end + width > maxBytes)
            break;
        end += width;
    }
    return gbk.left(end);
}

QString FromGbkField(const char* field, int size)
{
    int length = 0;
    // The size is tested before the byte is read, so a full field without a zero is not read past
    // its end.
    while (length < size && field[length] != '\0')
        ++length;
    return FromGbk(QByteArray(field, length));
}
