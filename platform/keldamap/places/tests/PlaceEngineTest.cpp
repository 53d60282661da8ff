/*
 * Drives the place engine the way the search and address book pages do and checks what comes back.
 * The fixture hands the engine host callbacks that record map centring and route points instead of
 * acting on a real map, so a test calls an operation and then compares the returned rows, the
 * recorded calls or the pixels drawn. Searches depend on the region and category set before them,
 * and shared actions depend on which search ran last.
 */
#include "keldamap/places/PlaceEngine.h"

#include "keldamap/core/Viewport.h"
#include "keldamap/core/tests/PlaceFixture.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace places_test;
using kelda::PlaceEngine;

namespace {

struct RoutePointCall
{
    char kind; // 's' start, 'v' via, 'e' end
    double lon, lat;
    QString label;
};

class PlaceEngineTest : public ::testing::Test
{
protected:
    FixtureMap map;
    QTemporaryDir dir;
    std::vector<std::array<double, 3>> centred;
    std::vector<RoutePointCall> routePoints;
    int repaints = 0;
    // Declared last because makeEngine uses the map, the folder and the recording members, which
    // must be initialised first. It is also destroyed first, while the callbacks' targets still
    // exist.
    std::unique_ptr<PlaceEngine> engine = makeEngine();

    // Every engine made here uses the same folder, so a new one finds the address book its
    // predecessor left, as after a restart.
    std::unique_ptr<PlaceEngine> makeEngine()
    {
        kelda::PlaceEngineHost host;
        host.centreOn = [this](double lon, double lat, double mpp) {
            centred.push_back({lon, lat, mpp});
        };
        // Makes one recorder per route operation, tagged with its own copy of kind. Returning true
        // reports that the host took the point.
        auto point = [this](char kind) {
            return [this, kind](double lon, double lat, const QString& label) {
                routePoints.push_back({kind, lon, lat, label});
                return true;
            };
        };
        host.setStart = point('s');
        host.addVia = point('v');
        host.setEnd = point('e');
        host.repaint = [this] { ++repaints; };
        // A view 1000 pixels to the degree with its top left corner at 116 E, 40 N.
        host.screenToLonLat = [](double x, double y, double& lon, double& lat) {
            lon = 116 + x / 1000;
            lat = 40 - y / 1000;
            return true;
        };
        return std::make_unique<PlaceEngine>(map.data, map.regions, dir.path(), host);
    }

    // Subcategory 0 admits all of major category 8. The searches that follow use this selection.
    void selectHealth()
    {
        engine->SetSearchRegion(1);
        engine->SetSearchCategory(8, 0);
    }

    // Pixels of the drawn overlays that are clearly the given colour.
    int countColour(QColor colour)
    {
        return CountDrawnColour(
            [this](QPainter& p, const kelda::Viewport& vp) { engine->Paint(p, vp, false); },
            colour);
    }
};

} // namespace

TEST_F(PlaceEngineTest, FourSearchesKeepTheirOwnResults)
{
    selectHealth();
    // The first argument of a search selects a city, and -1 covers the whole region: 5 places
    // here, against 4 when a later test asks for city 0.
    EXPECT_EQ(engine->SearchByCategory(-1), 5);
    EXPECT_EQ(engine->SearchByInitials(0, Q("zy")), 2);
    EXPECT_EQ(engine->SearchByKeyword(1, Q("医院")), 1); // 西城区: 儿童医院
    EXPECT_EQ(engine->SearchNearby(0, 116.10, 39.70, 1000), 2);

    EXPECT_EQ(engine->GetCategoryResultName(0), Q("东方中医院"));
    EXPECT_EQ(engine->GetInitialsResultName(1), Q("东方中医院"));
    EXPECT_EQ(engine->GetKeywordResultName(0), Q("儿童医院"));
    EXPECT_EQ(engine->GetNearbyResultName(1), Q("中医医院"));
    // The place lies 0.01 degrees of longitude away: 111,320 m × cos 39.7° × 0.01 is about 856 m.
    EXPECT_NEAR(engine->GetNearbyResultDistance(1), 856, 5);
    // With two hits, row 2 is past the end. The answer is -1 because 0 would be a valid distance.
    EXPECT_EQ(engine->GetNearbyResultDistance(2), -1);
    EXPECT_EQ(engine->GetCategoryResultName(5), QString());

    // A search of one kind replaces only its own results.
    EXPECT_EQ(engine->SearchByInitials(0, Q("")), 0);
    // A search that finds nothing still replaces the earlier rows of its kind.
    EXPECT_EQ(engine->GetInitialsResultName(0), QString());
    EXPECT_EQ(engine->GetCategoryResultName(0), Q("东方中医院"));
    engine->ReleaseCategorySearch();
    EXPECT_EQ(engine->GetCategoryResultName(0), QString());
    EXPECT_EQ(engine->GetKeywordResultName(0), Q("儿童医院"));
}

