/*
 * Generates a city's roads, ring outlines and parks in kilometres around its centre and converts
 * them to degrees. BuildCityStreets lays the rings first, then the zone outline that clips the
 * lattice and the diagonals, and last the parks, which are tested against both. Names and random
 * draws are taken in sequence, so the order of steps is part of the result. ClipPolyline lets
 * roads overshoot the outline they end at; TrimStubs cuts such ends back, taking a point used
 * twice as a junction, so crossings must be shared points before it runs.
 */
#include "CityStreets.h"

#include "Random.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace samplemap {
namespace {

using kelda::FeatureClass;

// A rounded rectangle (superellipse of degree 4) with a slight, smooth irregularity.
std::vector<Vec2> RingShapeKm(double a, double b, Random& rng, int samples)
{
    // Three waves with 2, 3 and 4 whole periods around the ring, so the outline closes without a
    // step. Their amplitudes add up to at most 0.06, which keeps every radius within 6% of the
    // plain shape.
    double phase[3], amp[3];
    for (int i = 0; i < 3; ++i) {
        phase[i] = rng.uniform(0, 2 * kelda::kPi);
        amp[i] = rng.uniform(0.005, 0.02);
    }
    std::vector<Vec2> out;
    for (int i = 0; i < samples; ++i) {
        const double th = 2 * kelda::kPi * i / samples;
        const double c = std::cos(th), s = std::sin(th);
        double r = 1;
        for (int k = 0; k < 3; ++k)
            r += amp[k] * std::sin((k + 2) * th + phase[k]);
        // The square roots give |x/a|^4 + |y/b|^4 = cos² + sin² = 1 before the waves; copysign
        // puts back the sign the root loses. At 45 degrees the point is (0.84a, 0.84b), nearer the
        // box corner than an ellipse's 0.71.
        out.push_back({a * r * std::copysign(std::sqrt(std::abs(c)), c),
                       b * r * std::copysign(std::sqrt(std::abs(s)), s)});
    }
    return out;
}

struct Frame
{
    Vec2 centre;
    LocalMetric metric;
    Vec2 toDegrees(Vec2 km) const { return metric.offset(centre, km.x * 1000, km.y * 1000); }
    Vec2 toKm(Vec2 deg) const
    {
        return {(deg.x - centre.x) * metric.metresPerDegreeX / 1000,
                (deg.y - centre.y) * metric.metresPerDegreeY / 1000};
    }
};

// Parameters along the line a->b where it crosses the rings of the polygon.
std::vector<double> Crossings(Vec2 a, Vec2 b, const Polygon& area)
{
    std::vector<double> ts;
    for (const Ring& ring : area)
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            double t, u;
            if (SegmentCrossing(a, b, ring[i], ring[(i + 1) % n], t, u))
                ts.push_back(t);
        }
    // Edges are visited in ring order, not along the line, and ClipPolyline flips its inside state
    // at each parameter in turn, so they must ascend.
    std::sort(ts.begin(), ts.end());
    return ts;
}

Road MakeRoad(FeatureClass cls, int grade, const std::vector<Vec2>& points, std::string name,
              std::uint8_t flags = 0, std::uint16_t speed = 0)
{
    Road r;
    r.cls = cls;
    r.grade = grade;
    r.points = ToUnits(points);
    r.name = std::move(name);
    r.flags = flags;
    r.speedKmh = speed;
    return r;
}

} // namespace

// Seeds its own generator from the city and ring names, so callers get the outline that
// BuildCityStreets uses without building the streets.
Ring RingOutline(const CitySpec& params, std::size_t index)
{
    const RingSpec& ring = params.rings[index];
    const Frame frame{params.centre, LocalMetric(params.centre.y)};
    Random ringRng(params.name + ring.name);
    const double perimeter = 4 * (ring.halfWidthKm + ring.halfHeightKm);
    // About one vertex per 250 m: half sizes of 4.1 and 3.7 km give a perimeter of 31.2 km, 124
    // steps, then 120 samples. The multiple of 8 puts vertices exactly at the eighths where
    // quartered arcs meet and diagonals start.
    const int samples = std::max(64, int(perimeter / 0.25) / 8 * 8);
    Ring outline;
    for (Vec2 p : RingShapeKm(ring.halfWidthKm, ring.halfHeightKm, ringRng, samples))
        outline.push_back(frame.toDegrees(p));
    return outline;
}

