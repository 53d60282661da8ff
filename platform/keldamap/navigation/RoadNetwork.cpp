/*
 * Merges the road graphs of several map sheets into one network that routes can be searched on,
 * held in flat arrays indexed by node, edge and arc number. Sheets are added one after another,
 * leaving out the stretches a more detailed sheet covers; roads left cut at a boundary are then
 * linked by connector edges. Only after that are arcs, bearings, components and snap grids
 * derived, because they depend on the final edge numbers. Edges are numbered sheet by sheet, so
 * the number alone leads back to the sheet whose shape points an edge borrows. Snapping, turn
 * costs and geometry lookups read these arrays and expect a finished build.
 */
#include "keldamap/navigation/RoadNetwork.h"

#include "keldamap/navigation/HeapBytes.h"
#include "keldamap/navigation/TurnClassifier.h"
#include "keldamap/navigation/TurnCost.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kelda {
namespace {

// Holds along a meridian; a unit of longitude is shorter by the cosine of the latitude, which
// callers must multiply in themselves.
constexpr double kMetresPerUnit = kEarthMeanRadiusMetres * kRadiansPerDegree / kUnitsPerDegree;
// A road part with fewer edges is a fragment that points snap to only when nothing else is near.
constexpr std::uint32_t kFragmentEdges = 50;
// Fills the sheet slot of an edge's own two ends in the list of cuts, since no boundary made them.
constexpr std::uint32_t kNoSheet = 0xFFFFFFFFu;

// Two 32-bit numbers as one hash key: a grid cell, a pair of nodes.
std::uint64_t CellKey(std::int64_t x, std::int64_t y)
{
    // The casts keep the low 32 bits, so negative cells work too: x = -1, y = 2 gives
    // 0xFFFFFFFF00000002. Cells within the 32-bit range never share a key.
    return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
}

// Union-find over node numbers: each set is a tree of parent links, and its root, the one element
// that is its own parent, names the set.
struct DisjointSets
{
    std::vector<std::uint32_t> parent;
    explicit DisjointSets(std::size_t n) : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0u);
    }
    std::uint32_t find(std::uint32_t x)
    {
        // Each step hangs x under its grandparent and moves there, so paths shorten as they are
        // walked. With links 3 to 2 to 1 to 0, find(3) sets parent[3] to 1 and then reaches 0.
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    // Only roots are relinked, so whole sets merge. For two members of one set the root is
    // assigned to itself, which changes nothing.
    void join(std::uint32_t a, std::uint32_t b) { parent[find(a)] = find(b); }
};

} // namespace

// Initial bearing of the great circle from the first point to the second, clockwise from north.
// Due east along the equator gives y > 0 and x = 0, hence 90; due west gives -90, which is lifted
// to 270.
double BearingDegrees(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = lat1 * kRadiansPerDegree, phi2 = lat2 * kRadiansPerDegree;
    const double dLon = (lon2 - lon1) * kRadiansPerDegree;
    const double y = std::sin(dLon) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLon);
    const double b = std::atan2(y, x) / kRadiansPerDegree;
    return b < 0 ? b + 360 : b;
}

double BearingDegrees(GeoPoint a, GeoPoint b)
{
    return BearingDegrees(UnitsToDegrees(a.lon), UnitsToDegrees(a.lat), UnitsToDegrees(b.lon),
                          UnitsToDegrees(b.lat));
}

// Signed turn in the range above -180 up to 180, positive to the right. From 350 to 10 the
// difference is -340, which becomes 20. A full reversal is 180 and never -180, and inputs above
// 360 are fine because fmod folds them first.
double TurnDegrees(double fromBearing, double toBearing)
{
    double d = std::fmod(toBearing - fromBearing, 360.0);
    if (d <= -180)
        d += 360;
    else if (d > 180)
        d -= 360;
    return d;
}

// Assigning a fresh object also resets the scalar members, such as the top speed and the largest
// component, so nothing of an earlier build leaks into the next.
void RoadNetwork::clear()
{
    *this = RoadNetwork();
}

