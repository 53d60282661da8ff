#pragma once

// The street network of a detailed city: ring roads, a street lattice with arterials, one-way
// couplets and alleys in the centre, diagonal radials, and parks in some blocks.

#include "Geometry.h"
#include "RoadNetwork.h"
#include "StreetNames.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace samplemap {

struct RingSpec
{
    std::string name; // "二环" (quartered: 东二环, 北二环 ...) or "中环路"
    bool quartered = false;
    double halfWidthKm = 0, halfHeightKm = 0;
    kelda::FeatureClass cls = kelda::FeatureClass::Trunk;
    int grade = kLimitedAccess;
    std::uint16_t speedKmh = 80;
};

// Real names for the stretches of one lattice line, outward from the centre on each side.
struct AxisSpec
{
    bool eastWest = true;
    int line = 0;                                // lattice index
    std::vector<std::string> negative, positive; // west/south side, east/north side
};

struct CitySpec
{
    std::string name; // "北京市"
    Vec2 centre;
    std::vector<RingSpec> rings; // inner to outer
    int terminusRing = 0;        // national roads end at this ring
    int gridRing = 0;            // the lattice fills this ring
    double latticeKm = 0.5;      // spacing of the fine lattice
    double coreHalfKm = 6;       // the fine lattice fills |x|, |y| <= this (a multiple of 1 km)
    double oneWayHalfKm = 6;     // one-way couplets inside this box
    double alleyHalfWidthKm = 0, alleyHalfHeightKm = 0; // alleys inside this box
    int arterialEvery = 4;                              // lattice lines between arterials
    bool diagonals = true;
    std::vector<AxisSpec> axes;
};

struct Park
{
    Ring outline;
    std::string name;
};

struct CityLayout
{
    std::vector<Road> roads;
    std::vector<Ring> rings; // each ring's outline in degrees, inner to outer
    Ring zone;               // the lattice's outline
    std::vector<Park> parks;
};

// `districtOf` gives the district code for a point (for naming streets).
template <typename F>
CityLayout BuildCity(const CitySpec& params, StreetNames& names, F&& districtOf);

// Non-template core: districtOf as a plain function pointer with context.
using DistrictLookup = int (*)(const void* context, Vec2 p);
CityLayout BuildCityStreets(const CitySpec& params, StreetNames& names, DistrictLookup districtOf,
                            const void* context);

template <typename F>
CityLayout BuildCity(const CitySpec& params, StreetNames& names, F&& districtOf)
{
    return BuildCityStreets(
        params, names, [](const void* ctx, Vec2 p) { return (*static_cast<const F*>(ctx))(p); },
        &districtOf);
}

// The outline of ring `index` of the city, in degrees; the same every time.
Ring RingOutline(const CitySpec& params, std::size_t index);

// Drops the end pieces shorter than `metres` that lead to no junction: the overshoots left
// where roads were extended to cross the road they end at. Ends at `borderPoints` (keyed as in
// KeepLargestComponent) go on in a neighbouring sheet and stay.
void TrimStubs(std::vector<Road>& roads, double metres,
               const std::unordered_set<std::uint64_t>& borderPoints = {});

// The pieces of a polyline inside (or outside) a polygon, extended by `overshootMetres` at each
// cut so that they cross the outline's road.
std::vector<std::vector<Vec2>> ClipPolyline(const std::vector<Vec2>& line, const Polygon& area,
                                            bool keepInside, double overshootMetres);

std::vector<kelda::GeoPoint> ToUnits(const std::vector<Vec2>& points);

} // namespace samplemap
