// Routes on the sample map the build makes: the program's default sheets (the overview and
// Beijing) and every sheet of the sample map server.

#include "RouteReport.h"
#include "keldamap/core/MapData.h"
#include "keldamap/navigation/NavigationEngine.h"
#include "keldamap/navigation/testing/ReferenceCheck.h"
#include "sheet/GeoMath.h"

#include <QJsonArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace routetool;

namespace {

// Both macros must be string literals for QStringLiteral. kProgram holds its sheets in map/: the
// tests that load it directly append that, while RunRoute finds it by itself. kServerMap is loaded
// as it stands.
const QString kProgram = QStringLiteral(SAMPLE_PROGRAM_DIR);
const QString kServerMap = QStringLiteral(SAMPLE_SERVER_MAP_DIR);

const LonLat kTiananmen{116.3975, 39.9087};
const LonLat kCapitalAirport{116.5975, 40.0799};
const LonLat kTianjin{117.2008, 39.1256};
const LonLat kShanghai{121.4737, 31.2304};
const LonLat kGuangzhou{113.2644, 23.1291};
// Real roads imported beside the generated Beijing sheet 1101.
const int kImportedSheets[] = {11081, 11082, 11051};
const int kBeijing = 1101;

const kelda::LoadedSheet& SheetOf(const kelda::MapData& map, int sheet)
{
    const kelda::LoadedSheet* s = map.findSheet(sheet);
    EXPECT_NE(s, nullptr) << sheet;
    return *s;
}

// Looks for the exact text, so a name that merely contains it does not count.
bool Holds(const kelda::StringPool& pool, const std::string& text)
{
    const auto& all = pool.strings();
    return std::find(all.begin(), all.end(), text) != all.end();
}

bool Imported(int sheet)
{
    return std::find(std::begin(kImportedSheets), std::end(kImportedSheets), sheet) !=
           std::end(kImportedSheets);
}

// Fills the request directly, without the checks of ParseArguments, and loads the sheets anew on
// each call. With the default speed of 0 the trip is planned but not driven, and the report has no
// prompts.
int Route(const QString& map, std::vector<LonLat> points, int preference, QJsonObject& report,
          double driveKmh = 0)
{
    RouteRequest r;
    r.mapFolder = map;
    r.points = std::move(points);
    r.preference = preference;
    r.driveKmh = driveKmh;
    return RunRoute(r, {}, report);
}

// Contracting the bigger sheets takes minutes under the sanitizers: the hierarchies are checked
// on the sheets up to this size, the plain and landmark searches on all of them.
constexpr std::size_t kHierarchyCheckedEdges = 2500;

TEST(SampleRoutes, EverySheetAgreesWithTheReferenceSearch)
{
    kelda::MapData map;
    ASSERT_GE(map.loadInstalled(kServerMap.toStdString()), 5);
    for (const auto& sheet : map.sheets()) {
        const kelda::RoadGraphSheet& roads = sheet->content.roads;
        const kelda::testing::ReferenceComparison c = kelda::testing::CompareWithReference(
            roads, 40, sheet->sheet, roads.edges.size() <= kHierarchyCheckedEdges);
        EXPECT_EQ(c.mismatches, 0) << "sheet " << sheet->sheet << ": " << c.firstMismatch;
        // Guards against an empty success: no mismatches would mean little if hardly any pairs had
        // been compared.
        EXPECT_GT(c.compared, 100) << "sheet " << sheet->sheet;
    }
}

TEST(SampleRoutes, RoadsLeavingASheetGoOnInTheNext)
{
    kelda::MapData map;
    ASSERT_GE(map.loadInstalled(kServerMap.toStdString()), 5);
    kelda::RoadNetwork net;
    net.buildLayered(kelda::NetworkSheetsOf(map));
    // Counts edge ends at each node of the joined network. A road that stops at a sheet's border
    // leaves a node of degree 1, and one that goes on gives at least 2.
    std::vector<int> degree(net.nodeCount(), 0);
    for (std::uint32_t e = 0; e < net.edgeCount(); ++e) {
        ++degree[net.edge(e).from];
        ++degree[net.edge(e).to];
    }
    // The generated sheets agree on every border point; an imported sheet's clipped roads meet
    // the generated streets only where one comes near, so only some of its border nodes go on.
    int borderNodes = 0;
    for (const auto& sheet : map.sheets()) {
        int importedJoined = 0;
        for (const kelda::RoadNode& b : sheet->content.roads.nodes) {
            if (!(b.flags & kelda::kBorderNode))
                continue;
            ++borderNodes;
            int joined = 0;
            // The border node comes from the sheet and its index in the joined network is not at
            // hand, so it is found again by position. The maximum is taken, not the sum: two
            // unjoined ends lying on the same spot have degree 1 each, which would add up to 2 and
            // hide the gap.
            for (std::uint32_t n = 0; n < net.nodeCount(); ++n)
                if (kelda::DistanceMetres(net.node(n), b.position) <=
                    kelda::RoadNetwork::kJoinMetres)
                    joined = std::max(joined, degree[n]);
            if (Imported(sheet->sheet)) {
                // For an imported sheet the joined nodes are counted rather than each being
                // required, and the total is judged after the loop.
                importedJoined += joined >= 2;
                continue;
            }
            EXPECT_GE(joined, 2) << "sheet " << sheet->sheet << " border node at "
                                 << kelda::UnitsToDegrees(b.position.lon) << ","
                                 << kelda::UnitsToDegrees(b.position.lat);
        }
        if (Imported(sheet->sheet)) {
            EXPECT_GE(importedJoined, 4) << "sheet " << sheet->sheet;
        }
    }
    // Without border nodes the checks on the generated sheets would pass untested, so a minimum
    // number is required.
    EXPECT_GT(borderNodes, 50);
}

TEST(SampleRoutes, TripsFromTheImportedSheetsReachTiananmen)
{
    kelda::MapData map;
    ASSERT_EQ(map.loadInstalled((kProgram + QStringLiteral("/map")).toStdString()), 5);
    const kelda::StringPool& beijing = SheetOf(map, kBeijing).content.roads.strings;
    for (int sheet : kImportedSheets) {
        const kelda::SheetContent& content = SheetOf(map, sheet).content;
        const kelda::GeoBox& box = content.drawing.bounds;
        // Each bound is halved before the addition, which keeps the sum inside the bounds' own
        // range; adding first could overflow an integer coordinate.
        const LonLat centre{kelda::UnitsToDegrees(box.minLon / 2 + box.maxLon / 2),
                            kelda::UnitsToDegrees(box.minLat / 2 + box.maxLat / 2)};
        for (int preference : {1, 2}) {
            // Sheet and preference share one number in a failure message: 110812 is sheet 11081
            // with preference 2.
            SCOPED_TRACE(sheet * 10 + preference);
            QJsonObject report;
            ASSERT_EQ(Route(kProgram, {centre, kTiananmen}, preference, report), kRouted)
                << report[QStringLiteral("error")].toString().toStdString();
            // Real street names first, the generated city's at the end.
            bool real = false, generated = false;
            for (const QJsonValue& row : report[QStringLiteral("road_book")].toArray()) {
                const std::string name =
                    row.toObject()[QStringLiteral("name")].toString().toStdString();
                if (name.empty())
                    continue;
                // A name found on both sheets proves nothing about where the route ran, so a row
                // counts when exactly one of the two holds it. The order of the rows is not
                // checked.
                const bool inImport = Holds(content.roads.strings, name);
                const bool inBeijing = Holds(beijing, name);
                real |= inImport && !inBeijing;
                generated |= inBeijing && !inImport;
            }
            EXPECT_TRUE(real && generated);
        }
    }
}

TEST(SampleRoutes, CitiesJoinOverTheOverviewsNationalRoads)
{
    struct Trip
    {
        // With three points the middle one becomes a via, so the second trip has to pass Tianjin
        // on its way to Shanghai.
        std::vector<LonLat> points;
        double minKm, maxKm;
    } trips[] = {
        {{kTiananmen, kTianjin}, 100, 180},
        {{kTiananmen, kTianjin, kShanghai}, 1000, 1600},
        {{kTianjin, kGuangzhou}, 1800, 2600},
    };
    for (const Trip& t : trips)
        for (int preference : {1, 2}) {
            QJsonObject report;
            ASSERT_EQ(Route(kServerMap, t.points, preference, report), kRouted)
                << report[QStringLiteral("error")].toString().toStdString();
            // The bands are wide because both preferences must fit in them. They catch a route
            // that skips a leg or makes a huge detour, not small changes in length.
            const double km = report[QStringLiteral("length_m")].toDouble() / 1000;
            EXPECT_GT(km, t.minKm);
            EXPECT_LT(km, t.maxKm);
        }
}

TEST(SampleRoutes, EveryTripInsideBeijingRoutesOnTheDefaultSheets)
{
    QJsonObject report;
    ASSERT_EQ(Route(kProgram, {kTiananmen, kCapitalAirport}, 2, report), kRouted)
        << report[QStringLiteral("error")].toString().toStdString();
    // The two points lie about 26 km apart in a straight line, so 40 km leaves room for the street
    // pattern but not for a long way round.
    EXPECT_LT(report[QStringLiteral("length_m")].toDouble(), 40000);

    // Random points of the city and its suburbs, start and end often on different networks
    // before the sheets were layered.
    kelda::MapData map;
    ASSERT_EQ(map.loadInstalled((kProgram + QStringLiteral("/map")).toStdString()), 5);
    // The fixed seed makes the trips repeatable, so the index printed on a failure leads back to
    // the same points with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> lon(116.15, 116.65), lat(39.75, 40.10);
    QStringList said;
    // One engine serves all the trips, and each trip replaces both ends before planning. The
    // messages pile up in said, so a failure prints those of earlier trips too.
    kelda::NavigationEngine engine(
        map, [&](const QString& text, int) { said << text; }, nullptr, nullptr);
    int inImported = 0;
    for (int i = 0; i < 60; ++i) {
        // Alternates the preferences: even trips use 1, odd ones 2.
        engine.SetRoutePreference(1 + i % 2);
        // A braced list is evaluated from left to right, so the draws come in the order longitude,
        // latitude, longitude, latitude. As function arguments their order would be unspecified.
        const double points[] = {lon(rng), lat(rng), lon(rng), lat(rng)};
        // Index 2 * end picks the start at 0 and the destination at 2. An end inside two
        // overlapping boxes counts twice, which does no harm as the total just has to be above
        // zero.
        for (int end = 0; end < 2; ++end)
            for (int sheet : kImportedSheets)
                inImported += SheetOf(map, sheet)
                                  .content.drawing.bounds.contains(kelda::GeoPointFromDegrees(
                                      points[2 * end], points[2 * end + 1]));
        engine.SetStartPoint(points[0], points[1], 0, 1, QString());
        engine.SetEndPoint(points[2], points[3], 0, 1, QString());
        EXPECT_TRUE(engine.PlanRoute()) << i << ": " << said.join(' ').toStdString();
    }
    // Shows that the random points did reach the imported sheets; otherwise the test would say
    // nothing about them.
    EXPECT_GT(inImported, 0);
}

TEST(SampleRoutes, NoRoadNearAnEndIsReportedAsNoRoute)
{
    QJsonObject report;
    // The start is a good one, so the failure comes from the destination out at sea.
    EXPECT_EQ(Route(kProgram, {kTiananmen, {123.5, 33.0}}, 1, report), kNoRoute); // Yellow Sea
    EXPECT_FALSE(report[QStringLiteral("error")].toString().isEmpty());
}

TEST(SampleRoutes, StrayFixesChangeNoPrompt)
{
    // A drive across Beijing at 50 km/h, a fix a second; in the second list every 40th fix
    // lies 300 m further along the route.
    kelda::MapData map;
    ASSERT_EQ(map.loadInstalled((kProgram + QStringLiteral("/map")).toStdString()), 5);
    RouteRequest r;
    r.points = {kTiananmen, {116.4300, 39.9300}};
    // This engine supplies the route's geometry and needs no callbacks. The route below is a
    // reference to its plan, so the engine is kept and not planned again while the fixes are made.
    kelda::NavigationEngine engine(map, nullptr, nullptr, nullptr);
    engine.SetStartPoint(r.points[0].lon, r.points[0].lat, 0, 1, QString());
    engine.SetEndPoint(r.points[1].lon, r.points[1].lat, 0, 1, QString());
    ASSERT_TRUE(engine.PlanRoute());
    const kelda::Route& route = *engine.plannedRoute();
    std::vector<Fix> clean, stray;
    // 50 km/h is about 13.9 m each second, which matches the one-second interval RunRoute gives
    // the engine between fixes.
    const double step = 50 / 3.6;
    // The extra step in the bound carries the last fix to the route's end or just past it, so the
    // arrival is part of the drive.
    for (double at = 0; at < route.lengthM() + step; at += step) {
        double course = 0;
        const kelda::GeoPoint p = route.pointAt(at, &course);
        clean.push_back({kelda::UnitsToDegrees(p.lon), kelda::UnitsToDegrees(p.lat), course, 50});
        stray.push_back(clean.back());
        // Picks the 20th, 60th, 100th fix and so on, leaving the first seconds undisturbed. A
        // stray fix also takes the course of the place it jumps to, some 21 steps ahead, and the
        // next fix is back in line.
        if (clean.size() % 40 == 20) {
            const kelda::GeoPoint q = route.pointAt(at + 300, &course);
            stray.back() = {kelda::UnitsToDegrees(q.lon), kelda::UnitsToDegrees(q.lat), course, 50};
        }
    }
    auto prompts = [&](const std::vector<Fix>& fixes) {
        RouteRequest navigate = r;
        // Any text that is not empty selects navigation along fixes. RunRoute opens no file by
        // this name, since the fixes are handed to it.
        navigate.fixesFile = QStringLiteral("fixes");
        QJsonObject report;
        // Each call builds its own engine on the shared map, so the first list leaves no guidance
        // state behind for the second.
        EXPECT_EQ(RunRoute(map, navigate, fixes, report), kRouted);
        QStringList said;
        for (const QJsonValue& p : report[QStringLiteral("prompts")].toArray())
            said << p.toObject()[QStringLiteral("text")].toString();
        return said;
    };
    const QStringList expected = prompts(clean);
    // Two empty lists would be equal as well, so the clean drive must first give at least nine
    // prompts.
    EXPECT_GT(expected.size(), 8);
    // Compares texts and their order. The distances and fix indexes stored with the prompts may
    // differ.
    EXPECT_EQ(prompts(stray), expected);
}

TEST(RouteArguments, BadArgumentsAreRefused)
{
    const QString map = kProgram;
    // Each list has one thing wrong: a single point, a point without a latitude, an unknown
    // preference, a missing folder, a speed of zero, and an option without its value. The rest of
    // each is valid or is not reached, so the refusal comes from that one thing.
    const QStringList bad[] = {
        {QStringLiteral("--map"), map, QStringLiteral("116.4,39.9")},
        {QStringLiteral("--map"), map, QStringLiteral("116.4"), QStringLiteral("116.5,39.9")},
        {QStringLiteral("--map"), map, QStringLiteral("--pref"), QStringLiteral("fast"),
         QStringLiteral("116.4,39.9"), QStringLiteral("116.5,39.9")},
        {QStringLiteral("--map"), QStringLiteral("/no/such/folder"), QStringLiteral("116.4,39.9"),
         QStringLiteral("116.5,39.9")},
        {QStringLiteral("--map"), map, QStringLiteral("--drive"), QStringLiteral("0"),
         QStringLiteral("116.4,39.9"), QStringLiteral("116.5,39.9")},
        {QStringLiteral("--map"), map, QStringLiteral("116.4,39.9"), QStringLiteral("--fixes")},
    };
    for (const QStringList& args : bad) {
        RouteRequest r;
        QString error;
        EXPECT_FALSE(ParseArguments(args, r, error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    RouteRequest r;
    QString error;
    // Options may come in another order than in the usage text, and the middle point is kept as a
    // via, which makes three points.
    ASSERT_TRUE(ParseArguments({QStringLiteral("--pref"), QStringLiteral("time"),
                                QStringLiteral("--map"), map, QStringLiteral("116.4,39.9"),
                                QStringLiteral("116.45,39.92"), QStringLiteral("116.5,39.9")},
                               r, error));
    EXPECT_EQ(r.preference, 2);
    EXPECT_EQ(r.points.size(), 3u);
}

} // namespace
