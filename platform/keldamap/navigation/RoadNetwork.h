#pragma once

// The routable road network of the loaded sheets as one directed graph: the sheets' nodes, with
// the border nodes of neighbouring sheets joined, and for every road edge an arc in each
// direction its one-way flags allow.
//
// Sheets overlap (the overview carries the national roads that the detailed sheets draw again,
// a district sheet lies inside a city sheet): where they do, the sheet covering the smaller area
// is the more detailed one and wins inside its coverage. The roads of the others are cut where
// they cross its boundary and only their parts outside it are routed; the cut ends join its
// roads there. Border nodes, cut ends and dead ends of different sheets join when they lie
// within kJoinMetres of each other, so that sheets made apart need not agree to the last unit.
// A cut end that meets no node so close is linked to the nearest border node of the winning
// sheet, the sheet whose boundary cut it, within kBoundaryJoinMetres: a connector edge of the
// straight distance between them, unnamed, of the lower road class and the lower speed of the
// two roads, open in each direction that both roads allow (one-way when one of them is). Arcs
// are stored per node (compressed rows) with their costs precomputed, both leaving and, for
// searches from the destination, arriving; each sheet's roads are indexed on a grid of their own
// for snapping points onto roads.
//
// The network shares the sheets' road graphs rather than copying them: an edge's inner points
// are a run of its sheet's shape points, so the sheets are held for as long as the network.

#include "keldamap/navigation/SheetCoverage.h"
#include "keldamap/navigation/SnapGrid.h"
#include "sheet/SheetModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelda {

constexpr std::uint32_t kNoEdge = 0xFFFFFFFFu;
constexpr std::uint32_t kNoNode = 0xFFFFFFFFu;
constexpr std::uint32_t kNoArc = 0xFFFFFFFFu;

// What a route minimises.
enum class RoutePreference : std::uint8_t
{
    Distance = 1,
    Time = 2,
};

struct NetworkEdge
{
    std::uint32_t from = 0; // network nodes, in the drawn direction
    std::uint32_t to = 0;
    std::uint32_t firstShape = 0; // inner points, from -> to, among its sheet's shape points
    std::uint32_t shapeCount = 0;
    double lengthM = 0;   // never shorter than its geometry
    double geometryM = 0; // length of the drawn geometry
    std::uint16_t speedKmh = 0;
    FeatureClass roadClass = FeatureClass::Residential;
    std::uint8_t flags = 0;         // FeatureFlag
    std::uint32_t name = kNoString; // index into RoadNetwork::names()

    bool forwardOpen() const { return !(flags & kOneWayBackward); }
    bool backwardOpen() const { return !(flags & kOneWayForward); }
};

// One direction of travel along an edge.
struct NetworkArc
{
    std::uint32_t head;
    std::uint32_t edge : 31;
    std::uint32_t reversed : 1; // travels the edge against its drawn direction
    std::uint32_t distanceCost; // centimetres
    std::uint32_t timeCost;     // milliseconds
};

// An arc seen from its head: where it comes from and which arc it is (its costs are the arc's).
struct IncomingArc
{
    std::uint32_t tail = 0;
    std::uint32_t arc = 0; // index of the arc among all arcs
};

// A point on a road: the edge, the distance along its geometry from its `from` node, the point
// itself and how far the point asked for lay from it.
struct RoadPosition
{
    std::uint32_t edge = kNoEdge;
    double offsetM = 0;
    GeoPoint point;
    double distanceM = 0;

    bool valid() const { return edge != kNoEdge; }
};

// One sheet's road graph with the area the sheet covers; an empty coverage never wins over
// another sheet.
struct NetworkSheet
{
    std::shared_ptr<const RoadGraphSheet> roads;
    SheetCoverage coverage;
};

class RoadNetwork
{
public:
    // Nodes of different sheets this close are one.
    static constexpr double kJoinMetres = 1.0;
    // A cut end this close to a border node of the sheet that cut it is linked to it: sheets
    // drawn from different sources (an imported district inside a generated city) seldom meet
    // exactly, but their roads crossing the same boundary lie within a block of each other.
    static constexpr double kBoundaryJoinMetres = 300.0;

    // Builds the network of the given sheets, layered as described above, and keeps the sheets'
    // graphs. Empty graphs are fine.
    void buildLayered(const std::vector<NetworkSheet>& sheets);
    // The same without coverages: every road of every graph is routed.
    void build(const std::vector<std::shared_ptr<const RoadGraphSheet>>& graphs);
    void clear();

    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t edgeCount() const { return edges_.size(); }
    GeoPoint node(std::uint32_t n) const { return nodes_[n]; }
    const NetworkEdge& edge(std::uint32_t e) const { return edges_[e]; }
    const std::string& name(std::uint32_t index) const;
    // The arcs leaving node n.
    const NetworkArc* arcsBegin(std::uint32_t n) const { return arcs_.data() + firstArc_[n]; }
    const NetworkArc* arcsEnd(std::uint32_t n) const { return arcs_.data() + firstArc_[n + 1]; }
    // The arcs arriving at node n.
    const IncomingArc* incomingBegin(std::uint32_t n) const
    {
        return incoming_.data() + firstIncoming_[n];
    }
    const IncomingArc* incomingEnd(std::uint32_t n) const
    {
        return incoming_.data() + firstIncoming_[n + 1];
    }
    const NetworkArc& arc(std::uint32_t index) const { return arcs_[index]; }
    std::size_t arcCount() const { return arcs_.size(); }
    std::uint32_t arcIndex(const NetworkArc& a) const
    {
        return static_cast<std::uint32_t>(&a - arcs_.data());
    }
    // The arc that travels edge `e` the given way, kNoArc where its one-way rule forbids it.
    std::uint32_t arcAlong(std::uint32_t e, bool reversed) const;
    // The time penalty of arriving at a node by arc `in` and leaving it by arc `out`, in
    // milliseconds (see TurnCost.h).
    std::uint32_t turnCost(const NetworkArc& in, const NetworkArc& out) const;
    // Fastest speed of any edge, for the time heuristic.
    double maxSpeedKmh() const { return maxSpeedKmh_; }
    // Point of the node on the unit sphere, for straight-line lower bounds.
    const std::array<double, 3>& unitVector(std::uint32_t n) const { return unit_[n]; }
    static std::array<double, 3> UnitVector(GeoPoint p);

