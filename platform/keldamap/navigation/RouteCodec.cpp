/*
 * Stores a Route as a block of bytes and restores it: a header, a payload and a checksum over
 * both. EncodeRoute() and DecodeRoute() must handle the fields in the same order and widths, so a
 * change to one needs the same change in the other. RouteDataInput gathers a block byte by byte,
 * refuses it as soon as its header or length does not fit, and leaves the full check to
 * DecodeRoute().
 */
#include "keldamap/navigation/RouteCodec.h"

#include "sheet/ByteStream.h"
#include "sheet/Crc32.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kelda {
namespace {

constexpr char kMagic[4] = {'K', 'R', 'T', 'D'};
// Four magic bytes, a 16-bit version, 16 bits written as zero and skipped on reading, and the
// 32-bit payload length.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kCrcBytes = 4;

bool ValidPoint(std::int32_t lon, std::int32_t lat)
{
    return lon >= -kMaxLongitudeUnits && lon <= kMaxLongitudeUnits && lat >= -kMaxLatitudeUnits &&
           lat <= kMaxLatitudeUnits;
}

// Two ranges, because TurnCode has no values 9 and 10.
bool KnownTurnCode(int code)
{
    return (code >= kTurnStraight && code <= kTurnEnterSideRoad) ||
           (code >= kTurnOffTrackLeft && code <= kTurnTurnRound);
}

} // namespace

std::vector<std::uint8_t> EncodeRoute(const Route& route)
{
    // The payload gets a writer of its own, since the header in front of it states its length.
    ByteWriter p;
    p.u8(static_cast<std::uint8_t>(route.preference));
    p.u32(static_cast<std::uint32_t>(route.names.size()));
    for (const std::string& name : route.names)
        p.text16(name);
    p.u32(static_cast<std::uint32_t>(route.points.size()));
    for (GeoPoint pt : route.points) {
        p.i32(pt.lon);
        p.i32(pt.lat);
    }
    p.u32(static_cast<std::uint32_t>(route.spans.size()));
    for (const RouteSpan& s : route.spans) {
        p.u32(s.firstPoint);
        p.u32(s.lastPoint);
        p.u32(s.name);
        p.u8(static_cast<std::uint8_t>(s.roadClass));
        p.u8(s.flags);
        p.u16(s.speedKmh);
        // Times are kept as whole milliseconds, capped at the 32-bit maximum: 12.3456 s is stored
        // as 12346 and comes back as 12.346 s.
        p.u32(static_cast<std::uint32_t>(std::min(std::llround(s.timeS * 1000), 0xFFFFFFFFll)));
    }
    p.u32(static_cast<std::uint32_t>(route.stops.size()));
    for (const RouteStop& s : route.stops) {
        p.u8(s.kind);
        p.i32(s.requested.lon);
        p.i32(s.requested.lat);
        p.u32(s.pointIndex);
        p.text16(s.label);
    }
    p.u32(static_cast<std::uint32_t>(route.maneuvers.size()));
    for (const Maneuver& m : route.maneuvers) {
        p.u32(m.pointIndex);
        p.u8(static_cast<std::uint8_t>(m.turnCode));
        p.u32(m.name);
        p.i32(m.stop);
    }

    ByteWriter w;
    w.raw(kMagic, 4);
    w.u16(kRouteDataVersion);
    w.u16(0);
    w.u32(static_cast<std::uint32_t>(p.size()));
    w.raw(p.bytes().data(), p.size());
    // The checksum is computed before it is appended, so it covers the header and the payload but
    // not itself.
    w.u32(Crc32(w.bytes().data(), w.size()));
    return std::move(w.bytes());
}