// The point on a sphere of radius 1, with x towards longitude 0 on the equator and z towards the
// north pole; latitude 0, longitude 0 gives (1, 0, 0).
std::array<double, 3> RoadNetwork::UnitVector(GeoPoint p)
{
    const double lon = UnitsToDegrees(p.lon) * kRadiansPerDegree;
    const double lat = UnitsToDegrees(p.lat) * kRadiansPerDegree;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

std::size_t RoadNetwork::memoryBytes() const
{
    std::size_t bytes = HeapBytes(sheets_) + HeapBytes(sheetEdges_) + HeapBytes(nodes_) +
                        HeapBytes(unit_) + HeapBytes(edges_) + HeapBytes(names_) +
                        HeapBytes(firstArc_) + HeapBytes(arcs_) + HeapBytes(firstIncoming_) +
                        HeapBytes(incoming_) + HeapBytes(nodeComponent_) +
                        HeapBytes(componentEdges_) + HeapBytes(bearings_) + HeapBytes(snapGrids_);
    for (const SnapGrid& grid : snapGrids_)
        bytes += grid.memoryBytes();
    return bytes;
}

// An index past the table gives an empty text. That text is static so the returned reference stays
// valid; a reference into names_ holds only until the next clear or build.
const std::string& RoadNetwork::name(std::uint32_t index) const
{
    static const std::string none;
    return index < names_.size() ? names_[index] : none;
}

// Hands out the network nodes of points that may join another sheet's: border nodes, cut ends
// and dead ends. A point takes the node of the same position, or the nearest node of another
// sheet within kJoinMetres, or a new one.
class RoadNetwork::NodeJoiner
{
public:
    explicit NodeJoiner(std::vector<GeoPoint>& nodes) : nodes_(nodes) {}

    // Searches the 3 x 3 cells around p. An exact match returns at once, even after a near node
    // was noted, and even within one sheet; nearness alone joins only points registered by
    // different sheets, so close but separate nodes of one graph stay apart.
    std::uint32_t node(GeoPoint p, std::uint32_t sheet)
    {
        const std::int64_t cx = Cell(p.lon), cy = Cell(p.lat);
        std::uint32_t best = kNoNode;
        // Starts at the limit itself, so a point exactly kJoinMetres away still joins.
        double bestMetres = kJoinMetres;
        for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
            for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
                const auto cell = cells_.find(CellKey(x, y));
                if (cell == cells_.end())
                    continue;
                for (const Entry& e : cell->second) {
                    if (e.position == p)
                        return used(e.node, sheet);
                    const double d = DistanceMetres(e.position, p);
                    if (e.sheet != sheet && d <= bestMetres) {
                        bestMetres = d;
                        best = e.node;
                    }
                }
            }
        if (best == kNoNode) {
            best = static_cast<std::uint32_t>(nodes_.size());
            nodes_.push_back(p);
        }
        // The entry keeps p itself, not the position of the node it took. Later points are
        // measured against p too, so points can chain onto one node although the outermost lie
        // farther apart than kJoinMetres.
        cells_[CellKey(cx, cy)].push_back({p, best, sheet});
        return used(best, sheet);
    }

    // Whether points of more than one sheet took the node.
    bool joinsSheets(std::uint32_t node) const { return shared_.count(node) != 0; }

private:
    // Every hand-out passes through here to keep the sheet record: taken by sheet 5 twice a node
    // stays unshared, taken by 5 and then 7 it counts as joining sheets.
    std::uint32_t used(std::uint32_t node, std::uint32_t sheet)
    {
        const auto [it, inserted] = sheetOf_.emplace(node, sheet);
        if (!inserted && it->second != sheet)
            shared_.insert(node);
        return node;
    }

    // Cells of 8 units (2.5 m north-south): the 3 x 3 cells around a point hold everything
    // within a metre of it up to 70 degrees of latitude.
    static std::int64_t Cell(std::int32_t units) { return units >> 3; }
    struct Entry
    {
        GeoPoint position;
        std::uint32_t node;
        std::uint32_t sheet;
    };
    // Refers to the network's own node list, which grows as nodes are handed out; the joiner must
    // not outlive the build.
    std::vector<GeoPoint>& nodes_;
    std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
    std::unordered_map<std::uint32_t, std::uint32_t> sheetOf_; // the first sheet to take a node
    std::unordered_set<std::uint32_t> shared_;
};

// The network's road names, each text once.
class RoadNetwork::NameIndex
{
public:
    explicit NameIndex(std::vector<std::string>& names) : names_(names) {}

    std::uint32_t of(const std::string& text)
    {
        // The size before the push is the index the new text will get. For a known text emplace
        // changes nothing and the earlier index is returned.
        auto [it, inserted] = index_.emplace(text, static_cast<std::uint32_t>(names_.size()));
        if (inserted)
            names_.push_back(text);
        return it->second;
    }

private:
    std::vector<std::string>& names_;
    std::unordered_map<std::string, std::uint32_t> index_;
};

// The ends of roads at a more detailed sheet's boundary: the cut ends of the sheets it wins
// over and its own border nodes. A cut end that no node joined is linked to the nearest border
// node of the sheet that cut it, within kBoundaryJoinMetres.
class RoadNetwork::BoundaryJoiner
{
public:
    // The winner is the sheet whose boundary made the cut; join later considers border nodes of
    // that sheet alone.
    void addCutEnd(const RoadEnd& end, std::uint32_t winner) { cutEnds_.push_back({end, winner}); }

    void addBorderEnd(const RoadEnd& end, std::uint32_t sheet, GeoPoint at)
    {
        const auto [it, inserted] = borderIndex_.emplace(end.node, borderEnds_.size());
        if (inserted) {
            borderEnds_.push_back({end, sheet, at});
            // Cells hold indices, not pointers, because borderEnds_ may move its elements as it
            // grows.
            cells_[CellKey(Cell(at.lon), Cell(at.lat))].push_back(it->second);
            return;
        }
        // A border node with several roads: the best road and every way through.
        RoadEnd& e = borderEnds_[it->second].end;
        // A lower class number is the better road. Class 3 at 50 km/h that only arrives, merged
        // with class 5 at 80 km/h that only departs, gives class 3 at 80 open both ways.
        e.roadClass = std::min(e.roadClass, end.roadClass);
        e.speedKmh = std::max(e.speedKmh, end.speedKmh);
        e.arrives |= end.arrives;
        e.departs |= end.departs;
    }

