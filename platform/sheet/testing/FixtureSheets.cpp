/*
 * Builds small synthetic sheets from a region's corner degrees and writes them out as a program
 * folder's map store. Every position is a fraction of the region's box, so both regions get the
 * same layout at different places. The store writer builds and writes each sheet, then the
 * directory file, and throws on the first failure.
 */
#include "sheet/testing/FixtureSheets.h"

#include "sheet/SheetDirectory.h"

#include <stdexcept>
#include <string>

namespace kelda::fixtures {

SheetBuilder MakeFixtureSheet(const FixtureRegion& r, int gridLines)
{
    SheetBuilder b(r.sheet, r.regionCode);
    const GeoPoint sw = GeoPointFromDegrees(r.west, r.south);
    const GeoPoint ne = GeoPointFromDegrees(r.east, r.north);
    b.setBounds({sw.lon, sw.lat, ne.lon, ne.lat});
    // The area ring is left open at its last corner, while the border line below repeats `sw` to
    // come back to its start.
    const std::vector<GeoPoint> outline = {sw, {ne.lon, sw.lat}, ne, {sw.lon, ne.lat}};
    b.addArea(FeatureClass::Land, {outline});
    b.addArea(FeatureClass::RegionArea, {outline}, r.regionName, r.regionNumber);
    // The same code, regionCode * 100 + 1, is given to the city record below, which links the two:
    // 101 for region code 1 and 2201 for 22.
    b.addArea(FeatureClass::DistrictArea, {outline}, r.cityName, r.regionCode * 100 + 1);
    b.addLine(FeatureClass::ProvinceBorder, {sw, {ne.lon, sw.lat}, ne, {sw.lon, ne.lat}, sw});

    auto at = [&](double fx, double fy) {
        return GeoPointFromDegrees(r.west + (r.east - r.west) * fx,
                                   r.south + (r.north - r.south) * fy);
    };
    b.addArea(FeatureClass::Water, {{at(0.1, 0.1), at(0.25, 0.1), at(0.25, 0.2), at(0.1, 0.2)}},
              "湖");
    b.addArea(FeatureClass::Park, {{at(0.6, 0.6), at(0.8, 0.6), at(0.8, 0.8), at(0.6, 0.8)}},
              "公园");

    // A grid of roads; the middle lines are main roads. Every crossing is a shared point.
    for (int i = 0; i < gridLines; ++i) {
        // Half steps keep the roads off the sheet's edge: with six lines the fractions run from
        // 0.083 to 0.917.
        const double f = (i + 0.5) / gridLines;
        const FeatureClass cls =
            i == gridLines / 2 ? FeatureClass::Primary : FeatureClass::Residential;
        std::vector<GeoPoint> ew, ns;
        for (int j = 0; j < gridLines; ++j) {
            const double g = (j + 0.5) / gridLines;
            ew.push_back(at(g, f));
            // Swapping the arguments makes line i of one direction and line j of the other compute
            // the same fractions at their crossing, so both roads get identical integer
            // coordinates there.
            ns.push_back(at(f, g));
        }
        b.addRoad(cls, ew, std::string("东西") + std::to_string(i) + "路");
        b.addRoad(cls, ns, std::string("南北") + std::to_string(i) + "街");
    }

    const GeoPoint centre = at(0.5, 0.5);
    // The city is added first because the places below store the index it returns.
    const std::uint16_t city = b.addCity(r.cityName, r.regionNumber, PlaceKind::CountySeat,
                                         r.regionCode * 100 + 1, centre);
    SheetBuilder::Place seat;
    seat.position = centre;
    seat.kind = PlaceKind::RegionSeat;
    seat.city = city;
    seat.rank = 1000;
    seat.name = r.regionName;
    b.addPlace(seat);
    const char* names[] = {"人民医院", "加油站", "停车场"};
    const std::uint8_t majors[] = {8, 3, 3};
    for (int i = 0; i < 3; ++i) {
        SheetBuilder::Place p;
        // The three places stand in a row at 0.3, 0.4 and 0.5 of the width, slightly south of the
        // centre.
        p.position = at(0.3 + 0.1 * i, 0.45);
        p.major = majors[i];
        p.sub = 1;
        p.city = city;
        p.rank = 10;
        p.name = names[i];
        b.addPlace(p);
    }
    return b;
}

void WriteFixtureStore(const std::filesystem::path& programFolder, std::uint32_t beijingVersion,
                       std::uint32_t tianjinVersion)
{
    const std::filesystem::path map = programFolder / "map";
    std::string error;
    for (auto [region, version] :
         {std::pair{kFixtureBeijing, beijingVersion}, std::pair{kFixtureTianjin, tianjinVersion}}) {
        // Each sheet goes into a folder named by its region code, map/1 and map/22.
        if (!MakeFixtureSheet(region).write(map / std::to_string(region.regionCode), version,
                                            region.regionName, &error))
            throw std::runtime_error(error);
    }
    if (!WriteSheetDirectory(map / kSheetDirectoryFileName,
                             {{kFixtureBeijing.sheet, kFixtureBeijing.regionCode, "北京市"},
                              {kFixtureTianjin.sheet, kFixtureTianjin.regionCode, "天津市"},
                              {303, 3243, "上海市"}},
                             &error))
        throw std::runtime_error(error);
}

} // namespace kelda::fixtures
