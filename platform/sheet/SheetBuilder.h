#pragma once

// Assembles the content of one sheet from plain geometry: what the fixtures, the sample-map
// builder and an importer use to make sheets.
//
//   kelda::SheetBuilder b(sheet, region);
//   b.addArea(kelda::FeatureClass::Water, {ring}, "西湖");
//   b.addRoad(kelda::FeatureClass::Primary, points, "解放路");
//   b.addPlace({...});
//   b.write(folder, version, "杭州市", &error);
//
// Roads are drawn as lines and entered in the road graph; the graph's nodes are the roads' end
// points and every point that two roads (or one road twice) share, so roads meet where they
// share a coordinate.

#include "sheet/SheetFiles.h"
#include "sheet/SheetModel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelda {

class SheetBuilder
{
public:
    struct Place
    {
        GeoPoint position;
        PlaceKind kind = PlaceKind::PointOfInterest;
        std::uint8_t major = 0;
        std::uint8_t sub = 0;
        std::uint16_t city = kNoCity; // from addCity
        std::uint16_t rank = 0;
        std::string name;
        std::string initials;
        std::string address;
        std::string phone;
    };

    SheetBuilder(int sheet, int region);
    const SheetIdentity& identity() const { return drawing_.id; }

    // The sheet's extent; without it the extent is that of everything added. Road nodes on its
    // edge are marked as continuing in the neighbouring sheet.
    void setBounds(const GeoBox& bounds);

    // Rings of an area (outer rings and holes, filled even-odd); rings under 3 points are dropped.
    void addArea(FeatureClass cls, const std::vector<std::vector<GeoPoint>>& rings,
                 const std::string& name = {}, std::int32_t attribute = 0);
    void addLine(FeatureClass cls, const std::vector<GeoPoint>& points,
                 const std::string& name = {}, std::uint8_t flags = 0);
    void addLabel(FeatureClass cls, GeoPoint at, const std::string& name);
    // speedKmh 0 takes the usual speed of the road class.
    void addRoad(FeatureClass cls, const std::vector<GeoPoint>& points,
                 const std::string& name = {}, std::uint8_t flags = 0, std::uint16_t speedKmh = 0);
    // A road of the road graph only, for a road drawn otherwise (e.g. whole by addLine).
    void addRoute(FeatureClass cls, const std::vector<GeoPoint>& points,
                  const std::string& name = {}, std::uint8_t flags = 0, std::uint16_t speedKmh = 0);

    // Returns the city's index for Place::city, kNoCity when the sheet is full.
    std::uint16_t addCity(const std::string& name, std::uint8_t region, PlaceKind kind,
                          std::int32_t code, GeoPoint seat);
    void addPlace(const Place& place);

    // The three data files, with the road graph built.
    SheetContent build() const;
    bool write(const std::filesystem::path& folder, std::uint32_t version, const std::string& name,
               std::string* error = nullptr) const;

    static std::uint16_t DefaultSpeedKmh(FeatureClass roadClass);

private:
    struct Road
    {
        FeatureClass cls;
        std::vector<GeoPoint> points;
        std::uint32_t name;
        std::uint8_t flags;
        std::uint16_t speedKmh;
    };
    void addFeature(FeatureClass cls, const std::vector<std::vector<GeoPoint>>& parts,
                    const std::string& name, std::int32_t attribute, std::uint8_t flags);
    void buildGraph(RoadGraphSheet& graph, const GeoBox& bounds) const;

    DrawingSheet drawing_;
    PlaceSheet places_;
    std::vector<Road> roads_; // names index drawing_.strings
    bool explicitBounds_ = false;
};

} // namespace kelda