    // Must run after the last sheet is added: until then a later sheet may still take a cut's
    // node, or bring the border node that the cut should be linked to.
    void join(const NodeJoiner& joiner, RoadNetwork& network) const
    {
        std::unordered_set<std::uint64_t> linked; // roads of a sheet cut at the same point
        for (const auto& [cut, winner] : cutEnds_) {
            // Another sheet's point already took this node, so the road continues without a
            // connector.
            if (joiner.joinsSheets(cut.node))
                continue;
            const GeoPoint at = network.nodes_[cut.node];
            const double cosLat = std::cos(UnitsToDegrees(at.lat) * kRadiansPerDegree);
            const std::int64_t cx = Cell(at.lon), cy = Cell(at.lat);
            // Cells narrow towards the poles, so the number of columns to search grows with
            // latitude. At 60 degrees a cell is about 158 m wide and up to two columns on each
            // side are needed. The floor of 0.01 keeps the loop to about 100 columns each way near
            // a pole.
            const std::int64_t reach = static_cast<std::int64_t>(
                std::ceil(kBoundaryJoinMetres / (kCellMetres * std::max(cosLat, 0.01))));
            const BorderEnd* best = nullptr;
            double bestMetres = kBoundaryJoinMetres;
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
                for (std::int64_t x = cx - reach; x <= cx + reach; ++x) {
                    const auto cell = cells_.find(CellKey(x, y));
                    if (cell == cells_.end())
                        continue;
                    for (std::size_t i : cell->second) {
                        const BorderEnd& b = borderEnds_[i];
                        const double d = DistanceMetres(at, b.position);
                        // Beyond the right sheet and distance, traffic must be able to pass in at
                        // least one direction. A cut that only arrives and a border node that only
                        // arrives would need a link closed both ways, so a farther node that fits
                        // is preferred.
                        if (b.sheet == winner && d <= bestMetres &&
                            ((cut.arrives && b.end.departs) || (b.end.arrives && cut.departs))) {
                            bestMetres = d;
                            best = &b;
                        }
                    }
                }
            if (best && linked.insert(CellKey(cut.node, best->end.node)).second)
                network.addConnector(cut, best->end, bestMetres);
        }
    }

private:
    struct CutEnd
    {
        RoadEnd end;
        std::uint32_t winner;
    };
    struct BorderEnd
    {
        RoadEnd end;
        std::uint32_t sheet;
        GeoPoint position;
    };
    // Cells of 1024 units, 316 m north-south: kBoundaryJoinMetres lies within the next cell.
    static constexpr double kCellMetres = 1024 * kMetresPerUnit;
    static_assert(kCellMetres >= kBoundaryJoinMetres);
    // The shift rounds down for negative units as well: -1 falls in cell -1, where a division
    // would give 0 and make cell 0 twice as wide.
    static std::int64_t Cell(std::int32_t units) { return units >> 10; }
    std::vector<CutEnd> cutEnds_;
    std::vector<BorderEnd> borderEnds_;
    // From a network node to its place in borderEnds_, so each border node is held once however
    // many roads meet there.
    std::unordered_map<std::uint32_t, std::size_t> borderIndex_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

// Without coverages no sheet lies over another: every usable edge stays whole, no cut ends arise,
// and sheets connect only where the node joiner merges their points.
void RoadNetwork::build(const std::vector<std::shared_ptr<const RoadGraphSheet>>& graphs)
{
    std::vector<NetworkSheet> sheets;
    sheets.reserve(graphs.size());
    for (const auto& g : graphs)
        sheets.push_back({g, SheetCoverage()});
    buildLayered(sheets);
}

// Fills the network from scratch in a fixed order: sheets, then connectors, then everything
// derived from the final nodes and edges. Entries without roads are skipped.
void RoadNetwork::buildLayered(const std::vector<NetworkSheet>& sheets)
{
    clear();
    NodeJoiner joiner(nodes_);
    BoundaryJoiner boundaries;
    NameIndex names(names_);
    // A sheet without coverage counts as infinitely large, so it ranks as the least detailed and
    // gives way to any sheet that has one.
    auto area = [](const NetworkSheet& s) {
        return s.coverage.empty() ? std::numeric_limits<double>::infinity() : s.coverage.areaKm2();
    };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (!sheets[i].roads)
            continue;
        // The sheets more detailed than this one; of two alike, the first wins.
        std::vector<std::uint32_t> over;
        // With areas 10, 10 and 2, sheet 0 gives way to sheet 2, sheet 1 to sheets 0 and 2, and
        // sheet 2 to none. A strict order is needed: if two equal sheets each gave way to the
        // other, their common ground would lose its roads in both.
        for (std::size_t j = 0; j < sheets.size(); ++j)
            if (j != i && !sheets[j].coverage.empty() &&
                (area(sheets[j]) < area(sheets[i]) ||
                 (area(sheets[j]) == area(sheets[i]) && j < i)))
                over.push_back(static_cast<std::uint32_t>(j));
        // The shared pointer keeps the shape points alive that the edges refer to. Skipped sheets
        // leave no gap here, so positions in sheets_ can differ from i, which remains the sheet
        // number used by the joiners.
        sheets_.push_back(sheets[i].roads);
        sheetEdges_.push_back(static_cast<std::uint32_t>(edges_.size()));
        addSheet(sheets, static_cast<std::uint32_t>(i), over, joiner, boundaries, names);
    }
    // One entry more than there are sheets: the connectors start here. Sheets of 100 and 40 edges
    // give {0, 100, 140}, and edges from 140 on are connectors.
    sheetEdges_.push_back(static_cast<std::uint32_t>(edges_.size()));
    boundaries.join(joiner, *this);
    // No node or edge is added after this point, so spare capacity can go and the derived arrays
    // can be sized exactly.
    nodes_.shrink_to_fit();
    edges_.shrink_to_fit();
    unit_.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        unit_[i] = UnitVector(nodes_[i]);
    buildArcs();
    buildJunctions();
    buildComponents();
    buildSnapGrids();
}

