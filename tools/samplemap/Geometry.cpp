/*
 * Plane geometry on longitude and latitude taken as x and y, with LocalMetric to turn degrees into
 * metres. A polygon is a list of rings whose last edge, back to the first point, is implied.
 * Clipping to a convex ring is a chain of half-plane cuts that stops once nothing is left.
 */
#include "Geometry.h"

#include "sheet/GeoMath.h"

#include <algorithm>

namespace samplemap {

void Box::extend(Vec2 p)
{
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

Box BoundsOf(const Polygon& polygon)
{
    Box b;
    for (const Ring& r : polygon)
        for (Vec2 p : r)
            b.extend(p);
    return b;
}

Box BoundsOf(const std::vector<Vec2>& points)
{
    Box b;
    for (Vec2 p : points)
        b.extend(p);
    return b;
}

// Each ring flips the result, so a point in an outer ring and in its hole gives false, whatever
// the rings' orientation.
bool Contains(const Polygon& polygon, Vec2 p)
{
    bool inside = false;
    for (const Ring& ring : polygon)
        inside ^= kelda::OddRingCrossings(ring.data(), ring.size(), p);
    return inside;
}

// Keeps the side where a*x + b*y <= c.
Polygon ClipByHalfPlane(const Polygon& polygon, double a, double b, double c)
{
    Polygon out;
    for (const Ring& ring : polygon) {
        Ring clipped;
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Vec2 p = ring[i], q = ring[(i + 1) % n];
            const double fp = a * p.x + b * p.y - c, fq = a * q.x + b * q.y - c;
            if (fp <= 0)
                clipped.push_back(p);
            // The strict signs add a crossing only between vertices on opposite sides, so a vertex
            // on the line appears once. For fp = -1 and fq = 3 the cut is at -1 / -4 = 0.25.
            if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0))
                clipped.push_back(Lerp(p, q, fp / (fp - fq)));
        }
        if (clipped.size() >= 3)
            out.push_back(std::move(clipped));
    }
    return out;
}

Polygon ClipToConvex(const Polygon& polygon, const Ring& convex)
{
    Polygon out = polygon;
    const std::size_t n = convex.size();
    for (std::size_t i = 0; i < n && !out.empty(); ++i) {
        const Vec2 p = convex[i], q = convex[(i + 1) % n];
        // Inside is to the left of p->q: cross(q - p, x - p) >= 0.
        const double a = q.y - p.y, b = -(q.x - p.x);
        // For p = (0, 0) and q = (1, 0) this keeps -y <= 0, the upper side, so `convex` must run
        // counterclockwise.
        out = ClipByHalfPlane(out, a, b, a * p.x + b * p.y);
    }
    return out;
}

double SignedArea(const Ring& ring)
{
    double s = 0;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i)
        s += Cross(ring[i], ring[(i + 1) % n]);
    return s / 2;
}

double Area(const Polygon& polygon)
{
    double s = 0;
    for (const Ring& r : polygon)
        s += std::abs(SignedArea(r));
    return s;
}

// Solves a + t*r = c + u*s. Touching ends count as a crossing. Near-parallel segments return false
// and leave t and u unwritten.
bool SegmentCrossing(Vec2 a, Vec2 b, Vec2 c, Vec2 d, double& t, double& u)
{
    const Vec2 r = b - a, s = d - c;
    const double den = Cross(r, s);
    if (std::abs(den) < 1e-18)
        return false;
    t = Cross(c - a, s) / den;
    u = Cross(c - a, r) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

LocalMetric::LocalMetric(double latitude)
    : metresPerDegreeX(111320.0 * std::cos(latitude * kelda::kPi / 180.0)),
      metresPerDegreeY(110574.0)
{
}

double DistanceToSegment(Vec2 p, Vec2 a, Vec2 b, const LocalMetric& metric)
{
    const Vec2 pa{(p.x - a.x) * metric.metresPerDegreeX, (p.y - a.y) * metric.metresPerDegreeY};
    const Vec2 ba{(b.x - a.x) * metric.metresPerDegreeX, (b.y - a.y) * metric.metresPerDegreeY};
    const double len2 = Dot(ba, ba);
    // Clamping makes the ends the nearest points beyond the segment; a segment of no length gives
    // the distance to a.
    const double t = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(pa.x - ba.x * t, pa.y - ba.y * t);
}

} // namespace samplemap
