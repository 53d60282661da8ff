/*
 * Builds up the start, via and end points of a route request and reads them back as an ordered
 * list of stops. Via points are addressed by a number from 1, and the changing calls report
 * through their result whether they did anything.
 */
#include "keldamap/navigation/RoutePoints.h"

#include <gtest/gtest.h>

namespace {

// The latitude is fixed at 30, so the longitude alone tells the points apart.
kelda::RoutePoint Point(double lon, const char* label)
{
    kelda::RoutePoint p;
    p.requested = kelda::GeoPointFromDegrees(lon, 30);
    p.label = QString::fromUtf8(label);
    return p;
}

} // namespace

TEST(RoutePoints, ViaPointsAreNumberedFromOneAndLimitedToSixteen)
{
    kelda::RoutePoints points;
    for (std::size_t i = 0; i < kelda::RoutePoints::kMaxViaPoints; ++i)
        ASSERT_TRUE(points.addVia(Point(110 + 0.01 * double(i), "途经点")));
    EXPECT_TRUE(points.viasFull());
    EXPECT_FALSE(points.addVia(Point(111, "途经点")));

    // 17 is one past the limit of 16, so with the list full both ends of the valid range are
    // tested.
    for (int bad : {0, -1, 17})
        EXPECT_FALSE(points.deleteVia(bad)) << bad;
    ASSERT_TRUE(points.deleteVia(1));
    EXPECT_EQ(points.vias().size(), 15u);
    // The first point added was at 110 and the second at 110.01, so the rest moved up in order.
    EXPECT_EQ(points.vias().front().requested, kelda::GeoPointFromDegrees(110.01, 30));
    EXPECT_TRUE(points.clearVias());
    // Clearing an empty list returns false, since there was nothing to remove.
    EXPECT_FALSE(points.clearVias());
}

TEST(RoutePoints, StopsRunFromTheStartOrTheGivenPlaceThroughTheViasToTheEnd)
{
    kelda::RoutePoints points;
    points.setStart(Point(110, "起点"));
    ASSERT_TRUE(points.addVia(Point(111, "甲")));
    ASSERT_TRUE(points.addVia(Point(112, "乙")));
    points.setEnd(Point(113, "终点"));

    const auto stops = points.stops();
    ASSERT_EQ(stops.size(), 4u);
    EXPECT_EQ(stops[0].kind, kelda::RouteStop::Start);
    EXPECT_EQ(stops[0].label, "起点");
    EXPECT_EQ(stops[1].label, "甲");
    EXPECT_EQ(stops[2].kind, kelda::RouteStop::Via);
    EXPECT_EQ(stops[3].kind, kelda::RouteStop::End);
    EXPECT_EQ(stops[3].requested, kelda::GeoPointFromDegrees(113, 30));

    const kelda::GeoPoint here = kelda::GeoPointFromDegrees(109, 30);
    const auto fromHere = points.stopsFrom(here, "当前位置");
    // Still four stops: the given place replaces the stored start instead of being put in front of
    // it.
    ASSERT_EQ(fromHere.size(), 4u);
    EXPECT_EQ(fromHere[0].requested, here);
    EXPECT_EQ(fromHere[0].label, "当前位置");
}