// Copies one sheet's edges into the network. An edge clear of all more detailed sheets goes in
// whole; any other is split where it crosses their boundaries, and the pieces inside them are
// dropped.
void RoadNetwork::addSheet(const std::vector<NetworkSheet>& sheets, std::uint32_t sheet,
                           const std::vector<std::uint32_t>& over, NodeJoiner& joiner,
                           BoundaryJoiner& boundaries, NameIndex& names)
{
    const RoadGraphSheet& graph = *sheets[sheet].roads;
    // What traffic can do at one end of an edge. On a road open only forwards, the from end can
    // only be departed from and the to end only arrived at.
    auto endOf = [](const RoadEdge& re, std::uint32_t node, bool atFrom) {
        const bool forward = !(re.flags & kOneWayBackward), backward = !(re.flags & kOneWayForward);
        RoadEnd end;
        end.node = node;
        end.roadClass = re.roadClass;
        end.speedKmh = re.speedKmh ? re.speedKmh : SheetBuilder::DefaultSpeedKmh(re.roadClass);
        end.arrives = atFrom ? backward : forward;
        end.departs = atFrom ? forward : backward;
        return end;
    };
    // The shape test subtracts instead of adding, and only after firstShape is known to fit, so
    // nothing wraps round. With 10 shapes, firstShape 8 and shapeCount 3 fails, since only 2
    // remain.
    auto valid = [&](const RoadEdge& re) {
        // A damaged edge is left out rather than trusted; one closed both ways leads nowhere.
        return re.from < graph.nodes.size() && re.to < graph.nodes.size() &&
               re.firstShape <= graph.shapes.size() &&
               re.shapeCount <= graph.shapes.size() - re.firstShape && IsRoadClass(re.roadClass) &&
               !((re.flags & kOneWayForward) && (re.flags & kOneWayBackward));
    };
    // Counts usable edge ends per node to find dead ends, which may continue on another sheet. A
    // loop adds two to its node and so is not taken for one.
    std::vector<std::uint32_t> uses(graph.nodes.size(), 0);
    for (const RoadEdge& re : graph.edges)
        if (valid(re)) {
            ++uses[re.from];
            ++uses[re.to];
        }
    std::vector<std::uint32_t> nodeOf(graph.nodes.size(), kNoNode);
    // Network nodes are made on first use, so a graph node whose edges are all dropped never
    // enters the network. Ordinary inner nodes skip the joiner and stay separate even where
    // another sheet has a point on the same spot.
    auto node = [&](std::uint32_t i) {
        if (nodeOf[i] == kNoNode) {
            const RoadNode& n = graph.nodes[i];
            if ((n.flags & kBorderNode) || uses[i] == 1) {
                nodeOf[i] = joiner.node(n.position, sheet);
            } else {
                nodeOf[i] = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back(n.position);
            }
        }
        return nodeOf[i];
    };
    // An end of an edge that is routed, at one of the graph's nodes.
    auto graphNode = [&](const RoadEdge& re, bool atFrom) {
        const std::uint32_t i = atFrom ? re.from : re.to;
        const std::uint32_t n = node(i);
        // Each kept edge end is reported, as the boundary joiner merges the roads of a node. The
        // position is the graph's own, although the joiner may have handed out a node slightly
        // beside it.
        if (graph.nodes[i].flags & kBorderNode)
            boundaries.addBorderEnd(endOf(re, n, atFrom), sheet, graph.nodes[i].position);
        return n;
    };

    std::vector<GeoPoint> geometry;
    std::vector<double> along, shares;
    std::vector<std::pair<double, std::uint32_t>> cuts; // distance along, the cutting sheet
    for (const RoadEdge& re : graph.edges) {
        if (!valid(re))
            continue;
        // Includes both end nodes, so geometry point k is shape point k - 1 of the edge.
        geometry.clear();
        geometry.push_back(graph.nodes[re.from].position);
        geometry.insert(geometry.end(), graph.shapes.begin() + re.firstShape,
                        graph.shapes.begin() + re.firstShape + re.shapeCount);
        geometry.push_back(graph.nodes[re.to].position);
        GeoBox box;
        for (GeoPoint p : geometry)
            box.extend(p);
        // A quick test on boxes: edges that cannot touch a more detailed sheet skip the costly
        // cutting below.
        const bool overlapped = std::any_of(over.begin(), over.end(), [&](std::uint32_t j) {
            return sheets[j].coverage.box().intersects(box);
        });
        along.assign(1, 0.0);
        for (std::size_t k = 1; k < geometry.size(); ++k)
            along.push_back(along.back() + DistanceMetres(geometry[k - 1], geometry[k]));
        const double drawn = along.back();
        // The stated length may exceed the drawn one, as on a simplified line, but never falls
        // below it: 98.2 m drawn with 1000 decimetres stated gives 100 m.
        const double length = std::max(drawn, re.lengthDecimetres / 10.0);
        if (!overlapped) {
            const std::uint32_t a = graphNode(re, true), z = graphNode(re, false);
            addEdge(re, graph, a, z, re.firstShape, re.shapeCount, length, names);
            continue;
        }

        // Cut where the edge crosses a more detailed sheet's boundary; cuts closer than the
        // join distance to each other or to an end are one. Each cut remembers the sheet whose
        // boundary it is.
        cuts.clear();
        for (std::size_t k = 0; k + 1 < geometry.size(); ++k)
            for (std::uint32_t j : over) {
                shares.clear();
                sheets[j].coverage.crossings(geometry[k], geometry[k + 1], shares);
                // Turns a share of one segment into metres along the edge: between 100 and 140 m,
                // t = 0.25 gives a cut at 110 m.
                for (double t : shares)
                    cuts.push_back({along[k] + t * (along[k + 1] - along[k]), j});
            }
        // Crossings of different sheets arrive mixed; the merging below compares each cut only
        // with the last one kept and so needs them in order along the edge.
        std::sort(cuts.begin(), cuts.end());
        std::vector<std::pair<double, std::uint32_t>> bounds{{0.0, kNoSheet}};
        for (const auto& c : cuts)
            if (c.first - bounds.back().first > kJoinMetres && drawn - c.first > kJoinMetres)
                bounds.push_back(c);
        bounds.push_back({drawn, kNoSheet});

        // Interpolates between the last point not beyond the distance and the next one. With
        // points at 0, 100 and 140 m, 110 m gives a = 1, k = 2 and t = 0.25. Repeated points have
        // step 0 and give the first of the pair.
        auto pointAt = [&](double at) {
            const auto after = std::upper_bound(along.begin(), along.end(), at);
            const std::size_t k = std::min(std::size_t(after - along.begin()), along.size() - 1);
            const std::size_t a = k == 0 ? 0 : k - 1;
            const double step = along[k] - along[a];
            const double t = step > 0 ? std::clamp((at - along[a]) / step, 0.0, 1.0) : 0.0;
            const GeoPoint p = geometry[a], q = geometry[k];
            return GeoPoint{
                static_cast<std::int32_t>(std::lround(p.lon + (double(q.lon) - p.lon) * t)),
                static_cast<std::int32_t>(std::lround(p.lat + (double(q.lat) - p.lat) * t))};
        };
        // Spreads the stated length evenly over the pieces: with 80 m drawn and 100 m stated the
        // scale is 1.25, so the piece from 20 to 60 m counts as 50 m.
        const double scale = drawn > 0 ? length / drawn : 1.0;
        // If the pieces on both sides of a cut are kept, both calls compute the same point and the
        // joiner returns the same node, so the road stays connected.
        auto cutEnd = [&](const std::pair<double, std::uint32_t>& cut, bool atFrom) {
            const std::uint32_t n = joiner.node(pointAt(cut.first), sheet);
            boundaries.addCutEnd(endOf(re, n, atFrom), cut.second);
            return n;
        };
        for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
            const double from = bounds[b].first, to = bounds[b + 1].first;
            // No recorded cut lies inside a piece, so its middle decides for the whole of it.
            // Bounds of 0, 40 and 100 m are tested at 20 and 70 m.
            const GeoPoint middle = pointAt((from + to) / 2);
            if (std::any_of(over.begin(), over.end(),
                            [&](std::uint32_t j) { return sheets[j].coverage.contains(middle); }))
                continue;
            // The inner points strictly between the cuts: a run of the edge's own.
            std::size_t first = 1;
            while (first + 1 < geometry.size() && !(along[first] > from))
                ++first;
            // One past the last inner point; the final geometry point is the end node and never
            // counts. With points at 0, 30, 60 and 100 m, the piece from 40 to 100 gets first = 2
            // and end = 3: one shape point, the edge's second.
            std::size_t end = first;
            while (end + 1 < geometry.size() && along[end] < to)
                ++end;
            // Nodes are requested only now that the piece is known to be kept; asking earlier
            // would leave unused nodes and false cut ends inside the covered area.
            const std::uint32_t a = b == 0 ? graphNode(re, true) : cutEnd(bounds[b], true);
            const std::uint32_t z =
                b + 2 == bounds.size() ? graphNode(re, false) : cutEnd(bounds[b + 1], false);
            addEdge(re, graph, a, z, re.firstShape + static_cast<std::uint32_t>(first - 1),
                    static_cast<std::uint32_t>(end - first), (to - from) * scale, names);
        }
    }
}

