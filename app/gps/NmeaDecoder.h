#pragma once

#include "gps/GPSFix.h"
#include "gps/NmeaLineSplitter.h"
#include "gps/NmeaSentence.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

// The fields of one RMC sentence as a fix; nullopt when the sentence is dropped
// (bad checksum, status V, too short a time, position or date).
std::optional<GPSFix> ParseFixSentence(std::string_view sentence);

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
    // Called with WM_GPS_FIX or WM_GPS_SATELLITES, on the thread of the pass,
    // after the data is in its list and with no lock held.
    using Notify = std::function<void(int message)>;

    // A GSV group announcing more satellites than this is not a real receiver's.
    static constexpr std::size_t kMaxGroupSatellites = 255;

    explicit NmeaDecoder(Notify notify);

    // One chunk read from the port. A zero byte ends the chunk; the unfinished
    // sentence before it is dropped, since the rest of that read is lost.
    void RunFixPass(std::string_view chunk);
    void RunSatellitePass(std::string_view chunk);

    // Appends the fix of an RMC sentence and notifies; false when dropped.
    bool DecodeFixSentence(std::string_view sentence);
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
    template <typename Decode>
    void RunPass(NmeaLineSplitter& splitter, std::string_view chunk, SentenceKind kind,
                 Decode&& decode);

    Notify notify_;

    std::mutex fixLock_;
    std::vector<GPSFix> fixes_;

    std::mutex satelliteLock_;
    std::vector<GPSSatellite> satellites_;
    bool satellitesFresh_ = false;

    // Owned by the fix pass.
    NmeaLineSplitter fixSplitter_;
    // Owned by the satellite pass.
    NmeaLineSplitter satelliteSplitter_;
    std::vector<GPSSatellite> group_;
    int groupSentences_ = 0;
    int nextSentence_ = 0; // 0: waiting for the first sentence of a group
    bool groupCompleted_ = false;
};