TEST_F(PlaceEngineTest, ResultsOutliveAReloadOfTheSheets)
{
    selectHealth();
    ASSERT_EQ(engine->SearchByKeyword(0, Q("人民")), 2);
    map.data.addSheet(TianjinSheet(), "天津市", 2, 22); // a map update replaces a sheet
    // The region index is derived from the sheets, so it is rebuilt after each change to them.
    map.regions.build(map.data);
    EXPECT_EQ(engine->GetKeywordResultName(0), Q("人民医院"));
    EXPECT_EQ(engine->SearchByCategory(0), 4);
    // Read after a search has already run on the reloaded sheets, so the keyword rows must not
    // follow the engine to its new index.
    EXPECT_EQ(engine->GetKeywordResultName(1), Q("社区诊所"));
}

TEST_F(PlaceEngineTest, ActionsResolveAgainstTheSearchTheCallingPageRanLast)
{
    selectHealth();
    engine->SearchByCategory(-1); // 东方中医院, 社区诊所, 儿童医院, 人民医院, 中医医院
    engine->SearchByInitials(-1, Q("zy")); // 中医医院, 东方中医院

    // The first-letter page shows its row 0 through the category operation.
    ASSERT_TRUE(engine->ShowCategoryResult(0, 5, 0));
    ASSERT_EQ(centred.size(), 1u);
    // The initials search ran last, so row 0 is 中医医院 at 116.11. Row 0 of the category results
    // would be 东方中医院 at 116.12.
    EXPECT_NEAR(centred[0][0], 116.11, 1e-6);
    EXPECT_EQ(centred[0][2], PlaceEngine::kStreetMetresPerPixel);
    // The category page's own actions still act on the category results.
    ASSERT_TRUE(engine->SetCategoryResultAsStart(0, 0));
    // Row 1 of the initials results is the same place as row 0 of the category results, hence the
    // equal labels of the first two route points below.
    ASSERT_TRUE(engine->SetInitialsResultAsEnd(1, 0));
    // Searching again makes the category results the newest, so the same call now shows 116.12.
    engine->SearchByCategory(-1);
    ASSERT_TRUE(engine->ShowCategoryResult(0, 5, 0));
    EXPECT_NEAR(centred.back()[0], 116.12, 1e-6);

    // The neighbourhood page acts through the keyword operations.
    engine->SearchByKeyword(-1, Q("人民"));       // 人民医院, 社区诊所
    engine->SearchNearby(-1, 116.13, 39.75, 100); // 社区诊所
    ASSERT_TRUE(engine->AddKeywordResultAsVia(0, 0));
    // The keyword results do have a row 1, but the newer nearby set alone decides: a row it lacks
    // fails and does not fall back to the older set.
    EXPECT_FALSE(engine->AddKeywordResultAsVia(1, 0)); // past the nearby results
    // With the nearby set released, the keyword results are the newest again and row 1 is 社区诊所.
    engine->ReleaseNearbySearch();
    ASSERT_TRUE(engine->AddKeywordResultAsVia(1, 0));
    engine->ReleaseKeywordSearch();
    EXPECT_FALSE(engine->SetKeywordResultAsStart(0, 0));

    // One start, one end and two vias; the two refused calls recorded nothing.
    ASSERT_EQ(routePoints.size(), 4u);
    EXPECT_EQ(routePoints[0].kind, 's');
    EXPECT_EQ(routePoints[0].label, Q("东方中医院"));
    EXPECT_EQ(routePoints[1].kind, 'e');
    EXPECT_EQ(routePoints[1].label, Q("东方中医院"));
    EXPECT_NEAR(routePoints[1].lon, 116.12, 1e-6);
    EXPECT_EQ(routePoints[2].label, Q("社区诊所"));
    EXPECT_EQ(routePoints[3].kind, 'v');
    EXPECT_EQ(routePoints[3].label, Q("社区诊所"));
    EXPECT_NEAR(routePoints[3].lat, 39.75, 1e-6);
}