// Appends one edge that borrows a run of the sheet's shape points by index instead of copying
// them. The edge must be added while its sheet is the latest in sheets_, or shapesOf would look in
// the wrong one.
void RoadNetwork::addEdge(const RoadEdge& re, const RoadGraphSheet& graph, std::uint32_t from,
                          std::uint32_t to, std::uint32_t firstShape, std::uint32_t shapeCount,
                          double lengthM, NameIndex& names)
{
    NetworkEdge e;
    e.from = from;
    e.to = to;
    e.firstShape = firstShape;
    e.shapeCount = shapeCount;
    // Measured afresh between the network nodes, because joining may have moved the ends. Offsets
    // along the edge refer to this geometry, so geometryM has to match what pointAlong walks.
    double drawn = 0;
    GeoPoint at = nodes_[from];
    for (std::uint32_t i = 0; i < shapeCount; ++i) {
        const GeoPoint p = graph.shapes[firstShape + i];
        drawn += DistanceMetres(at, p);
        at = p;
    }
    drawn += DistanceMetres(at, nodes_[to]);
    e.geometryM = drawn;
    e.lengthM = std::max(drawn, lengthM);
    e.speedKmh = re.speedKmh ? std::min<std::uint16_t>(re.speedKmh, 250)
                             : SheetBuilder::DefaultSpeedKmh(re.roadClass);
    e.roadClass = re.roadClass;
    e.flags = re.flags;
    const std::string& text = graph.strings.at(re.name);
    if (re.name != kNoString && !text.empty())
        e.name = names.of(text);
    maxSpeedKmh_ = std::max<double>(maxSpeedKmh_, e.speedKmh);
    edges_.push_back(e);
}

// A straight edge without shape points from the cut to the border node. It takes the lesser road
// class and the lower speed of its two ends, so it never looks better than the roads it links.
void RoadNetwork::addConnector(const RoadEnd& cut, const RoadEnd& border, double metres)
{
    NetworkEdge e;
    e.from = cut.node;
    e.to = border.node;
    e.geometryM = e.lengthM = metres;
    e.roadClass = std::max(cut.roadClass, border.roadClass);
    e.speedKmh = std::min(cut.speedKmh, border.speedKmh);
    // Forward means from the cut to the border node: traffic must arrive at the one and depart
    // from the other. The caller has checked that one direction is possible, so the two flags are
    // never both set.
    if (!(cut.arrives && border.departs))
        e.flags |= kOneWayBackward;
    if (!(border.arrives && cut.departs))
        e.flags |= kOneWayForward;
    edges_.push_back(e);
}

// Centimetres for distance, milliseconds for time: 100 m at 50 km/h costs 10000 or 7200. The speed
// must be above 0 when time is asked for.
std::uint64_t TravelCost(double metres, double speedKmh, RoutePreference preference)
{
    const double cost =
        preference == RoutePreference::Distance ? metres * 100 : metres * 3600.0 / speedKmh;
    return static_cast<std::uint64_t>(std::llround(std::max(cost, 0.0)));
}

