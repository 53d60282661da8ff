/*
 * Generates a road sheet through a single-use Generator: run() places the jittered grid nodes,
 * walks the grid to add streets and spurs, and finally lays expressways across it. The grid nodes
 * take the first side_ * side_ indices, which lets at() turn a cell into a node index while spur
 * ends and interchanges are appended behind them. Shape points are gathered in shape_, which must
 * be cleared for each edge, and addEdge copies them to the end of the sheet's shared list.
 */
#include "keldamap/navigation/testing/RoadHierarchyGraph.h"

#include "sheet/GeoMath.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kelda::testing {
namespace {

constexpr double kSpacingM = 130;
constexpr double kJitter = 0.3; // of the spacing, each way
constexpr double kMissingLocal = 0.12;
constexpr double kOneWayLocal = 0.12;
constexpr double kBentLocal = 0.3;
constexpr double kSpurs = 0.05; // dead ends per junction
constexpr int kProvincialLines = 8;
constexpr int kNationalLines = 32;
constexpr int kExpresswayLines = 96; // apart, beside local streets between the main roads
constexpr int kFirstExpressway = kExpresswayLines / 2 + kProvincialLines / 2;
// A multiple of kProvincialLines: starting from cell 8, interchanges fall at 8, 32, 56 and so on,
// which are all main lines.
constexpr int kInterchangeCells = 24; // between interchanges, each where a main road crosses
constexpr double kCarriagewayM = 12;  // each carriageway off the expressway's line
// Edges per grid node: two grid links, less the missing ones, plus spurs and expressways.
constexpr double kEdgesPerNode = 2 * (1 - kMissingLocal * 7 / 8) + kSpurs + 0.01;

class Generator
{
public:
    Generator(std::size_t edges, std::uint32_t seed)
        : rng_(seed), side_(std::max(8, int(std::sqrt(double(edges) / kEdgesPerNode))))
    {
        metresPerDegree_ = kEarthMeanRadiusMetres * kPi / 180;
        cosLat_ = std::cos(kLat0 * kPi / 180);
    }

    RoadGraphSheet run()
    {
        g_.id = {1, 1};
        std::uniform_real_distribution<double> jitter(-kJitter * kSpacingM, kJitter * kSpacingM);
        g_.nodes.reserve(std::size_t(side_) * std::size_t(side_) * 21 / 20);
        for (int y = 0; y < side_; ++y)
            for (int x = 0; x < side_; ++x)
                addNode(x * kSpacingM + jitter(rng_), y * kSpacingM + jitter(rng_));
        g_.edges.reserve(std::size_t(double(side_) * side_ * kEdgesPerNode * 1.02));
        for (int y = 0; y < side_; ++y)
            for (int x = 0; x < side_; ++x) {
                if (x + 1 < side_)
                    street(at(x, y), at(x + 1, y), y);
                if (y + 1 < side_)
                    street(at(x, y), at(x, y + 1), x);
                if (unit_(rng_) < kSpurs)
                    spur(at(x, y));
            }
        for (int line = kFirstExpressway; line < side_; line += kExpresswayLines) {
            expressway(line, true);
            expressway(line, false);
        }
        // A member is not moved implicitly on return; the explicit move spares a copy of the sheet
        // and leaves the generator used up.
        return std::move(g_);
    }

private:
    static constexpr double kLat0 = 30.0, kLon0 = 110.0;

    std::uint32_t at(int x, int y) const
    {
        return std::uint32_t(y) * std::uint32_t(side_) + std::uint32_t(x);
    }

    GeoPoint point(double east, double north) const
    {
        return GeoPointFromDegrees(kLon0 + east / (metresPerDegree_ * cosLat_),
                                   kLat0 + north / metresPerDegree_);
    }

    std::uint32_t addNode(double east, double north)
    {
        RoadNode n;
        n.position = point(east, north);
        g_.nodes.push_back(n);
        return static_cast<std::uint32_t>(g_.nodes.size() - 1);
    }

