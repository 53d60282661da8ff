#pragma once

// Spherical Mercator (the web map projection, metres on the WGS-84 equatorial sphere): the plane
// the map is drawn in. Latitudes are clamped to +-85.05 degrees.

#include "sheet/SheetModel.h"

namespace kelda {

struct WorldPoint
{
    double x = 0; // metres east
    double y = 0; // metres north
};

constexpr double kMercatorRadius = 6378137.0;
constexpr double kMercatorMaxLatitude = 85.05112878;

WorldPoint WorldFromDegrees(double lon, double lat);
double LongitudeOfWorld(const WorldPoint& p);
double LatitudeOfWorld(const WorldPoint& p);

// Fast projection of stored coordinates for drawing: the latitude term comes from a table with
// linear interpolation (error under 3 cm), the longitude term is linear.
WorldPoint WorldFromUnits(GeoPoint p);

// Ground metres per world metre at a latitude (the Mercator scale factor's inverse).
double GroundScaleAt(double latDegrees);

} // namespace kelda
