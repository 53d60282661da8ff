#pragma once

#include "gps/nmea/GPSFix.h"
#include "gps/nmea/NmeaLineSplitter.h"
#include "gps/nmea/NmeaSentence.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

// The fields of one RMC sentence as a fix; nullopt when the sentence is dropped
// (bad checksum, status V, a time, position or date that is incomplete or out
// of range).
std::optional<GPSFix> ParseFixSentence(std::string_view sentence);

// The fix quality of one GGA sentence.
struct GgaSentence
{
    int quality = 0; // 0 no fix, 1 GPS, 2 differential, ...
    int satellitesUsed = 0;
    double hdop = 0.0;
    double altitude = 0.0; // metres above mean sea level; 0 without a fix
};

// nullopt when the checksum is bad or the time or the quality is incomplete,
// or when a fix lacks its altitude.
std::optional<GgaSentence> ParseQualitySentence(std::string_view sentence);

// One GSV sentence: its place in the group and the satellites of its blocks.
struct GsvSentence
{
    int sentenceCount = 0;
    int sentenceNumber = 0;
    int satellitesInView = 0;
    int satelliteCount = 0;
    std::array<GPSSatellite, 4> satellites{};
};

// nullopt when the checksum is bad or a header field is empty.
std::optional<GsvSentence> ParseSatelliteSentence(std::string_view sentence);

// The receiver's decoding state: the fix list, the satellite list, their locks,
// and the two passes that turn chunks of receiver text into them. Each pass
// keeps its own unfinished sentence between chunks, so each must be run from one
// thread only; the lists may be taken from any thread.
class NmeaDecoder
{
public:
    // What a pass has news of.
    enum class Update
    {
        Fix,        // a fix was queued
        Satellites, // a satellite group completed
    };
    // Called on the thread of the pass, after the data is in its list and with
    // no lock held.
    using Notify = std::function<void(Update update)>;

    // A GSV group announcing more satellites than this is not a real receiver's.
    static constexpr std::size_t kMaxGroupSatellites = 255;

    explicit NmeaDecoder(Notify notify);

    // Off (the default), only the GPS talker is read. On, RMC and GGA of every
    // satellite system talker give fixes, one per time (GN preferred, then GP),
    // and the GSV groups of all systems together make the satellite list.
    void SetMultiGnss(bool on) { multiGnss_ = on; }
    bool MultiGnss() const { return multiGnss_; }

    // One chunk read from the port.
    void RunFixPass(std::string_view chunk);
    void RunSatellitePass(std::string_view chunk);
    // Both passes at once, for a reader that wants the results in stream
    // order: notifies after each fix and after each completed group. Keeps its
    // own unfinished sentence; not to be mixed with the two passes above.
    void RunStreamPass(std::string_view chunk);

    // Appends the fix of an RMC sentence and notifies; false when dropped.
    bool DecodeFixSentence(std::string_view sentence);
    // Keeps the quality of a GGA sentence for the fixes that follow; false
    // when dropped.
    bool DecodeQualitySentence(std::string_view sentence);
    // Adds a GSV sentence to the group being assembled; the group replaces the
    // satellite list when its last sentence arrives in order. True when the
    // header was read.
    bool DecodeSatelliteSentence(std::string_view sentence);

    // Moves the queued fixes, in arrival order, into `list`.
    void TakeFixes(std::vector<GPSFix>& list);
    // Moves the latest complete satellite group into `list`; false, leaving
    // `list` alone, when no group completed since the last take.
    bool TakeSatellites(std::vector<GPSSatellite>& list);

    // Drops the queued fixes and every unfinished sentence and group (the
    // receiver stopped). The satellite list stays.
    void Reset();

private:
    // The satellites of one system's last complete group (multi-GNSS).
    struct SystemGroup
    {
        NmeaTalker talker{};
        std::uint64_t completedAt = 0;
        std::vector<GPSSatellite> satellites;
    };

    template <typename Decode>
    void RunPass(NmeaLineSplitter& splitter, std::string_view chunk, Decode&& decode);
    // Multi-GNSS: false when a sentence of this talker is to be ignored, as a
    // better talker was heard.
    bool PreferredTalker(NmeaTalker talker);
    void PublishGroup();
    void DecodeFixPassSentence(SentenceKind kind, std::string_view sentence);

    Notify notify_;
    std::atomic<bool> multiGnss_{false};

    std::mutex fixLock_;
    std::vector<GPSFix> fixes_;

    std::mutex satelliteLock_;
    std::vector<GPSSatellite> satellites_;
    bool satellitesFresh_ = false;

    // Owned by the fix pass.
    NmeaLineSplitter fixSplitter_;
    std::optional<GgaSentence> quality_;
    static constexpr int kWorstTalkerRank = 2;
    int bestTalkerRank_ = kWorstTalkerRank;
    std::optional<std::uint64_t> lastFixTime_;
    NmeaLineSplitter streamSplitter_;
    // Owned by the satellite pass.
    NmeaLineSplitter satelliteSplitter_;
    std::vector<GPSSatellite> group_;
    NmeaTalker groupTalker_{};
    int groupSentences_ = 0;
    int nextSentence_ = 0; // 0: waiting for the first sentence of a group
    bool groupCompleted_ = false;
    std::vector<SystemGroup> systems_;
    std::uint64_t completedGroups_ = 0;
};