std::vector<kelda::GeoPoint> ToUnits(const std::vector<Vec2>& points)
{
    std::vector<kelda::GeoPoint> out;
    for (Vec2 p : points) {
        const kelda::GeoPoint g = kelda::GeoPointFromDegrees(p.x, p.y);
        if (out.empty() || out.back() != g)
            out.push_back(g);
    }
    return out;
}

// Walks the line once and flips `inside` at each crossing, so only the first point needs a
// containment test. Pieces keep the direction of the line, which the lattice code relies on when
// it cuts them into stretches.
std::vector<std::vector<Vec2>> ClipPolyline(const std::vector<Vec2>& line, const Polygon& area,
                                            bool keepInside, double overshootMetres)
{
    std::vector<std::vector<Vec2>> pieces;
    std::vector<Vec2> current;
    if (line.size() < 2)
        return pieces;
    const LocalMetric metric(line.front().y);
    // Moves `to` onward along from->to: with 100 m between them and an overshoot of 25 m the
    // factor is 1.25. Coinciding points have no direction and would divide by zero, so `to` is
    // returned as is.
    auto extend = [&](Vec2 from, Vec2 to) {
        const double d = metric.distance(from, to);
        return d > 0 ? Lerp(from, to, 1 + overshootMetres / d) : to;
    };
    bool inside = Contains(area, line.front()) == keepInside;
    if (inside)
        current.push_back(line.front());
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], b = line[i + 1];
        for (double t : Crossings(a, b, area)) {
            const Vec2 at = Lerp(a, b, t);
            if (inside) {
                current.push_back(extend(current.back(), at));
                if (current.size() >= 2)
                    pieces.push_back(current);
                current.clear();
            } else {
                // On entry the overshoot lies before the cut, so it is found by running backwards
                // from b through the crossing; the crossing itself follows as the second point.
                current = {extend(b, at)};
                current.push_back(at);
            }
            inside = !inside;
        }
        if (inside)
            current.push_back(b);
    }
    if (inside && current.size() >= 2)
        pieces.push_back(current);
    // The first point of a piece that starts at a cut is the overshoot before the cut.
    for (auto& piece : pieces) {
        std::vector<Vec2> clean;
        for (Vec2 p : piece)
            if (clean.empty() || clean.back().x != p.x || clean.back().y != p.y)
                clean.push_back(p);
        piece = std::move(clean);
    }
    return pieces;
}

// Works inward from both ends of each road. Use counts are taken before any cut and stay fixed, so
// the result does not depend on the order of the roads.
void TrimStubs(std::vector<Road>& roads, double metres,
               const std::unordered_set<std::uint64_t>& borderPoints)
{
    auto key = [](kelda::GeoPoint p) {
        // The casts through uint32_t keep a negative latitude from sign-extending into the
        // longitude's half of the key.
        return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
    };
    std::unordered_map<std::uint64_t, int> uses;
    for (const Road& r : roads)
        for (kelda::GeoPoint p : r.points)
            ++uses[key(p)];
    for (Road& r : roads) {
        auto& pts = r.points;
        auto trimFront = [&](bool front) {
            // From the free end to the first junction.
            double length = 0;
            const std::size_t n = pts.size();
            for (std::size_t k = 1; k < n; ++k) {
                // With 5 points the back walk visits i = 3, 2, 1, 0 with prev = 4, 3, 2, 1,
                // mirroring the front walk.
                const std::size_t i = front ? k : n - 1 - k, prev = front ? k - 1 : n - k;
                length += kelda::DistanceMetres(pts[prev], pts[i]);
                if (length > metres)
                    return;
                // The junction point itself is kept. If it is the far end of the road, one point
                // remains and the road is dropped at the end, as with a 20 m road hanging from a
                // junction when `metres` is 30.
                if (uses[key(pts[i])] >= 2) {
                    if (front)
                        pts.erase(pts.begin(), pts.begin() + long(i));
                    else
                        pts.erase(pts.begin() + long(i) + 1, pts.end());
                    return;
                }
            }
        };
        // A closed road's end point occurs twice in its own list, so it is never free.
        auto free = [&](kelda::GeoPoint p) {
            return uses[key(p)] == 1 && !borderPoints.count(key(p));
        };
        if (pts.size() >= 2 && free(pts.front()))
            trimFront(true);
        if (pts.size() >= 2 && free(pts.back()))
            trimFront(false);
    }
    roads.erase(std::remove_if(roads.begin(), roads.end(),
                               [](const Road& r) { return r.points.size() < 2; }),
                roads.end());
}

