#pragma once

// Least-cost paths over the road network: a bidirectional A* whose searches from the start and
// from the end share one potential, half the difference of the lower bounds to the end and from
// the start. The bounds are the straight line (a chord of the sphere, never longer than any
// road, divided by the network's top speed when time is minimised) and, where given, the
// landmark bounds. When time is minimised the junctions cost too (TurnCost.h), so that search
// runs forwards only, over arcs rather than nodes: what a node costs to pass depends on the arc
// it is entered by. Given the network's contraction hierarchies (RouteHierarchy.h) it searches
// those instead, for the same costs in a fraction of the time. Start and end may lie inside
// edges; one-way rules hold throughout. The working arrays are kept between queries, so a router
// serves one thread.

#include "keldamap/navigation/Landmarks.h"
#include "keldamap/navigation/RoadNetwork.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelda {

struct RouteHierarchy;
class HierarchySearch;

// A stretch of one edge travelled from `fromM` to `toM` (offsets along its geometry); it runs
// against the drawn direction when `toM` < `fromM`.
struct LegPiece
{
    std::uint32_t edge = kNoEdge;
    double fromM = 0;
    double toM = 0;

    bool reversed() const { return toM < fromM; }
};

struct RouteLeg
{
    std::vector<LegPiece> pieces;
    std::uint64_t cost = 0; // centimetres or milliseconds, after the preference
    // The network node where each piece ends, kNoNode where it ends inside an edge.
    std::vector<std::uint32_t> junctions;
};

class Router
{
public:
    struct Endpoint
    {
        std::uint32_t node = kNoNode;
        std::uint64_t cost = 0; // to reach the node from the start, or the end from the node
        // The arc a source is reached by, or a target left by, for the turn there; kNoArc for
        // none (no turn is priced).
        std::uint32_t arc = kNoArc;
    };
    struct Path
    {
        std::vector<const NetworkArc*> arcs;
        std::uint32_t firstNode = kNoNode;
        std::size_t source = 0; // index of the source and target endpoints used
        std::size_t target = 0;
        std::uint64_t cost = 0;
    };

    // `landmarks` and `hierarchy`, when given, must have been built for this network and
    // outlive the router; a hierarchy that does not fit the network is not used.
    explicit Router(const RoadNetwork& network, const Landmarks* landmarks = nullptr,
                    const RouteHierarchy* hierarchy = nullptr);
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // The least-cost way from any source to any target. `origin` is where the sources are
    // reached from and `goal` where the targets lead, for the lower bounds; the endpoint costs
    // must not undercut the straight line to them. False when no target can be reached.
    bool search(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                RoutePreference preference, GeoPoint origin, GeoPoint goal, Path& out);

    // The least-cost leg between two road positions. With a `startCourse` (compass degrees) the
    // leg prefers to leave in the direction the vehicle is heading, as turning round costs;
    // with `keepHeading` too it leaves only that way (false when no such leg exists).
    bool route(const RoadPosition& from, const RoadPosition& to, RoutePreference preference,
               RouteLeg& out, double startCourse = std::nan(""), bool keepHeading = false);

    // Nodes the last search settled, for the benchmarks.
    std::size_t lastSettled() const { return settled_; }

private:
    struct NodeState
    {
        std::uint64_t cost[2]; // from the sources (0) and to the targets (1)
        double potential;      // added to forward keys, taken from backward ones
        double toTargets;      // lower bound on the cost onwards to a target
        const NetworkArc* via; // the arc the forward search came by
        std::uint32_t parent;  // and the node it came from
        std::uint32_t next;    // the backward search's arc onwards (an arc index)
        std::uint32_t stamp;
    };
    struct Entry
    {
        double key;
        std::uint32_t node;
        bool operator>(const Entry& o) const { return key > o.key; }
    };

    // The search state of arriving at an arc's head by that arc; sources have states of their
    // own after the arcs'.
    struct ArcState
    {
        std::uint64_t cost;
        std::uint32_t parent; // the state it was reached from, kNoArc at a source
        std::uint32_t stamp;
    };
    struct ArcEntry
    {
        double key;
        std::uint32_t state;
        bool operator>(const ArcEntry& o) const { return key > o.key; }
    };

    NodeState& touch(std::uint32_t node);
    void startQuery(std::size_t nodes, std::size_t arcStates);
    bool searchNodes(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                     Path& out);
    bool searchArcs(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                    Path& out);
    // Lower bound on the cost from the node of landmark costs `a` to that of `b`.
    double landmarkBound(const std::uint32_t* a, const std::uint32_t* b) const;

    const RoadNetwork& network_;
    const Landmarks* landmarks_;
    RoutePreference preference_ = RoutePreference::Distance;
    // The query's endpoints with their landmark costs.
    struct Anchor
    {
        const std::uint32_t* landmarkCosts;
        double cost;
    };
    std::vector<Anchor> sourceAnchors_;
    std::vector<Anchor> targetAnchors_;
    std::array<double, 3> origin_{};
    std::array<double, 3> goal_{};
    double boundPerChord_ = 0;
    std::vector<NodeState> state_; // valid where the stamp is the query's
    std::uint32_t query_ = 0;
    std::vector<Entry> heap_[2];
    std::vector<ArcState> arcState_;
    std::vector<ArcEntry> arcHeap_;
    std::size_t settled_ = 0;
    std::unique_ptr<HierarchySearch> hierarchySearch_;
};

} // namespace kelda
