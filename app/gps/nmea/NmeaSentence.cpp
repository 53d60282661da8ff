/*
 * Recognises sentences, verifies their checksum, and splits and converts their fields.
 * Classification looks only at the first six characters, so a known kind says nothing about the
 * rest; callers check the checksum and WellFormed before they trust the fields. The functions work
 * on views of the caller's text without copying it, so that text must outlive an NmeaFields.
 * Numbers that the inline reader in the header declines end up in the general decimal reader here.
 */
#include "gps/nmea/NmeaSentence.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// Kind of the three letters after "$GP".
SentenceKind KindOfFormatter(char a, char b, char c)
{
    if (a == 'G') {
        if (b == 'G' && c == 'A')
            return SentenceKind::GGA;
        if (b == 'L' && c == 'L')
            return SentenceKind::GLL;
        if (b == 'S' && c == 'A')
            return SentenceKind::GSA;
        if (b == 'S' && c == 'V')
            return SentenceKind::GSV;
    } else if (a == 'R' && b == 'M' && c == 'C') {
        return SentenceKind::RMC;
    } else if (a == 'V' && b == 'T' && c == 'G') {
        return SentenceKind::VTG;
    }
    return SentenceKind::Unknown;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exact powers of ten: a mantissa below 2^53 scaled by one of these is rounded
// once, so the result equals the correctly rounded decimal value.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr std::uint64_t kMaxExactMantissa = std::uint64_t{1} << 53;
// Nineteen digits stay below 10^19, which fits in 64 bits, so a mantissa of that length cannot
// have wrapped.
constexpr int kMaxMantissaDigits = 19;

} // namespace

SentenceKind ClassifySentence(std::string_view sentence)
{
    // The size is tested first, as the indexes up to 5 rely on it.
    if (sentence.size() < 6 || sentence[0] != '$' || sentence[1] != 'G' || sentence[2] != 'P')
        return SentenceKind::Unknown;
    return KindOfFormatter(sentence[3], sentence[4], sentence[5]);
}

bool IsSatelliteSystemTalker(NmeaTalker talker)
{
    static constexpr NmeaTalker kTalkers[] = {{'G', 'P'}, {'G', 'N'}, {'B', 'D'},
                                              {'G', 'B'}, {'G', 'L'}, {'G', 'A'}};
    for (const NmeaTalker& known : kTalkers) {
        if (talker == known)
            return true;
    }
    return false;
}

SentenceType ClassifyAnyTalker(std::string_view sentence)
{
    if (sentence.size() < 6 || sentence[0] != '$')
        return {};
    const NmeaTalker talker{sentence[1], sentence[2]};
    if (!IsSatelliteSystemTalker(talker))
        return {};
    return {KindOfFormatter(sentence[3], sentence[4], sentence[5]), talker};
}

bool ContainsKnownSentence(std::string_view text, bool anyTalker)
{
    // Every "$" is tried, since noise or an unknown sentence may stand before a known one. An
    // identifier cut off by the end of the text does not count.
    for (std::size_t at = text.find('$'); at != std::string_view::npos;
         at = text.find('$', at + 1)) {
        const std::string_view sentence = text.substr(at);
        const SentenceKind kind =
            anyTalker ? ClassifyAnyTalker(sentence).kind : ClassifySentence(sentence);
        if (kind != SentenceKind::Unknown)
            return true;
    }
    return false;
}

bool ChecksumAccepted(std::string_view sentence)
{
    const std::size_t first = !sentence.empty() && sentence.front() == '$' ? 1 : 0;
    const std::size_t star = sentence.find('*', first);
    if (star == std::string_view::npos)
        return true;
    // The two hex digits must end the sentence; even a trailing CR makes it fail.
    if (sentence.size() != star + 3)
        return false;
    // XOR eight bytes at a time, then fold the word down to one byte.
    const char* text = sentence.data();
    std::uint64_t word = 0;
    std::size_t i = first;
    // XOR works on each byte separately, so the byte order of the machine does not matter, and
    // memcpy allows any alignment. Of 21 characters, 16 go through here and 5 through the loop
    // below.
    for (; i + 8 <= star; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, text + i, sizeof eight);
        word ^= eight;
    }
    word ^= word >> 32;
    word ^= word >> 16;
    word ^= word >> 8;
    unsigned sum = static_cast<unsigned>(word & 0xFFu);
    for (; i < star; ++i)
        sum ^= static_cast<unsigned char>(text[i]);
    const int high = HexDigit(sentence[star + 1]);
    const int low = HexDigit(sentence[star + 2]);
    // Both digits are tested before use, because HexDigit returns -1 for other characters. "47"
    // gives 4 * 16 + 7 = 71.
    return high >= 0 && low >= 0 && sum == static_cast<unsigned>(high * 16 + low);
}

NmeaFields::NmeaFields(std::string_view sentence)
{
    constexpr std::size_t kIdentifierLength = 6;
    // An identifier alone is well formed but has no fields, so each read gives an empty one.
    if (sentence.size() <= kIdentifierLength || sentence[kIdentifierLength] == '*') {
        exhausted_ = true;
        return;
    }
    if (sentence[kIdentifierLength] != ',') {
        exhausted_ = true;
        wellFormed_ = false;
        return;
    }
    rest_ = sentence.substr(kIdentifierLength + 1);
    // Without a "*", find returns npos and substr keeps everything.
    rest_ = rest_.substr(0, rest_.find('*'));
}

double nmea_detail::GeneralDecimalValue(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars refuses a leading "+", so the library is given the text after the sign, and the
    // sign is applied at the end.
    const std::size_t numberStart = i;

    // All digits, leading zeros included, form the mantissa; more than 19 of
    // them leave the exact path to the library below.
    std::uint64_t mantissa = 0;
    int digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    int exponent = 0;
    // Each fraction digit lowers the exponent by one: "12.50" becomes 1250 with exponent -2.
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits, --exponent)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (digits == 0)
        return 0.0;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index leaves i before the "e" when no digit follows, so "5e+" reads as 5.
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            int written = 0;
            for (; j < text.size() && IsDigit(text[j]); ++j) {
                // The cap keeps written below 1000000, so a long exponent cannot overflow the int
                // and is still far outside the exact range.
                if (written < 100000)
                    written = written * 10 + (text[j] - '0');
            }
            exponent += exponentNegative ? -written : written;
            i = j;
        }
    }

    double value = 0.0;
    // "12.5e3" has mantissa 125 and exponent 3 - 1 = 2, giving 12500. Negative exponents divide,
    // because 0.1 and its powers are not exact in binary.
    if (digits <= kMaxMantissaDigits && mantissa <= kMaxExactMantissa &&
        exponent >= -kMaxExactPower && exponent <= kMaxExactPower) {
        value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / kExactPowersOfTen[-exponent]
                             : value * kExactPowersOfTen[exponent];
    } else {
        const char* first = text.data() + numberStart;
        const std::from_chars_result parsed =
            std::from_chars(first, text.data() + i, value, std::chars_format::general);
        // A number outside the range of a double, too large or too small, reads as 0.
        if (parsed.ec != std::errc{})
            value = 0.0;
    }
    return negative ? -value : value;
}
