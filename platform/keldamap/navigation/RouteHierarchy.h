#pragma once

// Contraction hierarchies of a road network, one per preference, and the search the router runs
// on them. Shortest routes pay only the roads, so their hierarchy is over the network's nodes.
// Fastest routes pay the turns too, which depend on the arc a junction is entered by: their
// hierarchy is over the arcs, an arc standing for having arrived at its head by it, and an edge
// from arc a to arc b costs the turn from a to b plus the time along b. Both give exactly the
// costs of the router's own searches.

#include "keldamap/navigation/ContractionHierarchy.h"
#include "keldamap/navigation/HierarchyQuery.h"
#include "keldamap/navigation/Router.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace kelda {

struct RouteHierarchy
{
    ContractionHierarchy distance; // nodes are network nodes, input ids arc indices
    ContractionHierarchy time;     // nodes are arcs, input ids the arc an edge arrives by

    // Both hierarchies, on two threads; empty when `cancel` turns true before they are done.
    void build(const RoadNetwork& network, const std::atomic<bool>* cancel = nullptr);
    // Whether both hierarchies have the shape of this network's graphs.
    bool fits(const RoadNetwork& network) const;
    std::size_t memoryBytes() const { return distance.memoryBytes() + time.memoryBytes(); }
};

// The graphs the two hierarchies contract.
std::vector<HierarchyInput> DistanceGraph(const RoadNetwork& network);
std::vector<HierarchyInput> TimeGraph(const RoadNetwork& network);

// Router::search on the hierarchies: the same endpoints, the same path.
class HierarchySearch
{
public:
    HierarchySearch(const RoadNetwork& network, const RouteHierarchy& hierarchy)
        : network_(network), hierarchy_(hierarchy)
    {
    }

    bool search(const std::vector<Router::Endpoint>& sources,
                const std::vector<Router::Endpoint>& targets, RoutePreference preference,
                Router::Path& out);
    std::size_t lastSettled() const { return settled_; }

private:
    bool searchDistance(const std::vector<Router::Endpoint>& sources,
                        const std::vector<Router::Endpoint>& targets, Router::Path& out);
    bool searchTime(const std::vector<Router::Endpoint>& sources,
                    const std::vector<Router::Endpoint>& targets, Router::Path& out);

    const RoadNetwork& network_;
    const RouteHierarchy& hierarchy_;
    HierarchyQuery distanceQuery_, timeQuery_; // each keeps working arrays of its graph's size
    std::size_t settled_ = 0;
    std::vector<HierarchyQuery::Seed> seeds_[2];
    std::vector<std::size_t> endpointOf_[2]; // the endpoint each seed stands for
    HierarchyQuery::Result result_;
};

} // namespace kelda
