/*
 * Feeds hand-written receiver text to NmeaDecoder and checks the fixes and satellites it queues
 * and the notifications it sends. Most tests build sentences with Sentence or Line, push them
 * through RunFixPass or RunSatellitePass on a fresh Decoder, then take the results and compare.
 * The decoder keeps unfinished sentences, the last GGA values and incomplete GSV groups from one
 * pass to the next, so many tests cut the text or run several passes on one object. Taking results
 * empties the queue, which is why a second take sees only what came after the first.
 */
#include "gps/nmea/NmeaDecoder.h"

#include "gps/nmea/testing/NmeaText.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Update = NmeaDecoder::Update;

// A decoder whose notifications are recorded.
struct Decoder
{
    // Declared before `decoder` because members are built in this order and destroyed in reverse:
    // the callback appends here, so the vector has to outlive the decoder.
    std::vector<Update> messages;
    NmeaDecoder decoder{[this](Update update) { messages.push_back(update); }};

    // Takes the queued fixes out of the decoder, so a second call without a pass in between
    // returns an empty list.
    std::vector<GPSFix> Fixes()
    {
        std::vector<GPSFix> fixes;
        decoder.TakeFixes(fixes);
        return fixes;
    }
    // Drops the result of TakeSatellites, so "no new group" and "a group with no satellites" both
    // come back empty. Tests that need to tell them apart call TakeSatellites directly.
    std::vector<GPSSatellite> Satellites()
    {
        std::vector<GPSSatellite> satellites;
        decoder.TakeSatellites(satellites);
        return satellites;
    }
    int Count(Update update) const
    {
        return static_cast<int>(std::count(messages.begin(), messages.end(), update));
    }
};

// Expected values in the decoder's output units: date and time eight hours ahead of the sentence's
// UTC, signed decimal degrees (south and west negative), speed in km/h and course in degrees.
struct ExpectedFix
{
    int year, month, day, hour, minute, second;
    double latitude, longitude, speed, course;
};

// The body only: Sentence adds the "$" and the checksum, and Line the line end as well. Some cases
// add "$" themselves to send it without a checksum or with a wrong one.
const std::string kMunichRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
const ExpectedFix kMunichFix{1994, 3, 23, 20, 35, 19, 48.1173, 11.516666666666667, 41.4848, 84.4};

// Replaces only the date and hour, so it suits sentences that keep minute 35, second 19 and the
// position, speed and course of kMunichRmc.
ExpectedFix Munich(int year, int month, int day, int hour)
{
    ExpectedFix fix = kMunichFix;
    fix.year = year;
    fix.month = month;
    fix.day = day;
    fix.hour = hour;
    return fix;
}

