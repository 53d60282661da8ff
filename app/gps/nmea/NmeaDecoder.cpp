/*
 * Turns chunks of NMEA text into a queue of fixes and a list of satellites. A pass feeds its chunk
 * to a line splitter, classifies each completed sentence and hands it to a Decode method, which
 * parses it with a stateless function that answers nullopt for a dropped sentence. GGA quality is
 * remembered and copied into the RMC fixes that follow, while GSV sentences are gathered into a
 * group that is published once complete. The passes work on their assembly state without a lock;
 * the published lists sit behind mutexes so that other threads can take them.
 */
#include "gps/nmea/NmeaDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kDegreesPerMinute = 0.016666666666666666;
constexpr double kKilometresPerNauticalMile = 1.852;
constexpr int kUtcOffsetHours = 8;
// Two-digit years up to this one are of the 21st century.
constexpr int kLastCenturyPivot = 40;
// Metres; anything higher is no receiver on or above the ground.
constexpr double kMaxAltitude = 1e6;

// `count` characters of `text` from `from`, fewer where the text ends.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count)
{
    // substr throws when its start lies beyond the end, so a field that is too short gives an
    // empty view here instead.
    return from < text.size() ? text.substr(from, count) : std::string_view{};
}

bool IsLeapYear(int year)
{
    // ParseDate gives years from 1941 to 2040, where 2000 is the one century year; the last test
    // makes it a leap year.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table unchecked; both callers test it first.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The day after; a month the receiver sent outside 1..12 has no known length,
// so only its day moves.
void AdvanceOneDay(int& year, int& month, int& day)
{
    // The range tests stand before DaysInMonth because month 0 or 13 would index outside its
    // table.
    if (month < 1 || month > 12 || day < DaysInMonth(year, month)) {
        ++day;
        return;
    }
    day = 1;
    // 31 December 2023 becomes day 1, month 13, and then 1 January 2024.
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

bool AllDigits(std::string_view text)
{
    // An empty text passes, so callers that need digits check the length as well.
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The number of `count` characters from `from`, all digits already checked.
int CheckedDigits(std::string_view text, std::size_t from, std::size_t count)
{
    // Nothing is bounds-checked here: the callers have made sure the field is long enough. From
    // "083559", two characters from 2 give 3 and then 35.
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

struct TimeOfDay
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// hhmmss[.sss]: six digits in range, then an optional fraction of digits.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view field)
{
    if (field.size() < 6 || !AllDigits(field.substr(0, 6)))
        return std::nullopt;
    TimeOfDay time;
    time.hour = CheckedDigits(field, 0, 2);
    time.minute = CheckedDigits(field, 2, 2);
    time.second = CheckedDigits(field, 4, 2);
    // A leap second sent as 60 is refused along with the impossible values.
    if (time.hour > 23 || time.minute > 59 || time.second > 59)
        return std::nullopt;
    if (field.size() > 6) {
        // The size is at least 7 here, so this cannot throw; "123519." leaves an empty fraction,
        // which is accepted as zero milliseconds.
        const std::string_view fraction = field.substr(7);
        if (field[6] != '.' || !AllDigits(fraction))
            return std::nullopt;
        // Exactly three digits are taken: ".5" is padded to 500 and ".1239" is cut, not rounded,
        // to 123.
        for (std::size_t i = 0; i < 3; ++i)
            time.millisecond =
                time.millisecond * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    return time;
}

// ddmmyy, a real calendar date.
bool ParseDate(std::string_view field, int& year, int& month, int& day)
{
    if (field.size() != 6 || !AllDigits(field))
        return false;
    day = CheckedDigits(field, 0, 2);
    month = CheckedDigits(field, 2, 2);
    const int twoDigitYear = CheckedDigits(field, 4, 2);
    // 40 becomes 2040 and 41 becomes 1941.
    year = twoDigitYear <= kLastCenturyPivot ? 2000 + twoDigitYear : 1900 + twoDigitYear;
    // The month is tested before DaysInMonth uses it as an index. The output arguments are already
    // written when this returns false, so the caller must not use them then.
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// ddmm.mmmm or dddmm.mmmm: whole degrees, then at most seven characters of
// minutes below 60.
std::optional<double> ParseCoordinate(std::string_view field, std::size_t degreeDigits)
{
    // The two digits after the degrees are required as well, so the minutes start with a digit and
    // cannot be negative.
    if (field.size() < degreeDigits + 2 || !AllDigits(field.substr(0, degreeDigits + 2)))
        return std::nullopt;
    // "4807.038" with two degree digits splits into 48 and "07.038", which gives 48 + 7.038 / 60 =
    // 48.1173 degrees. An eighth character of the minutes is ignored.
    const double minutes = DecimalValue(Part(field, degreeDigits, 7));
    if (minutes >= 60.0)
        return std::nullopt;
    return static_cast<double>(CheckedDigits(field, 0, degreeDigits)) + minutes * kDegreesPerMinute;
}

} // namespace

std::optional<GPSFix> ParseFixSentence(std::string_view sentence)
{
    if (!ChecksumAccepted(sentence))
        return std::nullopt;
    NmeaFields fields(sentence);
    if (!fields.WellFormed())
        return std::nullopt;

    // Fields are known by position alone, so the calls to Next below must keep the order of the
    // sentence, and an unused field would still have to be read.
    const std::optional<TimeOfDay> time = ParseTimeOfDay(fields.Next());
    if (!time)
        return std::nullopt;

    const std::string_view status = fields.Next();
    // V alone drops the sentence; an empty status or another letter goes on to the position.
    if (!status.empty() && status.front() == 'V')
        return std::nullopt;

    std::optional<double> latitude = ParseCoordinate(fields.Next(), 2);
    if (!latitude)
        return std::nullopt;
    const std::string_view northSouth = fields.Next();
    // An empty or unknown hemisphere leaves the latitude positive, that is, north; the longitude
    // below defaults to east in the same way.
    if (!northSouth.empty() && northSouth.front() == 'S')
        *latitude = -*latitude;

    std::optional<double> longitude = ParseCoordinate(fields.Next(), 3);
    if (!longitude)
        return std::nullopt;
    const std::string_view eastWest = fields.Next();
    if (!eastWest.empty() && eastWest.front() == 'W')
        *longitude = -*longitude;

    const std::string_view speedField = fields.Next();
    // Knots become km/h: 22.4 gives 41.4848. An empty speed or course reads as 0 and does not drop
    // the fix.
    const double speed =
        speedField.empty() ? 0.0 : DecimalValue(speedField) * kKilometresPerNauticalMile;
    const std::string_view courseField = fields.Next();
    const double course = courseField.empty() ? 0.0 : DecimalValue(courseField);

    // The date comes last of what is read, so a sentence cut short (and sent
    // without a checksum) fails here.
    int year = 0;
    int month = 0;
    int day = 0;
    if (!ParseDate(fields.Next(), year, month, day))
        return std::nullopt;

    // UTC+8: the evening hours of UTC are the next morning in China.
    int hour = time->hour;
    // 15:00 UTC becomes 23:00 on the same day, while 16:00 becomes 0:00 and 23:00 becomes 7:00 on
    // the next one.
    if (hour < 24 - kUtcOffsetHours) {
        hour += kUtcOffsetHours;
    } else {
        hour -= 24 - kUtcOffsetHours;
        AdvanceOneDay(year, month, day);
    }

    GPSFix fix;
    fix.year = static_cast<std::uint16_t>(year);
    fix.month = static_cast<std::uint8_t>(month);
    fix.day = static_cast<std::uint8_t>(day);
    fix.hour = static_cast<std::uint8_t>(hour);
    fix.minute = static_cast<std::uint8_t>(time->minute);
    fix.second = static_cast<std::uint8_t>(time->second);
    fix.millisecond = static_cast<std::uint16_t>(time->millisecond);
    fix.course = course;
    fix.speed = speed;
    fix.latitude = *latitude;
    fix.longitude = *longitude;
    // A time was read, so the sentence is longer than its six-character identifier and both
    // indexes exist.
    fix.talker = {sentence[1], sentence[2]};
    return fix;
}

std::optional<GgaSentence> ParseQualitySentence(std::string_view sentence)
{
    if (!ChecksumAccepted(sentence))
        return std::nullopt;
    NmeaFields fields(sentence);
    // The time is only checked, not kept: it shows that the sentence has its usual layout before
    // fields are skipped by count.
    if (!fields.WellFormed() || !ParseTimeOfDay(fields.Next()))
        return std::nullopt;
    for (int skipped = 0; skipped < 4; ++skipped) // latitude, N/S, longitude, E/W
        fields.Next();
    const std::string_view quality = fields.Next();
    // AllDigits accepts an empty text, so the size test is what refuses a missing quality.
    if (quality.size() != 1 || !AllDigits(quality))
        return std::nullopt;

    GgaSentence gga;
    gga.quality = quality.front() - '0';
    gga.satellitesUsed = static_cast<int>(IntegerValue(fields.Next()));
    gga.hdop = DecimalValue(fields.Next());
    const std::string_view altitude = fields.Next();
    const std::string_view unit = fields.Next();
    // Without a fix the altitude may be missing, so it stays 0 and the unit is not looked at. The
    // result is still returned, so that it replaces the quality of an earlier fix.
    if (gga.quality == 0)
        return gga;
    // The unit after the altitude shows that the altitude arrived whole.
    if (altitude.empty() || unit != "M")
        return std::nullopt;
    gga.altitude = DecimalValue(altitude);
    // This bound also keeps the altitude well inside 32 bits when DecodeFixSentence rounds it to
    // an integer.
    if (std::fabs(gga.altitude) > kMaxAltitude)
        return std::nullopt;
    return gga;
}

std::optional<GsvSentence> ParseSatelliteSentence(std::string_view sentence)
{
    if (!ChecksumAccepted(sentence))
        return std::nullopt;
    NmeaFields fields(sentence);
    if (!fields.WellFormed())
        return std::nullopt;
    const std::optional<long long> count = fields.NextInteger();
    const std::optional<long long> number = fields.NextInteger();
    const std::optional<long long> inView = fields.NextInteger();
    if (!count || !number || !inView)
        return std::nullopt;

    GsvSentence gsv;
    gsv.sentenceCount = static_cast<int>(*count);
    gsv.sentenceNumber = static_cast<int>(*number);
    gsv.satellitesInView = static_cast<int>(*inView);

    // Three header fields were read, so the sentence reaches past its identifier and has both
    // talker letters.
    const NmeaTalker system{sentence[1], sentence[2]};
    // The array holds four satellites, and the loop stops when it is full; padding blocks do not
    // count towards it.
    while (!fields.AtEnd() && gsv.satelliteCount < static_cast<int>(gsv.satellites.size())) {
        // A lone field after the last block is the signal id of NMEA 4.10, and
        // a block the sentence ends in is cut short: neither is a satellite.
        const std::optional<long long> prn = fields.NextInteger();
        // AtEnd turns true with the read of the last field, so here it means that the block has no
        // elevation.
        if (fields.AtEnd())
            break;
        const std::optional<long long> elevation = fields.NextInteger();
        if (fields.AtEnd())
            break;
        const std::optional<long long> azimuth = fields.NextInteger();
        if (fields.AtEnd())
            break;
        // No AtEnd test follows, because the SNR may rightly be the last field: "05,40,083,46" at
        // the end of a sentence is a whole block.
        const std::optional<long long> snr = fields.NextInteger();
        // A block without a number is padding.
        if (!prn)
            continue;
        // Empty elevation, azimuth or SNR (a satellite in view that is not
        // tracked) read as 0.
        GPSSatellite& satellite = gsv.satellites[static_cast<std::size_t>(gsv.satelliteCount++)];
        satellite.prn = static_cast<std::uint8_t>(*prn);
        satellite.elevation = static_cast<std::uint8_t>(elevation.value_or(0));
        satellite.azimuth = static_cast<std::int16_t>(azimuth.value_or(0));
        satellite.snr = static_cast<std::uint8_t>(snr.value_or(0));
        satellite.system = system;
    }
    return gsv;
}

// An empty function is allowed, as each call of notify_ is preceded by a test for it.
NmeaDecoder::NmeaDecoder(Notify notify) : notify_(std::move(notify)) {}

template <typename Decode>
void NmeaDecoder::RunPass(NmeaLineSplitter& splitter, std::string_view chunk, Decode&& decode)
{
    // Read once, so that all sentences completed by this chunk are classified by the same rule
    // even if another thread changes the setting meanwhile.
    const bool anyTalker = multiGnss_;
    splitter.Feed(chunk, [&](std::string_view sentence) {
        decode(anyTalker ? ClassifyAnyTalker(sentence).kind : ClassifySentence(sentence), sentence);
    });
}

// Shared by the fix pass and the stream pass. A GGA produces no fix itself; it supplies the
// altitude and quality for later RMC sentences. Other kinds are ignored.
void NmeaDecoder::DecodeFixPassSentence(SentenceKind kind, std::string_view sentence)
{
    if (kind == SentenceKind::RMC)
        DecodeFixSentence(sentence);
    else if (kind == SentenceKind::GGA)
        DecodeQualitySentence(sentence);
}

void NmeaDecoder::RunFixPass(std::string_view chunk)
{
    RunPass(fixSplitter_, chunk, [this](SentenceKind kind, std::string_view sentence) {
        DecodeFixPassSentence(kind, sentence);
    });
}

void NmeaDecoder::RunStreamPass(std::string_view chunk)
{
    RunPass(streamSplitter_, chunk, [this](SentenceKind kind, std::string_view sentence) {
        if (kind != SentenceKind::GSV) {
            DecodeFixPassSentence(kind, sentence);
            return;
        }
        // Cleared for each sentence, so every completed group is announced at its place in the
        // stream, even when one chunk holds several.
        groupCompleted_ = false;
        DecodeSatelliteSentence(sentence);
        if (groupCompleted_ && notify_)
            notify_(Update::Satellites);
    });
}

void NmeaDecoder::RunSatellitePass(std::string_view chunk)
{
    // Cleared once per chunk, so two groups completed in the same chunk cause a single
    // notification after the latest is in the list.
    groupCompleted_ = false;
    RunPass(satelliteSplitter_, chunk, [this](SentenceKind kind, std::string_view sentence) {
        if (kind == SentenceKind::GSV)
            DecodeSatelliteSentence(sentence);
    });
    if (groupCompleted_ && notify_)
        notify_(Update::Satellites);
}

// Ranks GN as 0, GP as 1 and the rest as 2, and accepts a talker no worse than the best heard so
// far. RMC and GGA share this memory: once a GN sentence was accepted, GP is refused until Reset.
// GL and BD have equal rank, so neither shuts out the other.
bool NmeaDecoder::PreferredTalker(NmeaTalker talker)
{
    const int rank = talker == NmeaTalker{'G', 'N'} ? 0
                     : talker == kGpsTalker         ? 1
                                                    : kWorstTalkerRank;
    if (rank > bestTalkerRank_)
        return false;
    bestTalkerRank_ = rank;
    return true;
}

bool NmeaDecoder::DecodeFixSentence(std::string_view sentence)
{
    std::optional<GPSFix> fix = ParseFixSentence(sentence);
    if (!fix)
        return false;
    // The parts are packed in mixed radix, each multiplier above the largest value of the part
    // added next, so different times give different numbers. Within a day, 12:34:56.789 adds 754 *
    // 60000 + 56789 = 45296789.
    if (multiGnss_) {
        // Several systems may report the same time: only the first report of
        // the preferred talker for each time becomes a fix.
        const std::uint64_t time =
            ((((fix->year * 13ULL + fix->month) * 32 + fix->day) * 24 + fix->hour) * 60 +
             fix->minute) *
                60000ULL +
            fix->second * 1000ULL + fix->millisecond;
        // The talker is judged first, so its rank is recorded even if the time is a repeat. An
        // empty lastFixTime_ equals no time, so the first fix passes.
        if (!PreferredTalker(fix->talker) || lastFixTime_ == time)
            return false;
        lastFixTime_ = time;
    }
    // The last accepted GGA serves every following fix until another replaces it or Reset drops
    // it. Before the first one, these members keep their defaults.
    if (quality_) {
        fix->altitude = static_cast<std::int32_t>(std::lround(quality_->altitude));
        fix->quality = static_cast<std::int8_t>(quality_->quality);
        fix->satellitesUsed = static_cast<std::uint8_t>(quality_->satellitesUsed);
        fix->hdop = quality_->hdop;
    }
    {
        // The inner block releases the lock before notify_ runs, so the callback can call
        // TakeFixes without deadlock.
        const std::lock_guard<std::mutex> lock(fixLock_);
        fixes_.push_back(*fix);
    }
    if (notify_)
        notify_(Update::Fix);
    return true;
}

bool NmeaDecoder::DecodeQualitySentence(std::string_view sentence)
{
    const std::optional<GgaSentence> gga = ParseQualitySentence(sentence);
    // A GGA that failed to parse must not reach PreferredTalker, where it would change the rank.
    if (!gga || (multiGnss_ && !PreferredTalker({sentence[1], sentence[2]})))
        return false;
    quality_ = gga;
    return true;
}

bool NmeaDecoder::DecodeSatelliteSentence(std::string_view sentence)
{
    const std::optional<GsvSentence> gsv = ParseSatelliteSentence(sentence);
    if (!gsv)
        return false;

    const NmeaTalker talker{sentence[1], sentence[2]};
    // Sentence 1 starts afresh at any moment, dropping whatever was gathered of an unfinished
    // group.
    if (gsv->sentenceNumber == 1) {
        group_.clear();
        groupSentences_ = gsv->sentenceCount;
        groupTalker_ = talker;
        nextSentence_ = 1;
    }
    // The test for 0 keeps a sentence numbered 0 from matching the waiting state. If 1 of 3 is
    // followed by 3 of 3, the expected number is still 2 and the group is given up.
    const bool inOrder = nextSentence_ != 0 && gsv->sentenceNumber == nextSentence_ &&
                         gsv->sentenceCount == groupSentences_ && talker == groupTalker_;
    const auto satellites = gsv->satellites.begin();
    // The limit applies to the satellites gathered, not to the number in view that the header
    // announces.
    if (!inOrder ||
        group_.size() + static_cast<std::size_t>(gsv->satelliteCount) > kMaxGroupSatellites) {
        // A sentence of the group was lost: wait for the next group.
        group_.clear();
        nextSentence_ = 0;
        return true;
    }
    group_.insert(group_.end(), satellites, satellites + gsv->satelliteCount);
    ++nextSentence_;

    if (gsv->sentenceNumber >= gsv->sentenceCount) {
        PublishGroup();
        // PublishGroup swaps or moves group_, which may leave old satellites in it, so it has to
        // be emptied before the next group.
        group_.clear();
        nextSentence_ = 0;
        groupCompleted_ = true;
    }
    return true;
}

void NmeaDecoder::PublishGroup()
{
    // With a single talker the group replaces the whole list, and the swap hands the old buffer
    // back to group_ for reuse.
    if (!multiGnss_) {
        const std::lock_guard<std::mutex> lock(satelliteLock_);
        satellites_.swap(group_);
        satellitesFresh_ = true;
        return;
    }
    // Each system keeps its last group. A system that sent nothing since this
    // one's previous group has gone quiet and leaves the list.
    ++completedGroups_;
    auto system = std::find_if(systems_.begin(), systems_.end(),
                               [this](const SystemGroup& g) { return g.talker == groupTalker_; });
    if (system != systems_.end()) {
        // Saved before the update, as it is the measure for the others. If GP completes as 1, GL
        // as 2 and GP as 3, GL stays; when GP completes again as 4, previous is 3 and GL is
        // removed. The system itself survives because its own number is already the new one.
        const std::uint64_t previous = system->completedAt;
        system->completedAt = completedGroups_;
        system->satellites.swap(group_);
        systems_.erase(
            std::remove_if(systems_.begin(), systems_.end(),
                           [previous](const SystemGroup& g) { return g.completedAt < previous; }),
            systems_.end());
    } else {
        systems_.push_back({groupTalker_, completedGroups_, std::move(group_)});
    }
    // The joined list is built before the lock is taken, so a reader waits only for the swap. The
    // old list is freed after the lock is released, since locals are destroyed in reverse order.
    std::vector<GPSSatellite> all;
    for (const SystemGroup& g : systems_)
        all.insert(all.end(), g.satellites.begin(), g.satellites.end());
    const std::lock_guard<std::mutex> lock(satelliteLock_);
    satellites_.swap(all);
    satellitesFresh_ = true;
}

void NmeaDecoder::TakeFixes(std::vector<GPSFix>& list)
{
    // Emptied first, because the swap makes this vector the new queue; its capacity is reused.
    list.clear();
    const std::lock_guard<std::mutex> lock(fixLock_);
    list.swap(fixes_);
}

bool NmeaDecoder::TakeSatellites(std::vector<GPSSatellite>& list)
{
    const std::lock_guard<std::mutex> lock(satelliteLock_);
    // The flag, not the size, decides: a complete group without satellites still returns true and
    // gives an empty list.
    if (!satellitesFresh_)
        return false;
    list.clear();
    list.swap(satellites_);
    satellitesFresh_ = false;
    return true;
}

// Apart from the fix queue, the state cleared here has no lock, so no pass may be running during
// the call. A satellite group not yet taken can still be taken afterwards.
void NmeaDecoder::Reset()
{
    {
        const std::lock_guard<std::mutex> lock(fixLock_);
        fixes_.clear();
    }
    fixSplitter_.DropPartial();
    streamSplitter_.DropPartial();
    satelliteSplitter_.DropPartial();
    quality_.reset();
    // Forgetting the best talker lets a receiver that sends only GL be heard after one that sent
    // GN.
    bestTalkerRank_ = kWorstTalkerRank;
    lastFixTime_.reset();
    group_.clear();
    nextSentence_ = 0;
    groupCompleted_ = false;
    systems_.clear();
}