    // The name of a kind of road along a line, one string per line.
    std::uint32_t name(int kind, int line)
    {
        static const char* const kKinds[] = {"国道", "省道", "街", "高速", "纵高速"};
        std::vector<std::uint32_t>& names = names_[kind];
        if (names.empty())
            names.assign(std::size_t(side_), kNoString);
        // kNoString marks a line not named yet. The string is added on first use and its index
        // reused, so the segments of a line share one name.
        std::uint32_t& n = names[std::size_t(line)];
        if (n == kNoString)
            n = g_.strings.add(kKinds[kind] + std::to_string(line));
        return n;
    }

    void addEdge(std::uint32_t from, std::uint32_t to, FeatureClass cls, std::uint16_t kmh,
                 std::uint8_t flags, std::uint32_t roadName, const std::vector<GeoPoint>& shape,
                 double slack)
    {
        RoadEdge e;
        e.from = from;
        e.to = to;
        e.roadClass = cls;
        e.flags = flags;
        e.speedKmh = kmh;
        e.name = roadName;
        // The shape holds inner points alone; the end nodes are added when measuring. An empty
        // shape gives a straight edge with a count of zero.
        e.firstShape = static_cast<std::uint32_t>(g_.shapes.size());
        e.shapeCount = static_cast<std::uint32_t>(shape.size());
        g_.shapes.insert(g_.shapes.end(), shape.begin(), shape.end());
        double drawn = 0;
        GeoPoint last = g_.nodes[from].position;
        for (GeoPoint p : shape) {
            drawn += DistanceMetres(last, p);
            last = p;
        }
        drawn += DistanceMetres(last, g_.nodes[to].position);
        // Curves the drawing leaves out make a road somewhat longer than its line.
        e.lengthDecimetres = static_cast<std::uint32_t>(std::lround(drawn * 10 * (1 + slack)));
        g_.edges.push_back(e);
    }

    // A grid link: part of a main road on the main lines, a local street elsewhere.
    void street(std::uint32_t a, std::uint32_t b, int line)
    {
        const GeoPoint pa = g_.nodes[a].position, pb = g_.nodes[b].position;
        shape_.clear();
        if (line % kNationalLines == 0) {
            bend(pa, pb, 0.05);
            addEdge(a, b, FeatureClass::Trunk, 80, 0, name(0, line), shape_, 0);
            return;
        }
        if (line % kProvincialLines == 0) {
            bend(pa, pb, 0.05);
            addEdge(a, b, FeatureClass::Primary, 60, 0, name(1, line), shape_, 0);
            return;
        }
        // Main roads have returned by now, so the gaps fall on local streets and the main lines
        // run unbroken.
        if (unit_(rng_) < kMissingLocal)
            return;
        std::uint8_t flags = 0;
        if (unit_(rng_) < kOneWayLocal)
            flags = unit_(rng_) < 0.5 ? kOneWayForward : kOneWayBackward;
        if (unit_(rng_) < kBentLocal)
            bend(pa, pb, 0.15);
        const std::uint16_t kmh = unit_(rng_) < 0.2 ? 40 : 30;
        addEdge(a, b, FeatureClass::Residential, kmh, flags, name(2, line), shape_,
                0.1 * unit_(rng_));
    }

    // One inner point off the middle of a-b by up to `share` of its length.
    void bend(GeoPoint a, GeoPoint b, double share)
    {
        // off lies within share either side of zero. The point is the midpoint shifted along (-dy,
        // dx), the perpendicular in coordinate units: from (0, 0) to (100, 0) with off = 0.1 it is
        // (50, 10).
        const double off = share * (2 * unit_(rng_) - 1);
        const double dx = double(b.lon) - a.lon, dy = double(b.lat) - a.lat;
        shape_.push_back({static_cast<std::int32_t>(std::lround(a.lon + dx / 2 - dy * off)),
                          static_cast<std::int32_t>(std::lround(a.lat + dy / 2 + dx * off))});
    }

