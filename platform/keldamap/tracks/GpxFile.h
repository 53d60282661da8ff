#pragma once

// Tracks as GPX 1.1 documents, the exchange format every GPS tool reads: one <trk> with its
// name and one <trkseg> per segment of <trkpt lat lon> points, each with its <time> in UTC when
// known.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

namespace kelda {

constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();

struct TrackPoint
{
    double longitude = 0;
    double latitude = 0;
    qint64 utcMs = kNoTime; // milliseconds since 1970-01-01 UTC
};
using TrackSegment = std::vector<TrackPoint>;

struct GpxTrack
{
    QString name;
    std::vector<TrackSegment> segments;
};

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
// Larger documents are refused before they are parsed.
constexpr qint64 kMaxGpxBytes = 64ll << 20;
constexpr std::size_t kMaxGpxPoints = 2000000;

QByteArray WriteGpx(const GpxTrack& track);

// Reads the track points of every <trk> (and their segments) of a GPX 1.1 document; the name is
// that of the first track. False, with the reason, for anything else: not XML, another format or
// GPX version, a point without a valid latitude and longitude, no track point at all, too many.
bool ReadGpx(const QByteArray& bytes, GpxTrack& out, QString* error = nullptr);

} // namespace kelda
