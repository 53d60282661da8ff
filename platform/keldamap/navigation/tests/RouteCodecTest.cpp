/*
 * Encodes a small planned route, then feeds the bytes back through RouteDataInput one at a time or
 * through DecodeRoute in one go. Tampering is tried at three depths: header bytes refused on
 * arrival, payload damage that fails the whole, and well-formed bytes whose content is no route.
 * An input that has refused a byte stays refusing until finish() is called, which also empties it
 * for the next run.
 */
#include "keldamap/navigation/RouteCodec.h"

#include "TestNetworks.h"

#include <gtest/gtest.h>

using namespace kelda;
using namespace kelda::testing;

namespace {

// The two roads cross at the origin. The route runs 800 m east, 600 m north to the via point, then
// back and on south for 1300 m, so it has three stops, both names and several maneuvers to encode.
Route SampleRoute()
{
    SheetBuilder b = Sheet();
    b.addRoad(FeatureClass::Primary, {At(-1000, 0), At(0, 0), At(1000, 0)}, "长安街");
    b.addRoad(FeatureClass::Secondary, {At(0, -1000), At(0, 0), At(0, 1000)}, "王府井大街");
    const RoadNetwork net = NetworkOf(b);
    Route r;
    // ASSERT_TRUE cannot be used here because it returns without a value; a failed plan is
    // reported and the callers still get a route.
    EXPECT_TRUE(Plan(net, {At(-800, 0), At(0, 600), At(0, -700)}, RoutePreference::Time, r));
    return r;
}

// A fatal check in here ends only this helper, not the test that called it. The size checks are
// fatal because the loops index both routes.
void ExpectSame(const Route& a, const Route& b)
{
    EXPECT_EQ(a.preference, b.preference);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.names, b.names);
    ASSERT_EQ(a.spans.size(), b.spans.size());
    for (std::size_t i = 0; i < a.spans.size(); ++i) {
        EXPECT_EQ(a.spans[i].firstPoint, b.spans[i].firstPoint);
        EXPECT_EQ(a.spans[i].lastPoint, b.spans[i].lastPoint);
        EXPECT_EQ(a.spans[i].name, b.spans[i].name);
        EXPECT_EQ(a.spans[i].roadClass, b.spans[i].roadClass);
        EXPECT_EQ(a.spans[i].speedKmh, b.spans[i].speedKmh);
        // Times may differ by up to a millisecond after a round trip, while indices, classes and
        // speeds must match exactly.
        EXPECT_NEAR(a.spans[i].timeS, b.spans[i].timeS, 0.001);
    }
    ASSERT_EQ(a.stops.size(), b.stops.size());
    for (std::size_t i = 0; i < a.stops.size(); ++i) {
        EXPECT_EQ(a.stops[i].kind, b.stops[i].kind);
        EXPECT_EQ(a.stops[i].requested, b.stops[i].requested);
        EXPECT_EQ(a.stops[i].label, b.stops[i].label);
        EXPECT_EQ(a.stops[i].pointIndex, b.stops[i].pointIndex);
    }
    ASSERT_EQ(a.maneuvers.size(), b.maneuvers.size());
    for (std::size_t i = 0; i < a.maneuvers.size(); ++i) {
        EXPECT_EQ(a.maneuvers[i].pointIndex, b.maneuvers[i].pointIndex);
        EXPECT_EQ(a.maneuvers[i].turnCode, b.maneuvers[i].turnCode);
        EXPECT_EQ(a.maneuvers[i].name, b.maneuvers[i].name);
        EXPECT_EQ(a.maneuvers[i].stop, b.maneuvers[i].stop);
    }
    EXPECT_NEAR(a.lengthM(), b.lengthM(), 1e-6);
}

// Stops at the first byte that put() answers with -1 and reports its index. When all bytes are
// taken, refusedAt keeps its old value.
bool FeedAll(RouteDataInput& in, const std::vector<std::uint8_t>& bytes, std::size_t* refusedAt)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (in.put(bytes[i]) == -1) {
            *refusedAt = i;
            return false;
        }
    return true;
}

TEST(RouteCodec, RoundTripsARouteByteByByte)
{
    const Route original = SampleRoute();
    ASSERT_GE(original.stops.size(), 3u);
    const std::vector<std::uint8_t> bytes = EncodeRoute(original);
    RouteDataInput in;
    std::size_t refusedAt = 0;
    ASSERT_TRUE(FeedAll(in, bytes, &refusedAt));
    Route restored;
    ASSERT_TRUE(in.finish(restored));
    ExpectSame(original, restored);
    // The input is empty again: the same bytes restore the same route a second time.
    ASSERT_TRUE(FeedAll(in, bytes, &refusedAt));
    ASSERT_TRUE(in.finish(restored));
}

