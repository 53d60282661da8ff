/*
 * Turns separate road polylines into a connected network. JoinCrossings inserts a shared point
 * where two roads may join, GraphOf turns repeated points into nodes and the stretches between
 * them into arcs, and KeepLargestComponent uses that graph to drop detached roads. Points are
 * matched by exact coordinates, so crossings have to be joined before the graph is built; until
 * then two roads that merely cross share no node.
 */
#include "RoadNetwork.h"

#include "Geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace samplemap {
namespace {

using kelda::GeoPoint;

// The casts to 32 bits keep a negative latitude from spreading its sign bits over the longitude
// half.
std::uint64_t Key(GeoPoint p)
{
    return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
}

struct Cut
{
    double t;
    GeoPoint at;
};

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero: with b
// = 2000, -1 gives -1 and not 0, so the cells beside zero are as wide as the others.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

bool MayJoin(const Road& a, const Road& b)
{
    const int lo = std::min(a.grade, b.grade), hi = std::max(a.grade, b.grade);
    return !(lo == kLocal && hi >= kLimitedAccess);
}

// Crossings are collected in cuts and inserted at the end, because segments refer to points by
// index and an early insertion would shift those indexes.
void JoinCrossings(std::vector<Road>& roads, std::int32_t cellUnits)
{
    struct Segment
    {
        std::uint32_t road, index;
    };
    std::vector<Segment> segments;
    for (std::uint32_t r = 0; r < roads.size(); ++r)
        for (std::uint32_t i = 0; i + 1 < roads[r].points.size(); ++i)
            segments.push_back({r, i});

    // Segment lists per grid cell; a crossing is handled in the cell that holds it.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint32_t>> cells;
    for (std::uint32_t s = 0; s < segments.size(); ++s) {
        const auto& pts = roads[segments[s].road].points;
        const GeoPoint a = pts[segments[s].index], b = pts[segments[s].index + 1];
        const std::int64_t x0 = FloorDiv(std::min(a.lon, b.lon), cellUnits);
        const std::int64_t x1 = FloorDiv(std::max(a.lon, b.lon), cellUnits);
        const std::int64_t y0 = FloorDiv(std::min(a.lat, b.lat), cellUnits);
        const std::int64_t y1 = FloorDiv(std::max(a.lat, b.lat), cellUnits);
        // A segment is listed in each cell its bounding box touches, so two crossing segments meet
        // in the cell of their crossing.
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                cells[{x, y}].push_back(s);
    }

    std::vector<std::vector<std::vector<Cut>>> cuts(roads.size());
    for (std::size_t r = 0; r < roads.size(); ++r)
        cuts[r].resize(roads[r].points.size());

    for (const auto& [cell, list] : cells) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Segment& s1 = segments[list[i]];
            const Road& r1 = roads[s1.road];
            const GeoPoint a = r1.points[s1.index], b = r1.points[s1.index + 1];
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                const Segment& s2 = segments[list[j]];
                const Road& r2 = roads[s2.road];
                // Neighbouring segments of a road share an end point and would report it as a
                // crossing. Other pairs of the same road are tested, so a road that crosses itself
                // gets a node.
                if (s1.road == s2.road && (s1.index + 1 == s2.index || s2.index + 1 == s1.index))
                    continue;
                if (!MayJoin(r1, r2))
                    continue;
                const GeoPoint c = r2.points[s2.index], d = r2.points[s2.index + 1];
                double t, u;
                if (!SegmentCrossing({double(a.lon), double(a.lat)}, {double(b.lon), double(b.lat)},
                                     {double(c.lon), double(c.lat)}, {double(d.lon), double(d.lat)},
                                     t, u))
                    continue;
                // Snap to an end point already there, so both roads share it exactly.
                GeoPoint at{std::int32_t(std::lround(a.lon + (b.lon - a.lon) * t)),
                            std::int32_t(std::lround(a.lat + (b.lat - a.lat) * t))};
                for (GeoPoint end : {a, b, c, d})
                    if (std::abs(end.lon - at.lon) <= 1 && std::abs(end.lat - at.lat) <= 1)
                        at = end;
                // Two long segments can share several cells; this test keeps their crossing from
                // being recorded in more than one.
                if (FloorDiv(at.lon, cellUnits) != cell.first ||
                    FloorDiv(at.lat, cellUnits) != cell.second)
                    continue;
                cuts[s1.road][s1.index].push_back({t, at});
                cuts[s2.road][s2.index].push_back({u, at});
            }
        }
    }

    for (std::size_t r = 0; r < roads.size(); ++r) {
        std::vector<GeoPoint> joined;
        auto& pts = roads[r].points;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (joined.empty() || joined.back() != pts[i])
                joined.push_back(pts[i]);
            if (i + 1 == pts.size())
                break;
            auto& list = cuts[r][i];
            // Cuts arrive in the order of the cells, not along the segment, so they are sorted by
            // t; the key settles ties.
            std::sort(list.begin(), list.end(), [](const Cut& x, const Cut& y) {
                return x.t < y.t || (x.t == y.t && Key(x.at) < Key(y.at));
            });
            // A cut equal to the last point or the segment's end is left out, so a T-junction adds
            // a point to the through road and no duplicate to the road that ends there.
            for (const Cut& c : list)
                if (joined.back() != c.at && c.at != pts[i + 1])
                    joined.push_back(c.at);
        }
        pts = std::move(joined);
    }
}

