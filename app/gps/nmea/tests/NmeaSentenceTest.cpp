/*
 * Pins down the contract of the sentence-level NMEA helpers: recognising identifiers, checking
 * checksums, walking comma-separated fields and turning field text into numbers. The tests share
 * no state and may run in any order. Inputs that need a matching checksum come from Sentence(),
 * whose result ends in the two checksum digits, while truncated or malformed ones are written out
 * by hand. Table-driven cases print the input that failed.
 */
#include "gps/nmea/NmeaSentence.h"

#include "gps/nmea/testing/NmeaText.h"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ClassifySentence, ExactGpsTalkerIdentifiersOnly)
{
    // The match is case-sensitive, needs the leading '$' and covers all five letters. "$GPRMC" is
    // enough without any fields, while "$GPRM" is one letter short. Other talkers such as GN and
    // GL stay Unknown.
    const struct
    {
        const char* sentence;
        SentenceKind kind;
    } cases[] = {
        {"$GPGGA,123519,4807.038,N", SentenceKind::GGA},
        {"$GPGLL,4916.45,N", SentenceKind::GLL},
        {"$GPGSA,A,3", SentenceKind::GSA},
        {"$GPGSV,3,1,11", SentenceKind::GSV},
        {"$GPRMC,123519,A", SentenceKind::RMC},
        {"$GPVTG,054.7,T", SentenceKind::VTG},
        {"$GPRMC", SentenceKind::RMC},
        {"$GNRMC,123519,A", SentenceKind::Unknown},
        {"$GLGSV,3,1,11", SentenceKind::Unknown},
        {"$BDGSV,1,1,04", SentenceKind::Unknown},
        {"$gprmc,123519,A", SentenceKind::Unknown},
        {"$GPRM", SentenceKind::Unknown},
        {"GPRMC,123519", SentenceKind::Unknown},
        {"$GPZDA,201530.00", SentenceKind::Unknown},
        {"", SentenceKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifySentence(c.sentence), c.kind) << c.sentence;
}

TEST(ContainsKnownSentence, FindsAnIdentifierAnywhere)
{
    EXPECT_TRUE(ContainsKnownSentence("noise,,*12\r\n$GPGGA,123519,4807.038,N"));
    // The failed match at the first '$' must not swallow the second one, where the real identifier
    // starts.
    EXPECT_TRUE(ContainsKnownSentence("$GP$GPVTG"));
    EXPECT_FALSE(ContainsKnownSentence("$GNGGA,1\r\n$BDGSV,1\r\n$GLRMC,1"));
    // An identifier cut off by the end of the text does not count: "$GPGG" lacks its last letter.
    EXPECT_FALSE(ContainsKnownSentence("$GPXYZ,1\r\n$GPGG"));
    EXPECT_FALSE(ContainsKnownSentence(""));
}

TEST(ChecksumAccepted, RejectsOnlyAPresentWrongChecksum)
{
    const std::string good = Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394");
    std::string lower = good;
    lower[lower.size() - 2] = static_cast<char>(std::tolower(lower[lower.size() - 2]));
    lower[lower.size() - 1] = static_cast<char>(std::tolower(lower[lower.size() - 1]));
    std::string corrupted = good;
    // Index 10 is the '5' of 123519, so the time becomes 123919 while the checksum still belongs
    // to the old text.
    corrupted[10] = '9'; // one digit of the time changed on the line

    EXPECT_TRUE(ChecksumAccepted(good));
    EXPECT_TRUE(ChecksumAccepted(lower));
    // Without a '*' there is nothing to compare, so the sentence is accepted.
    EXPECT_TRUE(ChecksumAccepted("$GPRMC,123519,A,4807.038,N,01131.000,E"));
    EXPECT_FALSE(ChecksumAccepted(corrupted));
    // Once a '*' is present, exactly two hexadecimal digits must follow. No digit, one digit, a
    // 'G' or a third digit are each refused.
    EXPECT_FALSE(ChecksumAccepted("$GPGGA,1*"));
    EXPECT_FALSE(ChecksumAccepted("$GPGGA,1*4"));
    EXPECT_FALSE(ChecksumAccepted("$GPGGA,1*4G"));
    EXPECT_FALSE(ChecksumAccepted(good + "0"));
}

TEST(NmeaFields, ReadsFieldsUpToTheChecksum)
{
    // The empty field in the middle and the one after the trailing comma both count as fields, and
    // the '*' ends the last one. The identifier is not returned as a field.
    const std::string sentence = Sentence("GPGSV,1,1,,07,12,126,");
    NmeaFields fields(sentence);
    EXPECT_TRUE(fields.WellFormed());
    EXPECT_EQ(fields.Next(), "1");
    EXPECT_EQ(fields.Next(), "1");
    EXPECT_EQ(fields.Next(), "");
    EXPECT_EQ(fields.Next(), "07");
    EXPECT_EQ(fields.Next(), "12");
    EXPECT_EQ(fields.Next(), "126");
    EXPECT_EQ(fields.Next(), "");
    EXPECT_EQ(fields.Next(), "") << "fields past the last one read as empty";

    NmeaFields none("$GPRMC");
    EXPECT_TRUE(none.WellFormed());
    EXPECT_EQ(none.Next(), "");

    // The identifier must end after five letters, at a comma or the end of the text; a sixth
    // letter makes the sentence malformed.
    EXPECT_FALSE(NmeaFields("$GPRMCX,123519").WellFormed());
}

// Reading a field as a number must step over exactly that field, whatever
// follows its digits.
TEST(NmeaFields, ReadsIntegerFieldsInOnePass)
{
    const std::string sentence = Sentence("GPGSV,-7,,12x4,+3,abc,99");
    NmeaFields fields(sentence);
    EXPECT_EQ(fields.NextInteger(), -7);
    // An empty field gives nullopt, whereas a field with text but no leading number, such as "abc"
    // below, gives 0.
    EXPECT_EQ(fields.NextInteger(), std::nullopt);
    EXPECT_EQ(fields.NextInteger(), 12);
    // Next and NextInteger share one position: after "12x4" was read as 12, the rest "x4" is gone
    // and "+3" comes next.
    EXPECT_EQ(fields.Next(), "+3");
    EXPECT_EQ(fields.NextInteger(), 0);
    EXPECT_FALSE(fields.AtEnd());
    EXPECT_EQ(fields.NextInteger(), 99);
    EXPECT_TRUE(fields.AtEnd());
    EXPECT_EQ(fields.NextInteger(), std::nullopt) << "fields past the last one are empty";
}

TEST(IntegerValue, ReadsTheNumberAtTheStart)
{
    // Reading stops at the first character that cannot continue the number, and no digits means 0.
    // A leading blank is not skipped, unlike in strtoll. 2147483648 is one more than a 32-bit int
    // can hold.
    const struct
    {
        const char* text;
        long long value;
    } cases[] = {
        {"", 0},   {"-", 0},        {"x12", 0},   {"12", 12}, {"007", 7},
        {"+5", 5}, {"-12abc", -12}, {"12.5", 12}, {" 5", 0},  {"2147483648", 2147483648LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(DecimalValue, ReadsSignDigitsFractionAndExponent)
{
    // An exponent without digits is dropped, so "2e+" reads as 2. The words "nan" and "inf" read
    // as 0, and so does "1e400", which is too large for a double and must not become infinity.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},    {"-", 0.0},         {".", 0.0},      {"abc", 0.0},       {"nan", 0.0},
        {"inf", 0.0}, {"07.038", 7.038},  {"022.4", 22.4}, {"-0.25", -0.25},   {"+3.5", 3.5},
        {".5", 0.5},  {"5.", 5.0},        {"1e3", 1000.0}, {"1.5E-3", 0.0015}, {"2e", 2.0},
        {"2e+", 2.0}, {"31.000,E", 31.0}, {"1e400", 0.0},  {"0.000", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

// The fast path must round exactly as the C library does, or positions would
// differ in the last bit from a straightforward decoder.
TEST(DecimalValue, MatchesStrtodBitForBit)
{
    // The fixed seed makes a failure repeatable. Up to 24 digits on each side of the point go well
    // beyond the 17 significant digits that identify a double, so rounding is exercised too.
    std::mt19937 random(20090705);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int whole = length(random);
        for (int d = 0; d < whole; ++d)
            text += static_cast<char>('0' + digit(random));
        // The two remainders mix all shapes: i = 1 is a plain integer, 2 has a fraction, 5 an
        // exponent and 10 both.
        if (i % 2 == 0) {
            text += '.';
            const int fraction = length(random);
            for (int d = 0; d < fraction; ++d)
                text += static_cast<char>('0' + digit(random));
        }
        if (i % 5 == 0)
            text += "e" + std::to_string(exponent(random));
        ASSERT_EQ(DecimalValue(text), std::strtod(text.c_str(), nullptr)) << text;
    }
}

} // namespace