CityLayout BuildCityStreets(const CitySpec& params, StreetNames& names, DistrictLookup districtOf,
                            const void* context)
{
    CityLayout city;
    const Frame frame{params.centre, LocalMetric(params.centre.y)};
    // One stream decides the alleys and then the parks, so an extra draw among the alleys also
    // moves the parks. Ring shapes have their own streams and stay as they are.
    Random rng(params.name + "streets");
    auto district = [&](Vec2 deg) { return districtOf(context, deg); };

    // Ring roads.
    for (std::size_t index = 0; index < params.rings.size(); ++index) {
        const RingSpec& ring = params.rings[index];
        const Ring outline = RingOutline(params, index);
        city.rings.push_back(outline);
        if (ring.quartered) {
            static const char* const sides[] = {"东", "北", "西", "南"};
            const int n = int(outline.size());
            for (int q = 0; q < 4; ++q) {
                std::vector<Vec2> arc;
                // Each arc is centred on its side and includes both corner vertices, so neighbours
                // share an end point. With n = 64 the east arc runs from -8 to 8 and the north arc
                // from 8 to 24; adding n before the remainder turns -8 into 56.
                for (int i = -n / 8 + q * n / 4; i <= n / 8 + q * n / 4; ++i)
                    arc.push_back(outline[std::size_t((i + n) % n)]);
                city.roads.push_back(
                    MakeRoad(ring.cls, ring.grade, arc, sides[q] + ring.name, 0, ring.speedKmh));
            }
        } else {
            std::vector<Vec2> closed(outline.begin(), outline.end());
            closed.push_back(outline.front());
            city.roads.push_back(
                MakeRoad(ring.cls, ring.grade, closed, ring.name, 0, ring.speedKmh));
        }
    }

    // The lattice's edge: a frontage road just inside the grid ring, where streets end.
    const RingSpec& gridRing = params.rings[std::size_t(params.gridRing)];
    {
        // The same seed and sample count as in RingOutline repeat the ring's irregularity, so the
        // frontage road follows the ring about 120 m inside it; another seed could make the two
        // cross.
        Random zoneRng(params.name + gridRing.name);
        const double perimeter = 4 * (gridRing.halfWidthKm + gridRing.halfHeightKm);
        const int samples = std::max(64, int(perimeter / 0.25) / 8 * 8);
        for (Vec2 p : RingShapeKm(gridRing.halfWidthKm - 0.12, gridRing.halfHeightKm - 0.12,
                                  zoneRng, samples))
            city.zone.push_back(frame.toDegrees(p));
        std::vector<Vec2> closed(city.zone.begin(), city.zone.end());
        closed.push_back(city.zone.front());
        city.roads.push_back(
            MakeRoad(FeatureClass::Secondary, kArterial, closed, gridRing.name + "辅路"));
    }
    const Polygon zone{city.zone};

    const double s = params.latticeKm;
    const int kMax = int(std::ceil(std::max(gridRing.halfWidthKm, gridRing.halfHeightKm) / s));
    const int coreK = int(std::lround(params.coreHalfKm / s));
    const int oneWayK = int(std::lround(params.oneWayHalfKm / s));

    auto isArterial = [&](int k) { return k % params.arterialEvery == 0; };
    auto axisFor = [&](bool eastWest, int k) -> const AxisSpec* {
        for (const AxisSpec& a : params.axes)
            if (a.eastWest == eastWest && a.line == k)
                return &a;
        return nullptr;
    };
    // Stretch boundaries along an arterial: the first perpendicular arterial outside each ring.
    auto arterialBreaks = [&](bool eastWest) {
        std::vector<int> breaks;
        for (const RingSpec& ring : params.rings) {
            const double h = eastWest ? ring.halfWidthKm : ring.halfHeightKm;
            int k = int(std::ceil(h / s));
            while (!isArterial(k))
                ++k;
            breaks.push_back(k);
            breaks.push_back(-k);
        }
        std::sort(breaks.begin(), breaks.end());
        // Two rings can lead to the same arterial; a repeated break would create an empty stretch
        // that still takes a name.
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        return breaks;
    };

    for (int dir = 0; dir < 2; ++dir) {
        const bool eastWest = dir == 0; // lines of constant y running east-west
        const std::vector<int> artBreaks = arterialBreaks(eastWest);
        for (int k = -kMax; k <= kMax; ++k) {
            // Odd lines are the fine ones and exist only in the core; even lines run on to the
            // zone's edge, which doubles the spacing outside the core.
            const bool fine = (k % 2) != 0;
            if (fine && std::abs(k) >= coreK)
                continue;
            const bool arterial = isArterial(k);
            const double span = fine ? params.coreHalfKm : kMax * s + 1;
            const double off = k * s;
            const Vec2 a = eastWest ? Vec2{-span, off} : Vec2{off, -span};
            const Vec2 b = eastWest ? Vec2{span, off} : Vec2{off, span};
            // Break positions (lattice indexes along the line) where the name changes.
            std::vector<int> breaks;
            if (arterial) {
                breaks = artBreaks;
            } else {
                for (int j = -kMax; j <= kMax; ++j)
                    if (isArterial(j))
                        breaks.push_back(j);
            }
            const AxisSpec* axis = axisFor(eastWest, k);
            std::vector<std::vector<Vec2>> pieces;
            // Fine lines are not clipped, so the core box has to lie inside the zone.
            if (fine) {
                pieces.push_back({frame.toDegrees(a), frame.toDegrees(b)});
            } else {
                pieces = ClipPolyline({frame.toDegrees(a), frame.toDegrees(b)}, zone, true, 25);
            }
            for (const auto& piece : pieces) {
                const double t0 =
                    eastWest ? frame.toKm(piece.front()).x : frame.toKm(piece.front()).y;
                const double t1 =
                    eastWest ? frame.toKm(piece.back()).x : frame.toKm(piece.back()).y;
                std::vector<double> cuts{t0};
                // Breaks on an end of the piece are left out, as they would make a stretch of no
                // length. Both break lists ascend, so the cuts do too.
                for (int j : breaks)
                    if (j * s > t0 + 1e-9 && j * s < t1 - 1e-9)
                        cuts.push_back(j * s);
                cuts.push_back(t1);
                int sideIndex[2] = {0, 0};
                // Stretches on the negative side are named from the centre outward.
                std::vector<std::string> stretchNames(cuts.size() - 1);
                std::vector<int> order(cuts.size() - 1);
                for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
                    order[i] = int(i);
                // Sorts by the distance of the stretch's middle from the centre (the sum is twice
                // the middle). For cuts -9, -4, 4, 9 the stretch -4..4 comes first and, with its
                // middle at 0, takes positive[0]; then -9..-4 takes negative[0] and 4..9 takes
                // positive[1].
                std::sort(order.begin(), order.end(), [&](int x, int y) {
                    return std::abs(cuts[std::size_t(x)] + cuts[std::size_t(x) + 1]) <
                           std::abs(cuts[std::size_t(y)] + cuts[std::size_t(y) + 1]);
                });
                for (int i : order) {
                    const double mid = (cuts[std::size_t(i)] + cuts[std::size_t(i) + 1]) / 2;
                    const Vec2 midKm = eastWest ? Vec2{mid, off} : Vec2{off, mid};
                    const int side = mid < 0 ? 0 : 1;
                    const auto* list = axis ? (side ? &axis->positive : &axis->negative) : nullptr;
                    if (list && sideIndex[side] < int(list->size())) {
                        stretchNames[std::size_t(i)] = (*list)[std::size_t(sideIndex[side]++)];
                    } else {
                        const StreetKind kind = arterial ? StreetKind::Avenue
                                                : fine   ? StreetKind::Alley
                                                         : StreetKind::Street;
                        stretchNames[std::size_t(i)] =
                            names.take(district(frame.toDegrees(midKm)), kind);
                    }
                }
                for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                    auto at = [&](double t) {
                        return frame.toDegrees(eastWest ? Vec2{t, off} : Vec2{off, t});
                    };
                    // The outer ends reuse the piece's own points, so the overshoot survives
                    // unchanged. Inner cuts are computed the same way for both neighbours, so
                    // consecutive stretches share an exact end point.
                    std::vector<Vec2> pts{i == 0 ? piece.front() : at(cuts[i]),
                                          i + 2 == cuts.size() ? piece.back() : at(cuts[i + 1])};
                    FeatureClass cls = FeatureClass::Tertiary;
                    int grade = kLocal;
                    std::uint8_t flags = 0;
                    std::uint16_t speed = 0;
                    if (arterial) {
                        cls = k % (2 * params.arterialEvery) == 0 ? FeatureClass::Primary
                                                                  : FeatureClass::Secondary;
                        grade = kArterial;
                    } else if (fine) {
                        cls = FeatureClass::Residential;
                    }
                    const double midT = (cuts[i] + cuts[i + 1]) / 2;
                    if (!arterial && !fine && std::abs(k) < oneWayK &&
                        std::abs(midT) < params.oneWayHalfKm) {
                        const int m = ((k % 8) + 8) % 8;
                        if (m == 2)
                            flags = kelda::kOneWayForward;
                        else if (m == 6)
                            flags = kelda::kOneWayBackward;
                    }
                    city.roads.push_back(MakeRoad(cls, grade, pts, stretchNames[i], flags, speed));
                }
            }
        }
    }

    // Alleys between the lattice lines of the old centre.
    if (params.alleyHalfWidthKm > 0) {
        const int kx = int(params.alleyHalfWidthKm / s), ky = int(params.alleyHalfHeightKm / s);
        for (int i = -kx; i < kx; ++i)
            for (int j = -ky; j < ky; ++j) {
                if (!rng.chance(0.8))
                    continue;
                const bool vertical = rng.chance(0.5);
                // An alley halves its cell and reaches 25 m past the lattice lines at both ends:
                // the vertical one of cell (0, 0) at 0.5 km spacing runs from (0.25, -0.025) to
                // (0.25, 0.525).
                const double x0 = i * s, y0 = j * s, h = s / 2, o = 0.025;
                const Vec2 a = vertical ? Vec2{x0 + h, y0 - o} : Vec2{x0 - o, y0 + h};
                const Vec2 b = vertical ? Vec2{x0 + h, y0 + s + o} : Vec2{x0 + s + o, y0 + h};
                const Vec2 mid = frame.toDegrees(Lerp(a, b, 0.5));
                city.roads.push_back(MakeRoad(FeatureClass::Residential, kLocal,
                                              {frame.toDegrees(a), frame.toDegrees(b)},
                                              names.take(district(mid), StreetKind::Alley), 0, 20));
            }
    }

    // Diagonal radials from the innermost ring's vertices out to the lattice's edge.
    if (params.diagonals && !city.rings.empty()) {
        const auto& inner = city.rings.front();
        const std::size_t n = inner.size();
        for (int q = 0; q < 4; ++q) {
            const Vec2 start = inner[(n / 8 + std::size_t(q) * n / 4) % n];
            const Vec2 dirKm = frame.toKm(start);
            const double len = std::hypot(dirKm.x, dirKm.y);
            const double reach = std::hypot(gridRing.halfWidthKm, gridRing.halfHeightKm);
            const Vec2 end = frame.toDegrees(dirKm * (reach / len));
            const auto pieces = ClipPolyline({start, end}, zone, true, 25);
            // Happens when the innermost ring is the grid ring itself: its vertices lie outside
            // the zone and the line leads away from it.
            if (pieces.empty())
                continue;
            std::vector<Vec2> line = pieces.front();
            // Only the first piece is used. Starting it at the ring's exact vertex keeps the
            // radial joined to the ring.
            line.front() = start;
            const Vec2 mid = Lerp(line.front(), line.back(), 0.5);
            city.roads.push_back(MakeRoad(FeatureClass::Primary, kArterial, line,
                                          names.take(district(mid), StreetKind::Avenue)));
        }
    }

    // Parks in a few lattice blocks that no ring crosses.
    for (int i = -kMax; i < kMax; i += 2)
        for (int j = -kMax; j < kMax; j += 2) {
            // One draw per block, made before the tests, so the outcome of a test does not shift
            // the later draws.
            if (!rng.chance(0.035))
                continue;
            const double x0 = i * s, y0 = j * s, x1 = x0 + 2 * s, y1 = y0 + 2 * s, in = 0.04;
            const Ring block{
                frame.toDegrees({x0 + in, y0 + in}), frame.toDegrees({x1 - in, y0 + in}),
                frame.toDegrees({x1 - in, y1 - in}), frame.toDegrees({x0 + in, y1 - in})};
            bool clear = true;
            for (Vec2 corner : block)
                clear = clear && Contains(zone, corner);
            for (const Ring& ring : city.rings) {
                // With 1 to 3 corners inside, the ring passes through the block and the park is
                // rejected.
                int inside = 0;
                for (Vec2 corner : block)
                    inside += Contains(Polygon{ring}, corner) ? 1 : 0;
                clear = clear && (inside == 0 || inside == 4);
            }
            // Skip blocks the fine lattice or alleys cut through.
            if (!clear || (std::abs(i) < coreK && std::abs(j) < coreK))
                continue;
            const Vec2 mid = Lerp(block[0], block[2], 0.5);
            city.parks.push_back(
                {block, StreetNames::Stem(names.take(district(mid), StreetKind::Street)) + "公园"});
        }
    return city;
}

} // namespace samplemap