    // The edge's points in its drawn direction, end nodes included.
    void edgeGeometry(std::uint32_t e, std::vector<GeoPoint>& out) const;
    // Cost of travelling the whole edge.
    std::uint32_t edgeCost(std::uint32_t e, RoutePreference preference) const;
    // Cost of travelling `metres` of the edge's length, priced like the whole edge.
    std::uint64_t partCost(std::uint32_t e, double metres, RoutePreference preference) const;
    // Compass bearing of the edge leaving its `from` node (or, reversed, its `to` node), measured
    // over its first `metres`.
    double exitBearing(std::uint32_t e, bool reversed, double metres) const;
    // The point `offsetM` along the edge's geometry and the compass bearing of the drawn
    // direction there.
    GeoPoint pointAlong(std::uint32_t e, double offsetM, double* bearing = nullptr) const;

    // The nearest point on a road within `maxMetres`, preferring roads of the network's larger
    // parts within that reach (a point is rarely meant to lie on a cut-off fragment): a part of
    // fewer than 50 edges is taken only when no larger one is in reach. Invalid when none is near.
    RoadPosition snap(GeoPoint p, double maxMetres) const;

    // The weakly connected part of the network an edge belongs to, and how many edges it has.
    std::uint32_t componentOf(std::uint32_t e) const { return nodeComponent_[edges_[e].from]; }
    std::uint32_t componentEdges(std::uint32_t component) const
    {
        return componentEdges_[component];
    }
    // The part with the most edges.
    std::uint32_t largestComponent() const { return largestComponent_; }

    // Bytes the network's containers hold on the heap.
    std::size_t memoryBytes() const;

private:
    // Where a road ends at a sheet's boundary.
    struct RoadEnd
    {
        std::uint32_t node = kNoNode;
        FeatureClass roadClass = FeatureClass::Service;
        std::uint16_t speedKmh = 0;
        bool arrives = false; // traffic reaches the end along its road
        bool departs = false; // traffic leaves the end along its road
    };
    class NodeJoiner;
    class BoundaryJoiner;
    class NameIndex;
    void addSheet(const std::vector<NetworkSheet>& sheets, std::uint32_t sheet,
                  const std::vector<std::uint32_t>& over, NodeJoiner& joiner,
                  BoundaryJoiner& boundaries, NameIndex& names);
    void addEdge(const RoadEdge& re, const RoadGraphSheet& graph, std::uint32_t from,
                 std::uint32_t to, std::uint32_t firstShape, std::uint32_t shapeCount,
                 double lengthM, NameIndex& names);
    void addConnector(const RoadEnd& cut, const RoadEnd& border, double metres);
    void buildArcs();
    void buildJunctions();
    void buildComponents();
    void buildSnapGrids();
    // The shape points of the sheet edge `e` comes from (none for a connector).
    const GeoPoint* shapesOf(std::uint32_t e) const;
    GeoPoint geometryPoint(const NetworkEdge& e, const GeoPoint* shapes, std::uint32_t i) const;
    // The distinct edges meeting at a node, by calling visit(edge) once for each.
    template <typename Visit> void forEachNodeEdge(std::uint32_t node, Visit visit) const;

    // The sheets' graphs, and where each one's edges begin: edges [sheetEdges_[s],
    // sheetEdges_[s + 1]) come from sheets_[s]; the connectors follow the last.
    std::vector<std::shared_ptr<const RoadGraphSheet>> sheets_;
    std::vector<std::uint32_t> sheetEdges_;
    std::vector<GeoPoint> nodes_;
    std::vector<std::array<double, 3>> unit_; // kept: the searches' bounds read it at every node
    std::vector<NetworkEdge> edges_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> firstArc_;
    std::vector<NetworkArc> arcs_;
    std::vector<std::uint32_t> firstIncoming_;
    std::vector<IncomingArc> incoming_;
    std::vector<std::uint32_t> nodeComponent_;
    std::vector<std::uint32_t> componentEdges_;
    std::uint32_t largestComponent_ = 0;
    // Per edge, the compass bearings leaving its `from` node and leaving its `to` node
    // backwards, each measured over kJunctionArmMetres.
    std::vector<std::array<float, 2>> bearings_;
    double maxSpeedKmh_ = 1;
    // One snapping grid per sheet, and one for the connectors.
    std::vector<SnapGrid> snapGrids_;
};

// The cost of `metres` at `speedKmh`: centimetres or milliseconds, rounded to the nearest.
std::uint64_t TravelCost(double metres, double speedKmh, RoutePreference preference);

// Compass bearing in degrees (0 north, clockwise) from a to b.
double BearingDegrees(GeoPoint a, GeoPoint b);
double BearingDegrees(double lon1, double lat1, double lon2, double lat2);
// The signed difference b - a folded into (-180, 180].
double TurnDegrees(double fromBearing, double toBearing);

} // namespace kelda