TEST_F(PlaceEngineTest, SavedResultsAndEntriesPersistInTheAddressBook)
{
    engine->SetSearchRegion(1);
    engine->SetSearchCategory(3, 0);
    ASSERT_EQ(engine->SearchByKeyword(-1, Q("加油")), 1);
    ASSERT_TRUE(engine->SaveKeywordResultToAddressBook(0));
    EXPECT_FALSE(engine->SaveKeywordResultToAddressBook(1));
    // A view pixel, as the map view's "存入地址簿" passes it.
    ASSERT_TRUE(
        engine->AddAddressBookEntry(250, 300, 1, 0, Q("138"), Q("地址"), Q("公司"), Q("备注")));
    // The third argument says how to read the first two: 1 as a view pixel, 0 as longitude and
    // latitude. 7 is neither and is refused.
    EXPECT_FALSE(engine->AddAddressBookEntry(1, 1, 7, 0, {}, {}, Q("x"), {}));
    ASSERT_TRUE(engine->SetAddressBookType(1, 5));

    // The new engine is constructed before the assignment destroys the old one, so the entries
    // must be on disk without waiting for a shutdown.
    engine = makeEngine(); // the next start
    ASSERT_EQ(engine->GetAddressBookCount(), 2);
    EXPECT_EQ(engine->GetAddressBookName(0), Q("中石化加油站"));
    EXPECT_EQ(engine->GetAddressBookAddress(0), Q("西城区人民路8号"));
    EXPECT_EQ(engine->GetAddressBookPhone(0), Q("010-1234567"));
    EXPECT_EQ(engine->GetAddressBookType(0), 12); // a fuel station files as "加油站"
    EXPECT_NEAR(engine->GetAddressBookLongitude(0), 116.31, 1e-6);
    EXPECT_EQ(engine->GetAddressBookName(1), Q("公司"));
    EXPECT_EQ(engine->GetAddressBookNote(1), Q("备注"));
    EXPECT_EQ(engine->GetAddressBookType(1), 5);
    // Pixel 250, 300 converts to 116 + 250/1000 = 116.25 and 40 - 300/1000 = 39.7.
    EXPECT_NEAR(engine->GetAddressBookLongitude(1), 116.25, 1e-9);
    EXPECT_NEAR(engine->GetAddressBookLatitude(1), 39.7, 1e-9);
    EXPECT_EQ(engine->GetAddressBookType(2), -1);

    ASSERT_TRUE(engine->DeleteAddressBookEntry(0));
    // Deleting row 0 moves the later entry up, so a row number held from before now means another
    // entry.
    EXPECT_EQ(engine->GetAddressBookName(0), Q("公司"));
    engine->ClearAddressBook();
    EXPECT_EQ(makeEngine()->GetAddressBookCount(), 0);
}

TEST_F(PlaceEngineTest, ShownPlacesAndMarksAreDrawn)
{
    // These have to equal the colours the engine paints with, or the counts below stay at 0.
    const QColor mark(0xE5, 0x39, 0x35), bookMark(0x1E, 0x6F, 0xE0);
    selectHealth();
    engine->SearchByKeyword(-1, Q("人民医院"));
    // Searching alone draws no mark; the place has to be shown first.
    EXPECT_EQ(countColour(mark), 0);
    ASSERT_TRUE(engine->ShowKeywordResult(0, 5, 0));
    EXPECT_GT(countColour(mark), 50);
    ASSERT_TRUE(engine->ShowAddressBookEntry(0, 0, 0)); // removes the mark, even with no entry
    EXPECT_EQ(countColour(mark), 0);
    EXPECT_FALSE(engine->ShowKeywordResult(0, 3, 0));

    ASSERT_TRUE(engine->AddAddressBookEntry(116.10, 39.70, 0, 1, {}, {}, Q("家"), {}));
    // Adding an entry does not draw it. Book marks appear once they are switched on.
    EXPECT_EQ(countColour(bookMark), 0);
    engine->SetAddressBookMarksVisible(1);
    EXPECT_GT(countColour(bookMark), 50);
    ASSERT_TRUE(engine->ShowAddressBookEntry(0, 1, 0));
    EXPECT_EQ(centred.back()[2], 0); // mode 1 keeps the scale
    // Showing a book entry centres the map without setting the red mark of a search result.
    EXPECT_EQ(countColour(mark), 0);
}
