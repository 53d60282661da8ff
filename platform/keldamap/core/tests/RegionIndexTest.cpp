#include "keldamap/core/RegionIndex.h"

#include "keldamap/core/MapData.h"
#include "keldamap/core/tests/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace kelda;

TEST(RegionIndex, FindsTheRegionUnderAPointWithinTheTolerance)
{
    TempProgramFolder program;
    MapData data;
    ASSERT_EQ(data.loadInstalled((program.path / "map").string()), 2);
    RegionIndex regions;
    regions.build(data);

    // The two regions meet at 116.5 E, both span 39.5 .. 40.0 N. At 39.75 N 0.001 degree of
    // longitude is about 86 m.
    struct Case
    {
        double lon, lat, tolerance;
        int region;
    };
    const Case cases[] = {
        {116.25, 39.75, 0, 1},    // inside Beijing's fixture
        {116.75, 39.75, 200, 3},  // inside Tianjin's
        {115.999, 39.75, 200, 1}, // 86 m west of Beijing: within the tolerance
        {115.99, 39.75, 200, 0},  // 860 m west: too far
        {115.99, 39.75, 1000, 1}, // unless the tolerance reaches
        {117.002, 39.75, 200, 3}, // east of Tianjin
        {116.75, 40.001, 200, 3}, // 111 m north of Tianjin
        {116.75, 40.01, 200, 0},  {300.0, 39.75, 200, 0}, // not a place on the globe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lon) + " " + std::to_string(c.lat));
        EXPECT_EQ(regions.findRegionAt(c.lon, c.lat, c.tolerance), c.region);
    }
}

TEST(RegionIndex, ListsTheCitiesOfARegion)
{
    TempProgramFolder program;
    MapData data;
    data.loadInstalled((program.path / "map").string());
    RegionIndex regions;
    regions.build(data);
    ASSERT_EQ(regions.citiesOf(1).size(), 1u);
    EXPECT_EQ(regions.citiesOf(1)[0].name, "东城区");
    EXPECT_EQ(regions.citiesOf(3)[0].name, "和平区");
    EXPECT_TRUE(regions.citiesOf(2).empty());
    EXPECT_TRUE(regions.citiesOf(33).empty());
    EXPECT_EQ(regions.cityIndexAt(1, 116.2, 39.7), 0);
    EXPECT_EQ(regions.cityIndexAt(2, 116.2, 39.7), -1);
}