TEST(RouteCodec, RefusesForeignBytesAsTheyArrive)
{
    const std::vector<std::uint8_t> bytes = EncodeRoute(SampleRoute());
    struct Case
    {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        std::size_t refusedAt; // the version is known once both its bytes are in
    };
    // Offsets count from the start of the encoding. The version begins at byte 4 but is judged at
    // byte 5, and byte 11 is the last of the 12 header bytes, so an oversized payload is refused
    // before any of it arrives.
    const Case cases[] = {
        {"another file's magic", 0, 'X', 0},
        {"a later version", 4, 2, 5},
        {"a payload beyond any route", 11, 0x7F, 11},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[c.at] = c.value;
        RouteDataInput in;
        std::size_t refusedAt = 0;
        EXPECT_FALSE(FeedAll(in, damaged, &refusedAt)) << c.what;
        EXPECT_EQ(refusedAt, c.refusedAt) << c.what;
        Route out;
        EXPECT_FALSE(in.finish(out)) << c.what;
    }
    // Out-of-range values and bytes beyond the announced length are refused too.
    RouteDataInput in;
    // put() takes an int, so a value that does not fit a byte has to be refused rather than cut to
    // 0.
    EXPECT_EQ(in.put(256), -1);
    EXPECT_EQ(in.put('K'), -1); // and everything after, until the input is finished
    Route out;
    // Although it fails, this call clears the refusal; without it the next feed would stop at
    // index 0.
    EXPECT_FALSE(in.finish(out));
    std::size_t refusedAt = 0;
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(FeedAll(in, longer, &refusedAt));
    // All genuine bytes were taken and only the extra one, at index bytes.size(), was refused.
    EXPECT_EQ(refusedAt, bytes.size());
}

TEST(RouteCodec, DamagedBytesNeverGiveARoute)
{
    const Route original = SampleRoute();
    const std::vector<std::uint8_t> bytes = EncodeRoute(original);
    // Starts as a full copy, so that a decode that wrote even part of its result before failing
    // would show at the end.
    Route out = original;
    // Every single flipped bit past the header, and every truncation, fails the whole.
    for (std::size_t i = 12; i < bytes.size(); ++i) {
        std::vector<std::uint8_t> damaged = bytes;
        // One bit per byte, moving with the index: byte 12 flips bit 4 (0x10), byte 13 bit 5.
        damaged[i] ^= std::uint8_t(1u << (i % 8));
        ASSERT_FALSE(DecodeRoute(damaged.data(), damaged.size(), out)) << "byte " << i;
    }
    // Lengths 0, 7, 14 and so on cover an empty input, cuts inside the header and cuts inside the
    // payload.
    for (std::size_t size = 0; size < bytes.size(); size += 7)
        ASSERT_FALSE(DecodeRoute(bytes.data(), size, out)) << "size " << size;
    // A failed decode leaves the route it was given as it was.
    ExpectSame(original, out);
}

TEST(RouteCodec, ChecksTheContentEvenWithAGoodChecksum)
{
    // Bytes that pass the checksum but describe no route: each must be refused on its own.
    const Route good = SampleRoute();
    std::vector<std::pair<const char*, Route>> bad;
    Route r = good;
    // lastPoint is an inclusive index, so with 10 points the largest valid value is 9 and this one
    // is 10.
    r.spans.back().lastPoint = static_cast<std::uint32_t>(r.points.size());
    bad.push_back({"a span past the last point", r});
    r = good;
    r.stops.front().kind = RouteStop::Via;
    bad.push_back({"no start", r});
    r = good;
    r.maneuvers.front().name = 9999;
    bad.push_back({"a name that is not there", r});
    r = good;
    r.maneuvers.back().turnCode = kTurnLeft;
    // The stop is cleared as well, so that the last maneuver is a consistent plain turn and lacks
    // only the destination.
    r.maneuvers.back().stop = -1;
    bad.push_back({"no destination", r});
    r = good;
    r.points.resize(1);
    bad.push_back({"one point", r});
    r = good;
    r.spans.front().roadClass = FeatureClass::Water;
    bad.push_back({"a lake for a road", r});
    for (const auto& [what, route] : bad) {
        // EncodeRoute writes the broken route as it is, with a checksum that fits, so the refusal
        // has to come from the checks on the content.
        const std::vector<std::uint8_t> bytes = EncodeRoute(route);
        Route out;
        EXPECT_FALSE(DecodeRoute(bytes.data(), bytes.size(), out)) << what;
    }
}

} // namespace