// The 32-bit result holds about 42,900 km in centimetres or 49 days in milliseconds.
std::uint32_t RoadNetwork::edgeCost(std::uint32_t e, RoutePreference preference) const
{
    const NetworkEdge& edge = edges_[e];
    return static_cast<std::uint32_t>(TravelCost(edge.lengthM, edge.speedKmh, preference));
}

std::uint64_t RoadNetwork::partCost(std::uint32_t e, double metres,
                                    RoutePreference preference) const
{
    const NetworkEdge& edge = edges_[e];
    // An edge without drawn length has no share to take; written this way round, the test also
    // catches a NaN.
    if (!(edge.geometryM > 0))
        return 0;
    // A stretch of the drawn geometry stands for its share of the edge's length.
    const double share = std::clamp(metres / edge.geometryM, 0.0, 1.0);
    return TravelCost(edge.lengthM * share, edge.speedKmh, preference);
}

// Stores the arcs grouped by tail node in one array: those of node n run from firstArc_[n] up to
// firstArc_[n + 1]. Arcs are counted, the counts summed into starts, then the arcs placed. An edge
// open both ways yields two.
void RoadNetwork::buildArcs()
{
    firstArc_.assign(nodes_.size() + 1, 0);
    for (const NetworkEdge& e : edges_) {
        if (e.forwardOpen())
            ++firstArc_[e.from + 1];
        if (e.backwardOpen())
            ++firstArc_[e.to + 1];
    }
    // Counts were put one slot late, so the running sum yields starts: nodes with 2, 0 and 1 arcs
    // give {0, 2, 2, 3}.
    for (std::size_t i = 1; i < firstArc_.size(); ++i)
        firstArc_[i] += firstArc_[i - 1];
    arcs_.resize(firstArc_.back());
    // A copy of the starts serves as write positions; advancing firstArc_ itself would destroy the
    // ranges.
    std::vector<std::uint32_t> fill(firstArc_.begin(), firstArc_.end() - 1);
    for (std::uint32_t i = 0; i < edges_.size(); ++i) {
        const NetworkEdge& e = edges_[i];
        NetworkArc arc;
        arc.edge = i & 0x7FFFFFFFu; // 2^31 edges would not fit in memory
        arc.distanceCost = edgeCost(i, RoutePreference::Distance);
        arc.timeCost = edgeCost(i, RoutePreference::Time);
        if (e.forwardOpen()) {
            arc.head = e.to;
            arc.reversed = false;
            arcs_[fill[e.from]++] = arc;
        }
        if (e.backwardOpen()) {
            arc.head = e.from;
            arc.reversed = true;
            arcs_[fill[e.to]++] = arc;
        }
    }

    // The same grouping by head node. An arc does not store its tail, so the incoming entry
    // carries it along with the arc's index.
    firstIncoming_.assign(nodes_.size() + 1, 0);
    for (const NetworkArc& a : arcs_)
        ++firstIncoming_[a.head + 1];
    for (std::size_t i = 1; i < firstIncoming_.size(); ++i)
        firstIncoming_[i] += firstIncoming_[i - 1];
    incoming_.resize(arcs_.size());
    fill.assign(firstIncoming_.begin(), firstIncoming_.end() - 1);
    for (std::uint32_t tail = 0; tail < nodes_.size(); ++tail)
        for (std::uint32_t i = firstArc_[tail]; i < firstArc_[tail + 1]; ++i)
            incoming_[fill[arcs_[i].head]++] = {tail, i};
}

// Two bearings per edge, leaving its from end and leaving its to end, worked out once so that
// turnCost need not walk the geometry for every turn.
void RoadNetwork::buildJunctions()
{
    bearings_.resize(edges_.size());
    for (std::uint32_t e = 0; e < edges_.size(); ++e)
        bearings_[e] = {static_cast<float>(exitBearing(e, false, kJunctionArmMetres)),
                        static_cast<float>(exitBearing(e, true, kJunctionArmMetres))};
}

template <typename Visit> void RoadNetwork::forEachNodeEdge(std::uint32_t node, Visit visit) const
{
    // Every edge at a node has an arc leaving or arriving there; an edge open both ways (or a
    // loop) has several, and counts once.
    const NetworkArc* out = arcsBegin(node);
    const NetworkArc* outEnd = arcsEnd(node);
    // Searches the leaving arcs before end, which finds earlier repeats. The work grows with the
    // square of the arcs at the node, but nothing is allocated.
    auto leaves = [&](std::uint32_t e, const NetworkArc* end) {
        for (const NetworkArc* a = out; a != end; ++a)
            if (a->edge == e)
                return true;
        return false;
    };
    for (const NetworkArc* a = out; a != outEnd; ++a)
        if (!leaves(a->edge, a))
            visit(std::uint32_t(a->edge));
    for (const IncomingArc* in = incomingBegin(node); in != incomingEnd(node); ++in) {
        const std::uint32_t e = arcs_[in->arc].edge;
        bool seen = leaves(e, outEnd);
        for (const IncomingArc* before = incomingBegin(node); before != in && !seen; ++before)
            seen = arcs_[before->arc].edge == e;
        if (!seen)
            visit(e);
    }
}

// Looks among the arcs leaving the end where travel starts. The direction is compared too, because
// both arcs of a loop leave the same node; a closed direction gives kNoArc.
std::uint32_t RoadNetwork::arcAlong(std::uint32_t e, bool reversed) const
{
    const NetworkEdge& edge = edges_[e];
    const std::uint32_t tail = reversed ? edge.to : edge.from;
    for (const NetworkArc* a = arcsBegin(tail); a != arcsEnd(tail); ++a)
        if (a->edge == e && bool(a->reversed) == reversed)
            return arcIndex(*a);
    return kNoArc;
}

