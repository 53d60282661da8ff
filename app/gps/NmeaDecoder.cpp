/*
 * Turns chunks of receiver text into two lists, queued position fixes and the latest complete
 * satellite group. A pass feeds its chunk to its own splitter, keeps the finished sentences of its
 * kind, parses them and stores the result under the lock of that list. Fixes pile up until taken,
 * while a completed satellite group replaces the one before it. Partial lines and the group being
 * assembled belong to the passes and have no lock, so only the finished lists may cross threads.
 */
#include "gps/NmeaDecoder.h"

#include "shell/PrivateMessage.h"

#include <cstdint>
#include <utility>

namespace {

constexpr double kDegreesPerMinute = 0.016666666666666666;
constexpr double kKilometresPerNauticalMile = 1.852;
constexpr int kUtcOffsetHours = 8;
// Two-digit years up to this one are of the 21st century.
constexpr int kLastCenturyPivot = 40;

// `count` characters of `text` from `from`, fewer where the text ends.
std::string_view Part(std::string_view text, std::size_t from, std::size_t count)
{
    // substr throws when the start lies past the end, so a short field yields an empty view here
    // instead.
    return from < text.size() ? text.substr(from, count) : std::string_view{};
}

int IntegerPart(std::string_view text, std::size_t from, std::size_t count)
{
    return static_cast<int>(IntegerValue(Part(text, from, count)));
}

bool IsLeapYear(int year)
{
    // 2000 is a leap year through the 400 rule, while 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The day after; a month the receiver sent outside 1..12 has no known length,
// so only its day moves.
void AdvanceOneDay(int& year, int& month, int& day)
{
    // The range test on month comes first because DaysInMonth indexes its table with month - 1.
    if (month < 1 || month > 12 || day < DaysInMonth(year, month)) {
        ++day;
        return;
    }
    day = 1;
    // 31 December 2023 becomes 1 January 2024: the month reaches 13, wraps to 1 and carries into
    // the year.
    if (++month > 12) {
        month = 1;
        ++year;
    }
}

// ddmm.mmmm or dddmm.mmmm: whole degrees, then at most seven characters of minutes.
double Degrees(std::string_view field, std::size_t degreeDigits)
{
    // With two degree digits, 2230.0000 gives 22 + 30.0000 / 60 = 22.5; longitude passes three
    // digits. The result is unsigned, and the caller applies the hemisphere.
    return static_cast<double>(IntegerPart(field, 0, degreeDigits)) +
           DecimalValue(Part(field, degreeDigits, 7)) * kDegreesPerMinute;
}

} // namespace

std::optional<GPSFix> ParseFixSentence(std::string_view sentence)
{
    if (!ChecksumAccepted(sentence))
        return std::nullopt;
    NmeaFields fields(sentence);
    if (!fields.WellFormed())
        return std::nullopt;

    // Fields are read by position, so every Next() below must stay in this order, even where the
    // value may be empty.
    const std::string_view time = fields.Next();
    if (time.size() < 6)
        return std::nullopt;
    int hour = IntegerPart(time, 0, 2);
    const int minute = IntegerPart(time, 2, 2);
    const int second = IntegerPart(time, 4, 2);

    const std::string_view status = fields.Next();
    // Only an explicit V rejects the fix; an empty status passes.
    if (!status.empty() && status.front() == 'V')
        return std::nullopt;

    const std::string_view latitudeField = fields.Next();
    if (latitudeField.size() < 2)
        return std::nullopt;
    double latitude = Degrees(latitudeField, 2);
    const std::string_view northSouth = fields.Next();
    if (!northSouth.empty() && northSouth.front() == 'S')
        latitude = -latitude;

    const std::string_view longitudeField = fields.Next();
    if (longitudeField.size() < 2)
        return std::nullopt;
    double longitude = Degrees(longitudeField, 3);
    const std::string_view eastWest = fields.Next();
    if (!eastWest.empty() && eastWest.front() == 'W')
        longitude = -longitude;

    const std::string_view speedField = fields.Next();
    // 10 knots become 18.52 km/h; an empty speed counts as standing still.
    const double speed =
        speedField.empty() ? 0.0 : DecimalValue(speedField) * kKilometresPerNauticalMile;
    const std::string_view courseField = fields.Next();
    const double course = courseField.empty() ? 0.0 : DecimalValue(courseField);

    const std::string_view date = fields.Next();
    if (date.size() < 2)
        return std::nullopt;
    int day = IntegerPart(date, 0, 2);
    int month = IntegerPart(date, 2, 2);
    const int twoDigitYear = IntegerPart(date, 4, 2);
    // 40 becomes 2040 and 41 becomes 1941. The full year is needed before the day shift below,
    // which depends on leap years.
    int year = twoDigitYear <= kLastCenturyPivot ? 2000 + twoDigitYear : 1900 + twoDigitYear;

    // UTC+8: the evening hours of UTC are the next morning in China.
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
    fix.minute = static_cast<std::uint8_t>(minute);
    fix.second = static_cast<std::uint8_t>(second);
    fix.course = course;
    fix.speed = speed;
    fix.latitude = latitude;
    fix.longitude = longitude;
    // RMC carries no altitude; GPSFix members not set here keep their defaults.
    fix.altitude = 0;
    return fix;
}

std::optional<GsvSentence> ParseSatelliteSentence(std::string_view sentence)
{
    if (!ChecksumAccepted(sentence))
        return std::nullopt;
    NmeaFields fields(sentence);
    if (!fields.WellFormed())
        return std::nullopt;
    const std::string_view count = fields.Next();
    const std::string_view number = fields.Next();
    const std::string_view inView = fields.Next();
    if (count.empty() || number.empty() || inView.empty())
        return std::nullopt;

    GsvSentence gsv;
    gsv.sentenceCount = static_cast<int>(IntegerValue(count));
    gsv.sentenceNumber = static_cast<int>(IntegerValue(number));
    gsv.satellitesInView = static_cast<int>(IntegerValue(inView));

    // Every sentence but the last of its group carries four blocks.
    int blocks = 4;
    // With 11 satellites in three sentences, the last holds 11 % 4 = 3 blocks. A remainder of 0
    // means a full last sentence, so 12 keeps four.
    if (gsv.sentenceNumber >= gsv.sentenceCount && gsv.satellitesInView % 4 != 0)
        blocks = gsv.satellitesInView % 4;

    for (int block = 0; block < blocks; ++block) {
        const std::string_view prn = fields.Next();
        if (prn.empty())
            break;
        // Empty elevation, azimuth or SNR (a satellite in view that is not
        // tracked) read as 0; the blocks after it are still read.
        GPSSatellite& satellite = gsv.satellites[static_cast<std::size_t>(gsv.satelliteCount++)];
        satellite.prn = static_cast<std::uint8_t>(IntegerValue(prn));
        satellite.elevation = static_cast<std::uint8_t>(IntegerValue(fields.Next()));
        satellite.azimuth = static_cast<std::int16_t>(IntegerValue(fields.Next()));
        satellite.snr = static_cast<std::uint8_t>(IntegerValue(fields.Next()));
    }
    return gsv;
}

NmeaDecoder::NmeaDecoder(Notify notify) : notify_(std::move(notify)) {}

template <typename Decode>
void NmeaDecoder::RunPass(NmeaLineSplitter& splitter, std::string_view chunk, SentenceKind kind,
                          Decode&& decode)
{
    // Without a zero byte this is npos, and substr then takes the whole chunk.
    const std::size_t zero = chunk.find('\0');
    // The view may point into the splitter's buffer, which is cleared after the call, so decode
    // must copy whatever it keeps.
    splitter.Feed(chunk.substr(0, zero), [&](std::string_view sentence) {
        if (ClassifySentence(sentence) == kind)
            decode(sentence);
    });
    // This has to follow Feed, which is what stores the unfinished tail. Otherwise the next chunk
    // would be glued to a line whose middle is missing.
    if (zero != std::string_view::npos)
        splitter.DropPartial();
}

void NmeaDecoder::RunFixPass(std::string_view chunk)
{
    RunPass(fixSplitter_, chunk, SentenceKind::RMC,
            [this](std::string_view sentence) { DecodeFixSentence(sentence); });
}

void NmeaDecoder::RunSatellitePass(std::string_view chunk)
{
    // Cleared per pass, so a chunk that completes several groups sends one message, by which time
    // the list holds the last of them.
    groupCompleted_ = false;
    RunPass(satelliteSplitter_, chunk, SentenceKind::GSV,
            [this](std::string_view sentence) { DecodeSatelliteSentence(sentence); });
    if (groupCompleted_ && notify_)
        notify_(WM_GPS_SATELLITES);
}

bool NmeaDecoder::DecodeFixSentence(std::string_view sentence)
{
    const std::optional<GPSFix> fix = ParseFixSentence(sentence);
    if (!fix)
        return false;
    {
        const std::lock_guard<std::mutex> lock(fixLock_);
        fixes_.push_back(*fix);
    }
    // The lock is released by now, so the callback can call TakeFixes without deadlocking on the
    // non-recursive mutex.
    if (notify_)
        notify_(WM_GPS_FIX);
    return true;
}

bool NmeaDecoder::DecodeSatelliteSentence(std::string_view sentence)
{
    const std::optional<GsvSentence> gsv = ParseSatelliteSentence(sentence);
    if (!gsv)
        return false;

    // Sentence 1 always restarts assembly, even in the middle of another group, and sets the total
    // its followers must repeat.
    if (gsv->sentenceNumber == 1) {
        group_.clear();
        groupSentences_ = gsv->sentenceCount;
        nextSentence_ = 1;
    }
    // After sentence 1 of 3 the expected number is 2; a 3, a second 2 or a different total breaks
    // the group.
    const bool inOrder = nextSentence_ != 0 && gsv->sentenceNumber == nextSentence_ &&
                         gsv->sentenceCount == groupSentences_;
    const auto satellites = gsv->satellites.begin();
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
        {
            const std::lock_guard<std::mutex> lock(satelliteLock_);
            // The swap keeps the locked section short and leaves the replaced list in group_, to
            // be cleared below outside the lock.
            satellites_.swap(group_);
            satellitesFresh_ = true;
        }
        group_.clear();
        nextSentence_ = 0;
        // Only a flag: the message is sent by RunSatellitePass, so calling this method directly
        // notifies nobody.
        groupCompleted_ = true;
    }
    return true;
}

void NmeaDecoder::TakeFixes(std::vector<GPSFix>& list)
{
    // Clearing first means the swap hands back an empty vector as the new queue, and old elements
    // are destroyed outside the lock.
    list.clear();
    const std::lock_guard<std::mutex> lock(fixLock_);
    list.swap(fixes_);
}

bool NmeaDecoder::TakeSatellites(std::vector<GPSSatellite>& list)
{
    const std::lock_guard<std::mutex> lock(satelliteLock_);
    // The flag, not the list's size, marks news, so a completed group with no satellites is still
    // delivered once.
    if (!satellitesFresh_)
        return false;
    list.clear();
    list.swap(satellites_);
    satellitesFresh_ = false;
    return true;
}

void NmeaDecoder::Reset()
{
    {
        const std::lock_guard<std::mutex> lock(fixLock_);
        fixes_.clear();
    }
    // From here on the state belongs to the passes and is changed without a lock, so neither pass
    // may be running during a reset.
    fixSplitter_.DropPartial();
    satelliteSplitter_.DropPartial();
    group_.clear();
    // Later sentences of an interrupted group are now refused until a sentence 1 arrives.
    nextSentence_ = 0;
    groupCompleted_ = false;
}
