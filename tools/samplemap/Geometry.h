#pragma once

// Plane geometry in degrees (x = longitude, y = latitude) for building the sample map: rings,
// clipping by half-planes, point-in-polygon, segment crossings and a local metric.

#include <cmath>
#include <vector>

namespace samplemap {

struct Vec2
{
    double x = 0;
    double y = 0;

    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(double k) const { return {x * k, y * k}; }
};

inline double Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
inline double Cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}
inline Vec2 Lerp(Vec2 a, Vec2 b, double t)
{
    return a + (b - a) * t;
}
// The coordinates the map's ring test reads.
inline double PlaneX(Vec2 p)
{
    return p.x;
}
inline double PlaneY(Vec2 p)
{
    return p.y;
}

using Ring = std::vector<Vec2>;    // closed implicitly: the last point joins the first
using Polygon = std::vector<Ring>; // outer rings and holes, filled even-odd

struct Box
{
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;

    void extend(Vec2 p);
    bool contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    bool empty() const { return minX > maxX; }
};
Box BoundsOf(const Polygon& polygon);
Box BoundsOf(const std::vector<Vec2>& points);

bool Contains(const Polygon& polygon, Vec2 p); // even-odd

// Keeps the part of each ring where a*x + b*y <= c (Sutherland-Hodgman); even-odd membership
// of every point on the kept side is preserved.
Polygon ClipByHalfPlane(const Polygon& polygon, double a, double b, double c);
// Keeps the part inside a convex ring given counter-clockwise.
Polygon ClipToConvex(const Polygon& polygon, const Ring& convex);
double SignedArea(const Ring& ring);
double Area(const Polygon& polygon); // sum of |ring area|, degrees squared

// Crossing of segments ab and cd: parameters along each, false when they do not meet or are
// parallel.
bool SegmentCrossing(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double& t, double& u);

// Metres per degree of longitude and latitude near a latitude.
struct LocalMetric
{
    explicit LocalMetric(double latitude);
    double metresPerDegreeX;
    double metresPerDegreeY;

    double distance(Vec2 a, Vec2 b) const
    {
        return std::hypot((a.x - b.x) * metresPerDegreeX, (a.y - b.y) * metresPerDegreeY);
    }
    // Offsets in metres east and north.
    Vec2 offset(Vec2 p, double east, double north) const
    {
        return {p.x + east / metresPerDegreeX, p.y + north / metresPerDegreeY};
    }
};

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b, const LocalMetric& metric);

} // namespace samplemap