// Expects out to leave the node where in arrives. Collects what TurnPenaltyMs needs: the angle,
// the two road classes, the biggest road not taken and whether this is a real junction.
std::uint32_t RoadNetwork::turnCost(const NetworkArc& in, const NetworkArc& out) const
{
    const std::uint32_t node = in.head;
    TurnSituation t;
    // Arriving by an arc is leaving its head the other way, turned round.
    t.turn = TurnDegrees(double(bearings_[in.edge][in.reversed ? 0 : 1]) + 180,
                         bearings_[out.edge][out.reversed ? 1 : 0]);
    t.turnsBack = in.edge == out.edge && in.reversed != out.reversed;
    t.in = edges_[in.edge].roadClass;
    t.out = edges_[out.edge].roadClass;
    int roads = 0;
    forEachNodeEdge(node, [&](std::uint32_t e) {
        ++roads;
        if (e != in.edge && e != out.edge && BiggerRoad(edges_[e].roadClass, t.biggestOther))
            t.biggestOther = edges_[e].roadClass;
    });
    // Edges are counted, not arcs, so a two-way road is one. Where just two edges meet the road
    // merely continues and there is no choice to make.
    t.junction = roads >= 3;
    return TurnPenaltyMs(t);
}

// Groups nodes into connected parts, ignoring one-way limits, and counts the edges of each. snap
// uses the counts to tell fragments from the real network.
void RoadNetwork::buildComponents()
{
    DisjointSets sets(nodes_.size());
    for (const NetworkEdge& e : edges_)
        sets.join(e.from, e.to);
    std::unordered_map<std::uint32_t, std::uint32_t> idOf;
    nodeComponent_.resize(nodes_.size());
    for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
        // Roots are arbitrary node numbers; each gets the next free small number when first met,
        // so componentEdges_ has no gaps.
        auto [it, inserted] =
            idOf.emplace(sets.find(n), static_cast<std::uint32_t>(componentEdges_.size()));
        if (inserted)
            componentEdges_.push_back(0);
        nodeComponent_[n] = it->second;
    }
    largestComponent_ = 0;
    for (const NetworkEdge& e : edges_) {
        const std::uint32_t c = nodeComponent_[e.from];
        // Counts only grow, so a running comparison finds the maximum; on a tie the part that
        // reached the count first stays.
        if (++componentEdges_[c] > componentEdges_[largestComponent_])
            largestComponent_ = c;
    }
}

// Finds the last sheet whose first edge is not above e. With starts {0, 100, 140}, edge 100 gives
// s = 2 and the second sheet, while 140 gives s = 3, a connector, and null. Sheets without edges
// share a start with the next and are passed over.
const GeoPoint* RoadNetwork::shapesOf(std::uint32_t e) const
{
    const auto s = static_cast<std::size_t>(
        std::upper_bound(sheetEdges_.begin(), sheetEdges_.end(), e) - sheetEdges_.begin());
    return s >= 1 && s <= sheets_.size() ? sheets_[s - 1]->shapes.data() : nullptr;
}

// Valid for i from 0 to shapeCount + 1. The ends come from the nodes, which joining may have
// moved, and shapes is not read for an edge without shape points, so null is fine for a connector.
GeoPoint RoadNetwork::geometryPoint(const NetworkEdge& e, const GeoPoint* shapes,
                                    std::uint32_t i) const
{
    if (i == 0)
        return nodes_[e.from];
    if (i <= e.shapeCount)
        return shapes[e.firstShape + i - 1];
    return nodes_[e.to];
}

void RoadNetwork::edgeGeometry(std::uint32_t e, std::vector<GeoPoint>& out) const
{
    const NetworkEdge& edge = edges_[e];
    const GeoPoint* shapes = shapesOf(e);
    out.clear();
    out.reserve(edge.shapeCount + 2);
    for (std::uint32_t i = 0; i < edge.shapeCount + 2; ++i)
        out.push_back(geometryPoint(edge, shapes, i));
}

// Walks the segments until the offset falls in one. Offsets below 0 give the start and those past
// the end give the end; the bearing is that of the segment reached, in the edge's forward
// direction.
GeoPoint RoadNetwork::pointAlong(std::uint32_t e, double offsetM, double* bearing) const
{
    const NetworkEdge& edge = edges_[e];
    const GeoPoint* shapes = shapesOf(e);
    const std::uint32_t last = edge.shapeCount + 1;
    double walked = 0;
    for (std::uint32_t i = 0; i < last; ++i) {
        const GeoPoint a = geometryPoint(edge, shapes, i), b = geometryPoint(edge, shapes, i + 1);
        const double step = DistanceMetres(a, b);
        // The last segment takes whatever is left, so rounding in the summed steps cannot carry
        // the walk past the end.
        if (walked + step >= offsetM || i + 1 == last) {
            const double t = step > 0 ? std::clamp((offsetM - walked) / step, 0.0, 1.0) : 0.0;
            if (bearing)
                *bearing = BearingDegrees(a, b);
            return {static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * t)),
                    static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * t))};
        }
        walked += step;
    }
    if (bearing)
        *bearing = 0;
    return nodes_[edge.from];
}

// Direction from one end towards the first geometry point at least the given metres along, so a
// tiny kink at the junction does not decide it. With points at 3, 12 and 30 m and 20 m asked, the
// one at 30 is used; a shorter edge uses its far end.
double RoadNetwork::exitBearing(std::uint32_t e, bool reversed, double metres) const
{
    const NetworkEdge& edge = edges_[e];
    const GeoPoint* shapes = shapesOf(e);
    const std::uint32_t count = edge.shapeCount + 2;
    auto at = [&](std::uint32_t i) {
        return geometryPoint(edge, shapes, reversed ? count - 1 - i : i);
    };
    const GeoPoint start = at(0);
    double walked = 0;
    GeoPoint far = at(1);
    for (std::uint32_t i = 1; i < count; ++i) {
        far = at(i);
        walked += DistanceMetres(at(i - 1), far);
        if (walked >= metres)
            break;
    }
    return BearingDegrees(start, far);
}