    void spur(std::uint32_t from)
    {
        const GeoPoint p = g_.nodes[from].position;
        // The angle is a compass bearing, hence sine for east and cosine for north; the end lies
        // 30 to 80 m away.
        const double angle = 2 * kPi * unit_(rng_), metres = 30 + 50 * unit_(rng_);
        RoadNode end;
        end.position = {
            static_cast<std::int32_t>(std::lround(
                p.lon + std::sin(angle) * metres / (metresPerDegree_ * cosLat_) * kUnitsPerDegree)),
            static_cast<std::int32_t>(std::lround(p.lat + std::cos(angle) * metres /
                                                              metresPerDegree_ * kUnitsPerDegree))};
        g_.nodes.push_back(end);
        shape_.clear();
        addEdge(from, static_cast<std::uint32_t>(g_.nodes.size() - 1), FeatureClass::Service, 20, 0,
                kNoString, shape_, 0);
    }

    // An expressway along grid row (or column) `line`: both carriageways between interchanges
    // as single edges drawn through every grid line they pass, and at each interchange a ramp
    // off and a ramp on for each carriageway, to the junction of the grid there.
    void expressway(int line, bool eastWest)
    {
        const std::uint32_t roadName = name(eastWest ? 3 : 4, line);
        auto lineAt = [&](double along, double offset) {
            return eastWest ? point(along, line * kSpacingM + offset)
                            : point(line * kSpacingM + offset, along);
        };
        // Traffic keeps to the right: eastbound south of the line, northbound east of it.
        for (int side = 0; side < 2; ++side) {
            const double right = eastWest ? -kCarriagewayM : kCarriagewayM;
            const double offset = side == 0 ? right : -right;
            // Both carriageways are drawn in the direction of growing cells; the second is flagged
            // backward, so its traffic runs against the drawing.
            const std::uint8_t flags = side == 0 ? kOneWayForward : kOneWayBackward;
            std::uint32_t last = kNoNode;
            for (int cell = kProvincialLines; cell < side_; cell += kInterchangeCells) {
                const double along = cell * kSpacingM;
                const std::uint32_t node = addNode(eastWest ? along : line * kSpacingM + offset,
                                                   eastWest ? line * kSpacingM + offset : along);
                if (last != kNoNode) {
                    shape_.clear();
                    // Inner points alone: from cell 8 to cell 32, k runs from 9 to 31 and gives 23
                    // points.
                    for (int k = cell - kInterchangeCells + 1; k < cell; ++k)
                        shape_.push_back(lineAt(k * kSpacingM, offset));
                    addEdge(last, node, FeatureClass::Motorway, 100, flags, roadName, shape_, 0);
                }
                // cell lies on a main line, so the ramps meet the grid where that main road
                // crosses the expressway's line.
                const std::uint32_t junction = eastWest ? at(cell, line) : at(line, cell);
                shape_.clear();
                // Ramps are one way in the order of their ends, whichever carriageway they serve:
                // this one leaves the expressway, the next one enters it. The slack of 0.5 stores
                // them half as long again as the straight line.
                addEdge(node, junction, FeatureClass::Secondary, 40, kOneWayForward, kNoString,
                        shape_, 0.5);
                addEdge(junction, node, FeatureClass::Secondary, 40, kOneWayForward, kNoString,
                        shape_, 0.5);
                last = node;
            }
        }
    }

    static constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
    std::mt19937 rng_;
    std::uniform_real_distribution<double> unit_{0, 1};
    int side_;
    double metresPerDegree_ = 0, cosLat_ = 1;
    RoadGraphSheet g_;
    std::vector<GeoPoint> shape_;
    std::vector<std::uint32_t> names_[5];
};

} // namespace

RoadGraphSheet MakeRoadHierarchyGraph(std::size_t edges, std::uint32_t seed)
{
    return Generator(edges, seed).run();
}

} // namespace kelda::testing
