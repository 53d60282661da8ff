#pragma once

#include "gps/nmea/GPSFix.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The kind of an NMEA sentence, decided by its first six characters. Only the
// GPS talker ("$GP") is recognised; other talkers are kind Unknown.
enum class SentenceKind : int
{
    Unknown = 0,
    GGA = 1,
    GLL = 2,
    GSA = 3,
    GSV = 4,
    RMC = 5,
    VTG = 6,
};

// Exact, case-sensitive comparison of the first six characters.
SentenceKind ClassifySentence(std::string_view sentence);

// The talkers of the satellite systems a modern receiver speaks: GPS (GP),
// several systems combined (GN), BeiDou (BD, GB), GLONASS (GL), Galileo (GA).
bool IsSatelliteSystemTalker(NmeaTalker talker);

// The kind of a sentence of any of those talkers, and its talker.
struct SentenceType
{
    SentenceKind kind = SentenceKind::Unknown;
    NmeaTalker talker{};
};
SentenceType ClassifyAnyTalker(std::string_view sentence);

// True when one of the six recognised identifiers occurs anywhere in `text`;
// with `anyTalker`, of any satellite system talker.
bool ContainsKnownSentence(std::string_view text, bool anyTalker = false);

// False only when the sentence carries a "*" checksum that is not two hex digits
// equal to the XOR of the characters between "$" and "*". A sentence without a
// "*" has nothing to check and passes.
bool ChecksumAccepted(std::string_view sentence);

// Reads the comma-separated fields after the identifier, left to right. The
// last field ends at the "*" of the checksum or at the end of the sentence; a
// field past the last one reads as empty.
class NmeaFields
{
public:
    // `sentence` starts with its six-character identifier.
    explicit NmeaFields(std::string_view sentence);

    // False when the identifier is not followed by a comma, a "*" or the end.
    bool WellFormed() const { return wellFormed_; }
    // True once the last field was read.
    bool AtEnd() const { return exhausted_; }
    std::string_view Next();
    // The next field as IntegerValue reads it, in the same pass over its
    // characters; nullopt when the field is empty.
    std::optional<long long> NextInteger();

private:
    std::string_view rest_;
    bool exhausted_ = false;
    bool wellFormed_ = true;
};

// Inline: the decoders call it for every field.
inline std::string_view NmeaFields::Next()
{
    if (exhausted_)
        return {};
    std::size_t comma = 0;
    while (comma < rest_.size() && rest_[comma] != ',')
        ++comma;
    const std::string_view field = rest_.substr(0, comma);
    if (comma == rest_.size())
        exhausted_ = true;
    else
        rest_.remove_prefix(comma + 1);
    return field;
}

namespace nmea_detail {

// The value of a digit; above 9 for any other character.
inline unsigned DigitValue(char c)
{
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// The number of a plain "digits[.digits]" text of at most 15 digits, exactly
// as the general reader gives it; false for every other text.
inline bool PlainDecimalValue(std::string_view text, double& value)
{
    // Powers of ten up to 1e15 are exact, and so is a mantissa below 1e15.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t kMaxDigits = 15;
    const std::size_t size = text.size();
    std::uint64_t mantissa = 0;
    std::size_t i = 0;
    unsigned digit = 0;
    for (; i < size && (digit = DigitValue(text[i])) <= 9; ++i)
        mantissa = mantissa * 10 + digit;
    const std::size_t wholeDigits = i;
    if (wholeDigits == 0)
        return false;
    std::size_t fractionDigits = 0;
    if (i < size && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        for (; i < size && (digit = DigitValue(text[i])) <= 9; ++i)
            mantissa = mantissa * 10 + digit;
        fractionDigits = i - fractionStart;
    }
    if (wholeDigits + fractionDigits > kMaxDigits || (i < size && (text[i] | 0x20) == 'e'))
        return false;
    value = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    return true;
}

// The number at `at` (an optional sign, then digits, wrapping beyond the range
// of the result), leaving `at` after its last digit.
inline long long ReadInteger(const char*& at, const char* end)
{
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // Unsigned arithmetic wraps without undefined behaviour; the low bits are
    // what the record fields keep.
    std::uint64_t value = 0;
    for (unsigned digit = 0; at != end && (digit = DigitValue(*at)) <= 9; ++at)
        value = value * 10 + digit;
    if (negative)
        value = std::uint64_t{0} - value;
    return static_cast<long long>(value);
}

// DecimalValue for every form.
double GeneralDecimalValue(std::string_view text);

} // namespace nmea_detail

// The decimal number at the start of `text`: an optional sign, then digits; 0
// when there is none. Digits beyond the range of the result wrap.
inline long long IntegerValue(std::string_view text)
{
    const char* at = text.data();
    return nmea_detail::ReadInteger(at, at + text.size());
}

inline std::optional<long long> NmeaFields::NextInteger()
{
    if (exhausted_)
        return std::nullopt;
    const char* const begin = rest_.data();
    const char* const end = begin + rest_.size();
    const char* at = begin;
    const long long value = nmea_detail::ReadInteger(at, end);
    while (at != end && *at != ',')
        ++at;
    const bool empty = at == begin;
    if (at == end)
        exhausted_ = true;
    else
        rest_.remove_prefix(static_cast<std::size_t>(at - begin) + 1);
    if (empty)
        return std::nullopt;
    return value;
}

// The floating-point number at the start of `text`: an optional sign, digits
// with an optional fraction and an optional exponent; 0 when there is none or
// when it lies beyond the range of a double. Inline: the plain form the
// receivers send is read on the spot.
inline double DecimalValue(std::string_view text)
{
    double value = 0.0;
    return nmea_detail::PlainDecimalValue(text, value) ? value
                                                       : nmea_detail::GeneralDecimalValue(text);
}