void RoadNetwork::buildSnapGrids()
{
    // One grid per sheet and a last one for the connectors, matching the entries of sheetEdges_.
    snapGrids_.resize(sheetEdges_.size());
    for (std::size_t g = 0; g < sheetEdges_.size(); ++g) {
        const std::uint32_t first = sheetEdges_[g];
        const std::uint32_t last = g + 1 < sheetEdges_.size()
                                       ? sheetEdges_[g + 1]
                                       : static_cast<std::uint32_t>(edges_.size());
        snapGrids_[g].build(first, last, [&](std::uint32_t e, std::vector<GeoPoint>& points) {
            edgeGeometry(e, points);
        });
    }
}

// Finds the nearest road within maxMetres, preferring parts of the network large enough to route
// on. It keeps the best of those and the best of all, and falls back on the latter. Returns a
// default position when nothing is in reach.
RoadPosition RoadNetwork::snap(GeoPoint p, double maxMetres) const
{
    RoadPosition none;
    // Turns away zero, negative and NaN distances alike.
    if (!(maxMetres > 0))
        return none;
    const double cosLat = std::cos(UnitsToDegrees(p.lat) * kRadiansPerDegree);
    // If the largest part has just 12 edges, 12 becomes the mark, so a small network still has a
    // part that counts as big.
    const std::uint32_t bigEnough =
        std::min(kFragmentEdges, edges_.empty() ? 0u : componentEdges_[largestComponent_]);

    struct Candidate
    {
        double distance = std::numeric_limits<double>::infinity();
        std::uint32_t edge = kNoEdge;
        std::uint32_t segment = 0; // joins geometry points segment and segment + 1
        double t = 0;
    } best, bestAny;

    // Flat metres with p as the origin, using the cosine at p; accurate enough near p and much
    // cheaper than distances on the sphere.
    auto local = [&](GeoPoint g, double& x, double& y) {
        x = (double(g.lon) - p.lon) * kMetresPerUnit * cosLat;
        y = (double(g.lat) - p.lat) * kMetresPerUnit;
    };
    // Set for each grid before its visit, since consider reads the shape points through it and all
    // edges of a grid share one sheet.
    const GeoPoint* shapes = nullptr;
    auto consider = [&](std::uint32_t edge) {
        const NetworkEdge& e = edges_[edge];
        const bool big = componentEdges_[nodeComponent_[e.from]] >= bigEnough;
        double ax, ay;
        local(geometryPoint(e, shapes, 0), ax, ay);
        for (std::uint32_t i = 0; i <= e.shapeCount; ++i) {
            double bx, by;
            local(geometryPoint(e, shapes, i + 1), bx, by);
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            // The foot of the perpendicular from the origin, held within the segment. From (-3, 4)
            // to (7, 4) it gives t = 30 / 100 = 0.3 and a distance of 4.
            const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(ax + t * dx, ay + t * dy);
            if (d <= maxMetres) {
                // Edges meeting at a node are often equally near; the lower number wins, so the
                // result does not hang on the order of visits.
                if (d < bestAny.distance || (d == bestAny.distance && edge < bestAny.edge))
                    bestAny = {d, edge, i, t};
                if (big && (d < best.distance || (d == best.distance && edge < best.edge)))
                    best = {d, edge, i, t};
            }
            ax = bx;
            ay = by;
        }
    };
    // Nothing farther than the nearest road of a larger part, or than maxMetres, is wanted.
    double within = maxMetres;
    // In units, widened for longitude and used for latitude as well, where it is merely generous.
    // It only has to keep every sheet that could matter: 100 m at 60 degrees is about 648 units.
    const double margin = maxMetres / (kMetresPerUnit * std::max(cosLat, 0.05));
    for (std::size_t g = 0; g < snapGrids_.size(); ++g) {
        const SnapGrid& grid = snapGrids_[g];
        const GeoBox& box = grid.box();
        if (grid.empty() || p.lon < box.minLon - margin || p.lon > box.maxLon + margin ||
            p.lat < box.minLat - margin || p.lat > box.maxLat + margin)
            continue;
        shapes = g < sheets_.size() ? sheets_[g]->shapes.data() : nullptr;
        grid.visitAround(p, &within, [&](std::uint32_t edge) {
            consider(edge);
            // Only a road of a larger part narrows the search. Were a fragment 2 m away to do so,
            // the main road at 30 m would never be found. The reduced distance carries over to the
            // remaining grids.
            within = std::min(maxMetres, best.distance);
        });
    }
    const Candidate& chosen = best.edge != kNoEdge ? best : bestAny;
    if (chosen.edge == kNoEdge)
        return none;

    const NetworkEdge& e = edges_[chosen.edge];
    shapes = shapesOf(chosen.edge);
    // Summed with DistanceMetres rather than the flat metres above, so that the offset agrees with
    // geometryM and pointAlong.
    double offset = 0;
    for (std::uint32_t i = 0; i < chosen.segment; ++i)
        offset += DistanceMetres(geometryPoint(e, shapes, i), geometryPoint(e, shapes, i + 1));
    const GeoPoint a = geometryPoint(e, shapes, chosen.segment);
    const GeoPoint b = geometryPoint(e, shapes, chosen.segment + 1);
    offset += DistanceMetres(a, b) * chosen.t;
    RoadPosition pos;
    pos.edge = chosen.edge;
    // Rounding in the sum could push a point at the very end slightly beyond the edge.
    pos.offsetM = std::min<double>(offset, e.geometryM);
    pos.point = {
        static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * chosen.t)),
        static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * chosen.t))};
    pos.distanceM = chosen.distance;
    return pos;
}

} // namespace kelda
