// The control's place and track operations reach their parts with the view and the route points
// wired.

#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/core/tests/TempProgramFolder.h"
#include "keldamap/places/PlaceEngine.h"
#include "keldamap/tracks/TrackEngine.h"

#include <gtest/gtest.h>

TEST(KeldaMapControlPlacesTest, TheControlForwardsToThePlacePart)
{
    TempProgramFolder program;
    KeldaMapControl map(program.folder(), program.mapFolder());
    map.resize(800, 600);

    map.SetSearchRegion(1);
    map.SetSearchCategory(3, 0);
    ASSERT_EQ(map.SearchByCategory(0), 2);
    ASSERT_EQ(map.GetCategoryResultName(0), QString::fromUtf8("停车场"));
    ASSERT_TRUE(map.ShowCategoryResult(0, 5, 0));
    EXPECT_NEAR(map.GetMapCenterLongitude(), 116.25, 1e-6);
    EXPECT_NEAR(map.GetMapCenterLatitude(), 39.725, 1e-6);
    EXPECT_NEAR(map.viewport().groundMetresPerPixel(), kelda::PlaceEngine::kStreetMetresPerPixel,
                1e-6);

    // The map view passes the clicked pixel; the entry lies where the map shows it.
    ASSERT_TRUE(map.AddAddressBookEntry(100, 200, 1, 0, {}, {}, QStringLiteral("x"), {}));
    EXPECT_NEAR(map.GetAddressBookLongitude(0), map.ScreenToLongitude(100, 200), 1e-9);
    EXPECT_NEAR(map.GetAddressBookLatitude(0), map.ScreenToLatitude(100, 200), 1e-9);

    map.SetRecordTrack(true);
    for (int s = 0; s < 3; ++s)
        map.SetGpsFix(116.2 + 0.001 * s, 39.7, 0, 90, 30, 2025, 12, 18, 9, 0, s, 5, 1, 1);
    map.SetRecordTrack(false);
    ASSERT_EQ(map.GetTrackCount(), 1);

    map.PrepareOverview();
    map.SetTrackOverview(0, 1, 1);
    EXPECT_TRUE(map.tracks().HidesVehicle());
    EXPECT_NEAR(map.GetMapCenterLongitude(), 116.201, 1e-6);
    map.SetTrackOverview(0, 0, 0);
    EXPECT_FALSE(map.tracks().HidesVehicle());
}