// Counts how often each point occurs, then splits roads at their ends and at points used twice or
// more. A five-point road whose middle point is shared gives two arcs, from point 0 to 2 and from
// 2 to 4.
RoadGraph GraphOf(const std::vector<Road>& roads)
{
    std::unordered_map<std::uint64_t, std::uint32_t> uses;
    for (const Road& road : roads)
        for (GeoPoint p : road.points)
            ++uses[Key(p)];
    RoadGraph g;
    std::unordered_map<std::uint64_t, std::uint32_t> nodeOf;
    auto node = [&](GeoPoint p) {
        auto [it, inserted] = nodeOf.emplace(Key(p), std::uint32_t(g.nodes.size()));
        if (inserted)
            g.nodes.push_back(p);
        return it->second;
    };
    for (std::uint32_t r = 0; r < roads.size(); ++r) {
        const Road& road = roads[r];
        if (road.points.size() < 2)
            continue;
        std::uint32_t from = node(road.points.front());
        std::uint32_t first = 0;
        for (std::uint32_t i = 1; i < road.points.size(); ++i) {
            if (i + 1 < road.points.size() && uses[Key(road.points[i])] < 2)
                continue;
            const std::uint32_t to = node(road.points[i]);
            g.arcs.push_back({from, to, r, first, i, !(road.flags & kelda::kOneWayBackward),
                              !(road.flags & kelda::kOneWayForward)});
            from = to;
            first = i;
        }
    }
    return g;
}

// Merges the two ends of each arc by union-find, then compares parts by their number of nodes, not
// by road length. On a tie the part with the lowest root index counts as the largest.
std::size_t KeepLargestComponent(std::vector<Road>& roads,
                                 const std::unordered_set<std::uint64_t>& borderPoints)
{
    const RoadGraph g = GraphOf(roads);
    std::vector<std::uint32_t> parent(g.nodes.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const auto& arc : g.arcs)
        parent[find(arc.from)] = find(arc.to);
    std::vector<std::uint32_t> size(g.nodes.size(), 0);
    for (std::uint32_t n = 0; n < g.nodes.size(); ++n)
        ++size[find(n)];
    const auto largest = std::uint32_t(std::max_element(size.begin(), size.end()) - size.begin());
    std::vector<char> kept(g.nodes.size(), 0);
    kept[largest] = 1;
    for (std::uint32_t n = 0; n < g.nodes.size(); ++n)
        if (borderPoints.count(Key(g.nodes[n])))
            kept[find(n)] = 1;
    std::vector<char> keep(roads.size(), 0);
    // A road's arcs hang together, so they agree on whether it stays. A road with fewer than two
    // points has no arcs and counts as dropped.
    for (const auto& arc : g.arcs)
        if (kept[find(arc.from)])
            keep[arc.road] = 1;
    std::vector<Road> remaining;
    for (std::size_t r = 0; r < roads.size(); ++r)
        if (keep[r])
            remaining.push_back(std::move(roads[r]));
    const std::size_t dropped = roads.size() - remaining.size();
    roads = std::move(remaining);
    return dropped;
}

} // namespace samplemap