// The calendar cases turn on the eight-hour shift: from 16:00 UTC the date moves on a day. For
// example 20:35 on 28 February 2008 becomes 04:35 on the 29th, while the same time in 2009 becomes
// 1 March. Two-digit years up to 40 belong to 2000 and later, and 41 is 1941.
TEST(FixPass, DecodesRmcSentences)
{
    const struct
    {
        const char* name;
        std::string text; // one line, sent as it stands followed by CR LF
        // Without a value the sentence has to be dropped silently, with neither a fix nor a
        // notification.
        std::optional<ExpectedFix> fix;
    } cases[] = {
        {"worked example", Sentence(kMunichRmc), kMunichFix},
        {"south and west",
         Sentence("GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W"),
         ExpectedFix{1994, 3, 23, 20, 35, 19, -48.1173, -11.516666666666667, 41.4848, 84.4}},
        {"fractional seconds dropped",
         Sentence("GPRMC,123519.750,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"), kMunichFix},
        {"status V dropped",
         Sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         {}},
        {"empty status kept",
         Sentence("GPRMC,123519,,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), kMunichFix},
        {"five-character time dropped",
         Sentence("GPRMC,12351,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         {}},
        {"empty speed and course are 0",
         Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,003.1,W"),
         ExpectedFix{1994, 3, 23, 20, 35, 19, 48.1173, 11.516666666666667, 0.0, 0.0}},
        {"short latitude dropped",
         Sentence("GPRMC,123519,A,4,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         {}},
        {"empty longitude dropped",
         Sentence("GPRMC,123519,A,4807.038,N,,E,022.4,084.4,230394,003.1,W"),
         {}},
        {"missing date dropped", Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4"), {}},
        {"year 40 is 2040",
         Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230340,003.1,W"),
         Munich(2040, 3, 23, 20)},
        {"year 41 is 1941",
         Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230341,003.1,W"),
         Munich(1941, 3, 23, 20)},
        {"year 09 is 2009",
         Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230309,003.1,W"),
         Munich(2009, 3, 23, 20)},
        {"16:35 UTC is 00:35 the next day",
         Sentence("GPRMC,163519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         Munich(1994, 3, 24, 0)},
        {"15:59 UTC stays on its day",
         Sentence("GPRMC,155919,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         ExpectedFix{1994, 3, 23, 23, 59, 19, 48.1173, 11.516666666666667, 41.4848, 84.4}},
        {"new year", Sentence("GPRMC,163519,A,4807.038,N,01131.000,E,022.4,084.4,311209,003.1,W"),
         Munich(2010, 1, 1, 0)},
        {"end of April",
         Sentence("GPRMC,203519,A,4807.038,N,01131.000,E,022.4,084.4,300409,003.1,W"),
         Munich(2009, 5, 1, 4)},
        {"28 February of a leap year",
         Sentence("GPRMC,203519,A,4807.038,N,01131.000,E,022.4,084.4,280208,003.1,W"),
         Munich(2008, 2, 29, 4)},
        {"29 February",
         Sentence("GPRMC,203519,A,4807.038,N,01131.000,E,022.4,084.4,290208,003.1,W"),
         Munich(2008, 3, 1, 4)},
        {"28 February of a common year",
         Sentence("GPRMC,203519,A,4807.038,N,01131.000,E,022.4,084.4,280209,003.1,W"),
         Munich(2009, 3, 1, 4)},
        {"no checksum accepted", "$" + kMunichRmc, kMunichFix},
        {"wrong checksum dropped", "$" + kMunichRmc + "*00", {}},
        {"corrupted position dropped",
         Sentence(kMunichRmc).replace(Sentence(kMunichRmc).find("4807"), 4, "4817"),
         {}},
        {"other talker ignored",
         Sentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new decoder for each case, so that no text or GGA value from an earlier case can
        // affect this one.
        Decoder d;
        d.decoder.RunFixPass(c.text + "\r\n");
        const std::vector<GPSFix> fixes = d.Fixes();
        if (!c.fix) {
            EXPECT_TRUE(fixes.empty());
            EXPECT_TRUE(d.messages.empty());
            continue;
        }
        ASSERT_EQ(fixes.size(), 1u);
        EXPECT_EQ(d.messages, std::vector<Update>{Update::Fix});
        const GPSFix& fix = fixes.front();
        const ExpectedFix& want = *c.fix;
        EXPECT_EQ(fix.year, want.year);
        EXPECT_EQ(fix.month, want.month);
        EXPECT_EQ(fix.day, want.day);
        EXPECT_EQ(fix.hour, want.hour);
        EXPECT_EQ(fix.minute, want.minute);
        EXPECT_EQ(fix.second, want.second);
        // Converting minutes to degrees and knots to km/h rounds in floating point, so these get a
        // small tolerance; the course is passed through unconverted and compared more strictly.
        EXPECT_NEAR(fix.latitude, want.latitude, 1e-12);
        EXPECT_NEAR(fix.longitude, want.longitude, 1e-12);
        EXPECT_NEAR(fix.speed, want.speed, 1e-12);
        EXPECT_DOUBLE_EQ(fix.course, want.course);
        // No GGA has reached this decoder, and RMC has no altitude field, so the altitude stays 0.
        EXPECT_EQ(fix.altitude, 0);
    }
}

TEST(FixPass, NotifiesOncePerFixAfterItIsListed)
{
    // The callback takes the fixes itself. A count of 1 at each call shows that the fix is queued
    // before the notification and that taking from inside the callback works. The GGA between the
    // two RMC sentences adds no entry.
    std::vector<std::size_t> listedAtNotification;
    NmeaDecoder* self = nullptr;
    NmeaDecoder decoder([&](Update) {
        std::vector<GPSFix> fixes;
        self->TakeFixes(fixes);
        listedAtNotification.push_back(fixes.size());
    });
    // Has to be set before the first pass, because the callback dereferences `self`, which is
    // captured by reference and still null while the decoder is built.
    self = &decoder;
    decoder.RunFixPass(Line(kMunichRmc) + Line("GPGGA,123519,4807.038,N,01131.000,E,1,08") +
                       Line(kMunichRmc));
    EXPECT_EQ(listedAtNotification, (std::vector<std::size_t>{1, 1}));
}

// Every way of cutting a stream into two reads yields each sentence once.
TEST(FixPass, SentencesSurviveEveryChunkBoundary)
{
    // The GSV in the middle must be passed over by the fix pass wherever the cut falls, so exactly
    // two fixes are expected, told apart by their seconds 19 and 20.
    const std::string stream = Line(kMunichRmc) + Line("GPGSV,1,1,01,07,12,126,33") +
                               Line("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,,");
    // Runs from 0 to the full size inclusive, so the two outermost cuts also test an empty first
    // read and an empty second read.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Decoder d;
        d.decoder.RunFixPass(stream.substr(0, cut));
        d.decoder.RunFixPass(stream.substr(cut));
        const std::vector<GPSFix> fixes = d.Fixes();
        ASSERT_EQ(fixes.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(fixes[0].second, 19);
        EXPECT_EQ(fixes[1].second, 20);
    }

    Decoder byteByByte;
    for (const char c : stream)
        byteByByte.decoder.RunFixPass(std::string(1, c));
    EXPECT_EQ(byteByByte.Fixes().size(), 2u);
}

TEST(FixPass, ChunkEndingInsideASentenceWaitsForTheRest)
{
    Decoder d;
    const std::string second = Line("GPRMC,123520,A,4807.038,N,01131.000,E,,,230394,,");
    // The first 20 characters are "$GPRMC,123520,A,4807", so the read stops inside the latitude.
    d.decoder.RunFixPass(Line(kMunichRmc) + second.substr(0, 20));
    EXPECT_EQ(d.Fixes().size(), 1u) << "the complete sentence before the cut is decoded at once";
    // An empty read must neither finish the waiting sentence nor throw it away; the last read
    // below still completes it.
    d.decoder.RunFixPass("");
    EXPECT_TRUE(d.Fixes().empty());
    d.decoder.RunFixPass(second.substr(20));
    EXPECT_EQ(d.Fixes().size(), 1u);
}

TEST(FixPass, AcceptsAnyLineEnd)
{
    Decoder d;
    // LF, CR and a mixed run each end a sentence. The surplus CR LF at the end only makes empty
    // lines, which add no fix.
    d.decoder.RunFixPass(Sentence(kMunichRmc) + "\n" + Sentence(kMunichRmc) + "\r" +
                         Sentence(kMunichRmc) + "\n\r\n");
    EXPECT_EQ(d.Fixes().size(), 3u);
}

// Streams as real receivers send them, fed in reads of several sizes: the
// result must not depend on where a read stops.
TEST(FixPass, StreamCases)
{
    const std::string rmc = Line(kMunichRmc);
    // The explicit length is needed because the frame contains zero bytes, at which construction
    // from a plain C string would stop. It also holds a CR LF, so a line end inside binary data is
    // covered.
    const std::string binaryFrame("\xB5\x62\x01\x07\x5C\x00\r\n\x24\xFF\x00\x0A\x8E", 14);
    std::string withZeros = rmc;
    // The later position is filled first: inserting at 7 before 40 would shift the text and move
    // the second insertion point. Position 7 is just after "$GPRMC,".
    withZeros.insert(40, 1, '\0');
    withZeros.insert(7, 2, '\0');
    const struct
    {
        const char* name;
        std::string stream;
        std::size_t fixes;
    } cases[] = {
        {"noise before the $", "x" + rmc + "\x13garbage" + rmc, 2},
        {"binary frame before a sentence", binaryFrame + rmc + binaryFrame + rmc, 2},
        {"head of a sentence cut by a new $", rmc.substr(0, 30) + rmc + rmc.substr(0, 50) + rmc, 2},
        {"zero bytes are skipped", withZeros + std::string(3, '\0') + rmc, 2},
        {"cut off without checksum",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,23\r\n" + rmc, 1},
        {"cut off inside the date, line noise after",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,2303\x81\r\n", 0},
        {"31 April", Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,310494,,"), 0},
        {"29 February of a common year",
         Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,290294,,"), 0},
        {"month 0", Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230094,,"), 0},
        {"month 13", Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,231394,,"), 0},
        {"day 0", Line("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,000394,,"), 0},
        {"hour 24", Line("GPRMC,243519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"), 0},
        {"minute 60", Line("GPRMC,126019,A,4807.038,N,01131.000,E,022.4,084.4,230394,,"), 0},
        {"letters in the time", Line("GPRMC,12a519,A,4807.038,N,01131.000,E,,,230394,,"), 0},
        {"latitude minutes 60", Line("GPRMC,123519,A,4860.038,N,01131.000,E,,,230394,,"), 0},
        {"longitude minutes 61", Line("GPRMC,123519,A,4807.038,N,01161.000,E,,,230394,,"), 0},
    };
    for (const auto& c : cases) {
        // The last size delivers the whole stream in one read. Since no stream is empty, the step
        // is never 0 and the loop below advances; substr shortens the final piece.
        for (const std::size_t readSize : {std::size_t{1}, std::size_t{7}, c.stream.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(readSize));
            Decoder d;
            for (std::size_t at = 0; at < c.stream.size(); at += readSize)
                d.decoder.RunFixPass(std::string_view(c.stream).substr(at, readSize));
            EXPECT_EQ(d.Fixes().size(), c.fixes);
        }
    }
}

TEST(FixPass, EveryFixSurvivesRandomBytesBetweenSentences)
{
    std::string stream;
    // A fixed seed gives the same noise on every run, so a failure can be repeated. The generator
    // relies on unsigned arithmetic wrapping, which is well defined.
    unsigned state = 2024;
    for (int second = 0; second < 40; ++second) {
        char body[96];
        std::snprintf(body, sizeof body,
                      "GPRMC,1235%02d,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", second);
        stream += Line(body);
        // The noise follows each sentence with no separator before the next "$", so the decoder
        // has to find a sentence start in the middle of a junk line. The noise may itself contain
        // "$", zero bytes and line ends.
        for (int i = 0; i < 300; ++i) {
            state = state * 1103515245u + 12345u;
            // Uses the upper bits, because the low bits of such a generator repeat after very
            // short periods.
            stream += static_cast<char>(state >> 16);
        }
    }
    Decoder d;
    // A sentence with its noise is 364 bytes long, so reads of 512 stop at shifting places, inside
    // sentences as well as inside noise.
    for (std::size_t at = 0; at < stream.size(); at += 512)
        d.decoder.RunFixPass(std::string_view(stream).substr(at, 512));
    const std::vector<GPSFix> fixes = d.Fixes();
    ASSERT_EQ(fixes.size(), 40u);
    EXPECT_EQ(fixes.back().second, 39);
}

TEST(FixPass, GgaGivesAltitudeAndQualityToTheFixesAfterIt)
{
    Decoder d;
    d.decoder.RunFixPass(Line(kMunichRmc) +
                         Line("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,") +
                         Line("GPRMC,123520.200,A,4807.038,N,01131.000,E,,,230394,,"));
    std::vector<GPSFix> fixes = d.Fixes();
    ASSERT_EQ(fixes.size(), 2u);
    // The first RMC was decoded before the GGA arrived. Values from a GGA apply to later fixes and
    // are not written back to those already queued.
    EXPECT_EQ(fixes[0].quality, GPSFix::kNoQuality);
    EXPECT_EQ(fixes[0].altitude, 0);
    // The altitude is held in whole metres: 545.4 becomes 545.
    EXPECT_EQ(fixes[1].altitude, 545);
    EXPECT_EQ(fixes[1].quality, 2);
    EXPECT_EQ(fixes[1].satellitesUsed, 8);
    EXPECT_DOUBLE_EQ(fixes[1].hdop, 0.9);
    // The fraction of ".200" is reported apart from `second`, as 200 milliseconds.
    EXPECT_EQ(fixes[1].millisecond, 200);

    // A GGA cut off before the unit of its altitude changes nothing; one
    // without a fix says so.
    d.decoder.RunFixPass("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,5\r\n" +
                         Line("GPRMC,123521,A,4807.038,N,01131.000,E,,,230394,,") +
                         Line("GPGGA,123521,,,,,0,00,99.9,,,,,,") +
                         Line("GPRMC,123522,A,4807.038,N,01131.000,E,,,230394,,"));
    fixes = d.Fixes();
    ASSERT_EQ(fixes.size(), 2u);
    // The values of the GGA in the previous pass are still in force, though its fixes have been
    // taken. The cut sentence has no checksum to expose it, and reading its altitude would have
    // given 5.
    EXPECT_EQ(fixes[0].altitude, 545);
    EXPECT_EQ(fixes[1].quality, 0);
    // A GGA reporting quality 0 replaces the earlier values, so the old 545 m does not cling to
    // fixes made after the position was lost.
    EXPECT_EQ(fixes[1].altitude, 0);
}

TEST(FixPass, EndlessLineIsDroppedNotKept)
{
    Decoder d;
    const std::string noise(2999, 'x');
    // Ten reads give 29990 characters without a line end. The CR LF sent afterwards closes that
    // line, and the next sentence must decode normally.
    for (int i = 0; i < 10; ++i)
        d.decoder.RunFixPass(noise);
    d.decoder.RunFixPass("\r\n" + Line(kMunichRmc));
    EXPECT_EQ(d.Fixes().size(), 1u);
}

TEST(FixPass, ResetForgetsQueuedFixesAndUnfinishedSentences)
{
    Decoder d;
    const std::string rmc = Line(kMunichRmc);
    d.decoder.RunFixPass(rmc + rmc.substr(0, 40));
    d.decoder.Reset();
    // Without the Reset these characters would complete the sentence begun above and give a second
    // fix. After it they are a tail with no "$" and are ignored.
    d.decoder.RunFixPass(rmc.substr(40));
    EXPECT_TRUE(d.Fixes().empty());
}

// One complete group in three parts holding 4 + 4 + 3 satellites, reused by the tests that cut it
// or leave parts out.
std::string ElevenSatellites()
{
    return Line("GPGSV,3,1,11,02,67,032,44,05,41,298,41,07,12,126,33,10,55,190,46") +
           Line("GPGSV,3,2,11,13,28,241,38,15,07,328,30,16,33,072,40,21,19,156,35") +
           Line("GPGSV,3,3,11,26,74,263,47,29,09,048,25,30,22,201,36");
}

TEST(SatellitePass, ElevenSatellitesInThreeSentences)
{
    Decoder d;
    d.decoder.RunSatellitePass(ElevenSatellites());
    // One notification for the whole group, not one for each of its three sentences.
    EXPECT_EQ(d.messages, std::vector<Update>{Update::Satellites});
    const std::vector<GPSSatellite> satellites = d.Satellites();
    ASSERT_EQ(satellites.size(), 11u);
    EXPECT_EQ(satellites[0].prn, 2);
    EXPECT_EQ(satellites[0].elevation, 67);
    EXPECT_EQ(satellites[0].azimuth, 32);
    EXPECT_EQ(satellites[0].snr, 44);
    // Indexes 3 and 7 are the last blocks of the first and second sentences, so an error at the
    // joins between parts would show here.
    EXPECT_EQ(satellites[3].prn, 10);
    EXPECT_EQ(satellites[7].snr, 35);
    // The last block of the group ends at the asterisk.
    EXPECT_EQ(satellites[10].prn, 30);
    EXPECT_EQ(satellites[10].azimuth, 201);
    EXPECT_EQ(satellites[10].snr, 36);
}

TEST(SatellitePass, EightSatellitesInTwoSentences)
{
    Decoder d;
    d.decoder.RunSatellitePass(
        Line("GPGSV,2,1,08,02,67,032,44,05,41,298,41,07,12,126,33,10,55,190,46") +
        Line("GPGSV,2,2,08,13,28,241,38,15,07,328,30,16,33,072,40,21,19,156,35"));
    const std::vector<GPSSatellite> satellites = d.Satellites();
    ASSERT_EQ(satellites.size(), 8u);
    EXPECT_EQ(satellites[7].prn, 21);
}

TEST(SatellitePass, EmptyValuesAreUntrackedSatellitesBlocksWithoutNumberArePadding)
{
    Decoder d;
    d.decoder.RunSatellitePass(Line("GPGSV,2,1,07,02,67,032,,05,41,298,41,07,,,,10,55,190,46") +
                               Line("GPGSV,2,2,07,13,28,241,38,,,,,16,33,072,40,,,,"));
    const std::vector<GPSSatellite> satellites = d.Satellites();
    // The header announces 7, but only six blocks carry a number: four in the first sentence and
    // two in the second. The result follows the blocks, not the announced count.
    ASSERT_EQ(satellites.size(), 6u);
    EXPECT_EQ(satellites[0].snr, 0);
    EXPECT_EQ(satellites[1].prn, 5) << "the block after an empty SNR is read";
    EXPECT_EQ(satellites[2].prn, 7);
    EXPECT_EQ(satellites[2].elevation, 0);
    EXPECT_EQ(satellites[3].prn, 10);
    EXPECT_EQ(satellites[4].prn, 13);
    EXPECT_EQ(satellites[5].prn, 16) << "the block after the padding is read";
}

TEST(SatellitePass, EveryBlockPresentIsReadButNotTheSignalId)
{
    const struct
    {
        const char* name;
        std::string group;
        std::vector<int> prns;
    } cases[] = {
        {"signal id after the last block",
         Line("GPGSV,1,1,02,18,75,033,46,02,17,308,41,1"),
         {18, 2}},
        {"last part carrying more blocks than in view mod 4",
         Line("GPGSV,2,1,05,02,17,308,41,18,75,033,45,22,40,120,38,25,10,090,30") +
             Line("GPGSV,2,2,05,27,12,200,33,29,44,010,40"),
         {2, 18, 22, 25, 27, 29}},
        {"ten satellites in three parts",
         Line("GPGSV,3,1,10,01,10,010,31,02,20,020,32,03,30,030,33,04,40,040,34") +
             Line("GPGSV,3,2,10,05,50,050,35,06,60,060,36,07,70,070,37,08,80,080,38") +
             Line("GPGSV,3,3,10,09,15,090,39,10,25,100,40,,,,,,,,"),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    // A block takes four fields, so the lone "1" after the last block is not a satellite. In the
    // second case 5 in view would leave 5 mod 4 = 1 for the last part, yet both 27 and 29 are
    // expected: the count in view does not limit the reading.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder d;
        d.decoder.RunSatellitePass(c.group);
        std::vector<int> prns;
        for (const GPSSatellite& satellite : d.Satellites())
            prns.push_back(satellite.prn);
        EXPECT_EQ(prns, c.prns);
    }
}

TEST(SatellitePass, EmptyHeaderReadsNothing)
{
    Decoder d;
    // Here the part number is empty, and the total number of parts in the pass below. Either one
    // makes the sentence unusable, although its satellite block is complete.
    EXPECT_FALSE(d.decoder.DecodeSatelliteSentence(Sentence("GPGSV,1,,04,02,67,032,44")));
    d.decoder.RunSatellitePass(Line("GPGSV,,1,04,02,67,032,44"));
    EXPECT_TRUE(d.messages.empty());
    std::vector<GPSSatellite> satellites;
    EXPECT_FALSE(d.decoder.TakeSatellites(satellites));
}

TEST(SatellitePass, GroupSplitAcrossChunksIsPublishedWhole)
{
    const std::string group = ElevenSatellites();
    const std::size_t cut = group.find("$GPGSV,3,2");
    Decoder d;
    // The text searched for is 10 characters long, so the cut falls right after the part number of
    // the second sentence. The first part has to be remembered as well as the unfinished line.
    d.decoder.RunSatellitePass(group.substr(0, cut + 10));
    EXPECT_TRUE(d.messages.empty());
    d.decoder.RunSatellitePass(group.substr(cut + 10));
    EXPECT_EQ(d.messages, std::vector<Update>{Update::Satellites});
    EXPECT_EQ(d.Satellites().size(), 11u);
}

TEST(SatellitePass, OnlyTheLatestCompleteGroupIsKept)
{
    Decoder d;
    const std::string group = ElevenSatellites();
    // The tail of one group, a whole group, and a group missing its middle.
    d.decoder.RunSatellitePass(group.substr(group.find("$GPGSV,3,2")) + group +
                               Line("GPGSV,3,1,11,02,67,032,44,05,41,298,41,07,12,126,33") +
                               Line("GPGSV,3,3,11,26,74,263,47,29,09,048,25,30,22,201,36"));
    EXPECT_EQ(d.Count(Update::Satellites), 1);
    EXPECT_EQ(d.Satellites().size(), 11u);

    std::vector<GPSSatellite> again;
    EXPECT_FALSE(d.decoder.TakeSatellites(again)) << "a group is taken once";
}

TEST(SatellitePass, NoSatellitesInView)
{
    Decoder d;
    // A single-part group with no blocks is complete, so it is announced like any other.
    d.decoder.RunSatellitePass(Line("GPGSV,1,1,00"));
    EXPECT_EQ(d.messages, std::vector<Update>{Update::Satellites});
    // Starts with one element to show that TakeSatellites clears the caller's list. It returns
    // true here because a group was published, even though that group is empty.
    std::vector<GPSSatellite> satellites{GPSSatellite{}};
    EXPECT_TRUE(d.decoder.TakeSatellites(satellites));
    EXPECT_TRUE(satellites.empty());
}

TEST(SatellitePass, WrongChecksumDropsTheSentence)
{
    Decoder d;
    // The sentence is otherwise a complete one-part group, so only the checksum can stop it; the
    // right one would be *49.
    d.decoder.RunSatellitePass("$GPGSV,1,1,01,07,12,126,33*00\r\n");
    EXPECT_TRUE(d.messages.empty());
}

// A modern receiver: combined fixes (GN), and GSV groups of GPS, BeiDou and
// GLONASS with NMEA 4.10 signal ids. The first epoch also carries a GPS-only RMC
// of the same time.
std::string ModernReceiverEpoch(const std::string& time, bool withGpsRmc)
{
    const std::string position = "3954.5233,N,11623.8499,E";
    std::string epoch;
    // The GPS-only sentence comes before the combined one of the same time, so the decoder meets
    // the less preferred talker first.
    if (withGpsRmc)
        epoch += Line("GPRMC," + time + ",A," + position + ",010.8,089.7,050709,,,A");
    return epoch + Line("GNRMC," + time + ",A," + position + ",010.8,089.7,050709,,,A,V") +
           Line("GNGGA," + time + "," + position + ",1,14,0.7,44.2,M,-8.6,M,,") +
           Line("GPGSV,1,1,02,02,67,032,44,05,41,298,41,1") +
           Line("BDGSV,2,1,05,01,45,123,40,03,52,200,41,06,30,080,35,08,62,310,43,1") +
           Line("BDGSV,2,2,05,13,20,040,30,1") + Line("GLGSV,1,1,01,65,33,100,38,1");
}

TEST(MultiGnss, OffReadsOnlyTheGpsTalker)
{
    Decoder d;
    d.decoder.RunFixPass(ModernReceiverEpoch("020058.20", true) +
                         ModernReceiverEpoch("020058.40", false));
    // Each pass reads only its own kinds of sentence from the text, so the satellite pass is given
    // an epoch separately from the fix pass.
    d.decoder.RunSatellitePass(ModernReceiverEpoch("020058.20", true));
    const std::vector<GPSFix> fixes = d.Fixes();
    // The second epoch has no GPRMC, so with the option off only the first one gives a fix.
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].talker, kGpsTalker);
    EXPECT_EQ(d.Satellites().size(), 2u);
}

TEST(MultiGnss, OnGivesOneFixPerTimePreferringGnAndEverySystemsSatellites)
{
    Decoder d;
    d.decoder.SetMultiGnss(true);
    // Time .20 has GP then GN, .40 only GN, and .60 has GP followed by GN twice. Repeats of a time
    // must not add fixes, which leaves three.
    const std::string stream =
        ModernReceiverEpoch("020058.20", true) + ModernReceiverEpoch("020058.40", false) +
        Line("GPRMC,020058.60,A,3954.5233,N,11623.8499,E,,,050709,,,A") +
        ModernReceiverEpoch("020058.60", false) + ModernReceiverEpoch("020058.60", false);
    d.decoder.RunFixPass(stream);
    const std::vector<GPSFix> fixes = d.Fixes();
    ASSERT_EQ(fixes.size(), 3u) << "one fix per time";
    EXPECT_EQ(fixes[0].millisecond, 200);
    EXPECT_EQ(fixes[1].talker, (NmeaTalker{'G', 'N'}));
    // The GGA follows the RMC in each epoch, so this altitude, 44.2 cut to 44, comes from the GGA
    // of the epoch before.
    EXPECT_EQ(fixes[1].altitude, 44);
    EXPECT_EQ(fixes[2].talker, (NmeaTalker{'G', 'N'})) << "GPS alone is ignored once GN is heard";
    EXPECT_EQ(fixes[2].millisecond, 600);

    d.decoder.RunSatellitePass(stream);
    const std::vector<GPSSatellite> satellites = d.Satellites();
    std::vector<std::string> systems;
    for (const GPSSatellite& satellite : satellites)
        systems.push_back(std::string(satellite.system.begin(), satellite.system.end()) +
                          std::to_string(satellite.prn));
    // Four epochs were read but only the latest groups remain, one per system, in the order GPS,
    // BeiDou, GLONASS. BD13 comes from the second BeiDou part, and the trailing signal ids do not
    // appear as satellites.
    EXPECT_EQ(systems,
              (std::vector<std::string>{"GP2", "GP5", "BD1", "BD3", "BD6", "BD8", "BD13", "GL65"}));
}

// Text no receiver would send must neither crash nor hang the passes.
TEST(Passes, SurviveArbitraryBytes)
{
    Decoder d;
    std::string text;
    unsigned state = 12345;
    // Fragments of real sentences get much further into the field parsing than random bytes would.
    // The zero byte needs the (1, '\0') form, since the literal "\0" would give an empty string.
    const std::string pieces[] = {
        "$GPRMC,", "$GPGSV,",           ",", "*", "\r", "\n", "9", "-", ".", "e", "A",
        "S",       std::string(1, '\0')};
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
        // A piece has at most 7 characters, so each chunk is 201 to 207 long and usually ends
        // mid-sentence. The same decoder is kept throughout, so leftovers from one chunk meet the
        // next.
        if (text.size() > 200) {
            d.decoder.RunFixPass(text);
            d.decoder.RunSatellitePass(text);
            text.clear();
        }
    }
    // Nothing is compared: the test succeeds if the passes return and the results can still be
    // taken.
    d.Fixes();
    d.Satellites();
}

} // namespace