// Builds the route in a local object and assigns `out` only after the last check, so a refused
// block leaves the caller's route as it was.
bool DecodeRoute(const std::uint8_t* data, std::size_t size, Route& out)
{
    if (!data || size < kHeaderBytes + kCrcBytes || std::memcmp(data, kMagic, 4) != 0)
        return false;
    ByteReader header(data + 4, kHeaderBytes - 4);
    const std::uint16_t version = header.u16();
    header.u16();
    const std::uint32_t payload = header.u32();
    // The size must match exactly: a payload of 100 bytes needs a block of 12 + 100 + 4 = 116.
    if (version != kRouteDataVersion || payload > kMaxRoutePayload ||
        size != kHeaderBytes + payload + kCrcBytes)
        return false;
    ByteReader crc(data + size - kCrcBytes, kCrcBytes);
    if (crc.u32() != Crc32(data, size - kCrcBytes))
        return false;

    ByteReader r(data + kHeaderBytes, payload);
    Route route;
    const std::uint8_t preference = r.u8();
    if (preference != 1 && preference != 2)
        return false;
    route.preference = static_cast<RoutePreference>(preference);

    const std::uint32_t names = r.u32();
    // Each count is tested against the remaining data before it sizes a container, so a false
    // count cannot ask for a huge allocation.
    if (!r.canHold(names, 2))
        return false;
    route.names.reserve(names);
    for (std::uint32_t i = 0; i < names; ++i)
        route.names.push_back(r.text16());
    // kNoString is accepted as well, being the mark for no name.
    auto validName = [&](std::uint32_t n) { return n == kNoString || n < route.names.size(); };

    const std::uint32_t points = r.u32();
    if (points < 2 || !r.canHold(points, 8))
        return false;
    route.points.resize(points);
    for (GeoPoint& pt : route.points) {
        pt.lon = r.i32();
        pt.lat = r.i32();
        if (!ValidPoint(pt.lon, pt.lat))
            return false;
    }

    // Spans cover the polyline from its first point to its last, one after another.
    const std::uint32_t spans = r.u32();
    // A stored span takes 20 bytes: three 32-bit fields, two single bytes, a 16-bit speed and a
    // 32-bit time. The figure has to follow any change to the record.
    if (spans == 0 || !r.canHold(spans, 20))
        return false;
    route.spans.resize(spans);
    std::uint32_t expectedFirst = 0;
    for (RouteSpan& s : route.spans) {
        s.firstPoint = r.u32();
        s.lastPoint = r.u32();
        s.name = r.u32();
        const std::uint8_t cls = r.u8();
        s.flags = r.u8();
        s.speedKmh = r.u16();
        s.timeS = r.u32() / 1000.0;
        // Each span must start where the one before ended and advance by at least one point. With
        // five points, spans 0-2 and 2-4 pass, while 0-2 and 3-4 fail.
        if (s.firstPoint != expectedFirst || s.lastPoint <= s.firstPoint || s.lastPoint >= points ||
            !validName(s.name) || !IsKnownFeatureClass(cls) ||
            !IsRoadClass(static_cast<FeatureClass>(cls)) || s.speedKmh == 0)
            return false;
        s.roadClass = static_cast<FeatureClass>(cls);
        expectedFirst = s.lastPoint;
    }
    if (expectedFirst != points - 1)
        return false;

    // A start, any via points, a destination, in the order the route passes them.
    const std::uint32_t stops = r.u32();
    if (stops < 2 || !r.canHold(stops, 15))
        return false;
    route.stops.resize(stops);
    std::uint32_t lastPoint = 0;
    for (std::uint32_t i = 0; i < stops; ++i) {
        RouteStop& s = route.stops[i];
        const std::uint8_t kind = r.u8();
        s.requested.lon = r.i32();
        s.requested.lat = r.i32();
        s.pointIndex = r.u32();
        s.label = r.text16();
        // The kind follows from the position in the list, so the stored one serves as a check.
        const std::uint8_t expected = i == 0           ? RouteStop::Start
                                      : i + 1 == stops ? RouteStop::End
                                                       : RouteStop::Via;
        // Two stops may share a point but none may lie before its predecessor, and the first must
        // be at point 0.
        if (kind != expected || !ValidPoint(s.requested.lon, s.requested.lat) ||
            s.pointIndex >= points || s.pointIndex < lastPoint || (i == 0 && s.pointIndex != 0))
            return false;
        s.kind = static_cast<RouteStop::Kind>(kind);
        lastPoint = s.pointIndex;
    }

    const std::uint32_t maneuvers = r.u32();
    if (maneuvers == 0 || !r.canHold(maneuvers, 13))
        return false;
    route.maneuvers.resize(maneuvers);
    lastPoint = 0;
    for (Maneuver& m : route.maneuvers) {
        m.pointIndex = r.u32();
        m.turnCode = r.u8();
        m.name = r.u32();
        m.stop = r.i32();
        const bool stopCode = m.turnCode == kTurnViaPoint || m.turnCode == kTurnDestination;
        // Via points and destinations must name an existing stop, and other codes must carry -1.
        // Point indices may repeat, as a turn and a tunnel portal can fall on one point.
        if (m.pointIndex >= points || m.pointIndex < lastPoint || !KnownTurnCode(m.turnCode) ||
            !validName(m.name) || (stopCode != (m.stop >= 0)) ||
            m.stop >= static_cast<std::int32_t>(stops) || m.stop < -1)
            return false;
        lastPoint = m.pointIndex;
    }
    // The list has to end with the arrival at the last stop.
    if (route.maneuvers.back().turnCode != kTurnDestination ||
        route.maneuvers.back().stop != static_cast<std::int32_t>(stops - 1))
        return false;
    // The reader's state is asked once after all reads, and bytes left over also refuse the block.
    if (!r.ok() || r.remaining() != 0)
        return false;
    // The running distances are not stored, so they are rebuilt from the points here.
    route.measure();
    out = std::move(route);
    return true;
}

// Returns how many bytes are held, or -1 on refusal. After a refusal every further byte is refused
// until reset() or finish().
int RouteDataInput::put(int byte)
{
    if (refused_ || byte < 0 || byte > 255) {
        refused_ = true;
        return -1;
    }
    const std::size_t at = bytes_.size();
    bytes_.push_back(static_cast<std::uint8_t>(byte));
    bool fits = true;
    // The version is tested at its second byte, low byte first, and the length from index 11 on,
    // when its four bytes are complete. For a payload of 100, the 117th byte is refused.
    if (at < 4)
        fits = bytes_[at] == static_cast<std::uint8_t>(kMagic[at]);
    else if (at == 5)
        fits = (bytes_[4] | bytes_[5] << 8) == kRouteDataVersion;
    else if (at >= kHeaderBytes - 1) {
        ByteReader length(bytes_.data() + 8, 4);
        const std::uint32_t payload = length.u32();
        fits = payload <= kMaxRoutePayload && bytes_.size() <= kHeaderBytes + payload + kCrcBytes;
    }
    if (!fits) {
        refused_ = true;
        bytes_.clear();
        return -1;
    }
    return static_cast<int>(std::min<std::size_t>(bytes_.size(), std::numeric_limits<int>::max()));
}

// Clears the collected bytes whether or not they decode, so the next block starts afresh.
bool RouteDataInput::finish(Route& out)
{
    const bool ok = !refused_ && DecodeRoute(bytes_.data(), bytes_.size(), out);
    reset();
    return ok;
}

void RouteDataInput::reset()
{
    bytes_.clear();
    bytes_.shrink_to_fit();
    refused_ = false;
}

} // namespace kelda
