#pragma once

// Which region and city a point lies in: the regions are the RegionArea features of the loaded
// sheets (their attribute is the region number 1..32 of the search pages), the cities the city
// records of the place files, located through the DistrictArea features that carry their codes.

#include "sheet/SheetModel.h"

#include <string>
#include <vector>

namespace kelda {

class MapData;
struct LoadedSheet;

class RegionIndex
{
public:
    struct City
    {
        std::string name;
        int region = 0;
        std::int32_t code = 0;
        PlaceKind kind = PlaceKind::CitySeat;
        GeoPoint seat;
    };

    // Indexes `data`, which must outlive the index or be indexed again after it changes.
    void build(const MapData& data);

    // Region number of the region containing the point, or of the nearest one whose border is
    // within `toleranceMetres`; 0 when there is none.
    int findRegionAt(double lon, double lat, double toleranceMetres) const;
    // The cities of a region in administrative-code order, each code once.
    const std::vector<City>& citiesOf(int region) const;
    // Index into citiesOf(region) of the city at the point: the one whose district contains it,
    // else the one with the nearest seat; -1 when the region has no cities.
    int cityIndexAt(int region, double lon, double lat) const;

private:
    struct Shape
    {
        const LoadedSheet* sheet;
        std::uint32_t feature;
        int key; // region number or city code
        GeoBox box;
    };
    bool contains(const Shape& s, GeoPoint p) const;
    double distanceMetres(const Shape& s, GeoPoint p) const;

    std::vector<Shape> regions_;
    std::vector<Shape> districts_;
    std::vector<std::vector<City>> cities_; // by region number, 0..32
};

} // namespace kelda
