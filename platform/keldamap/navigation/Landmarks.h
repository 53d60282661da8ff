#pragma once

// Landmark lower bounds for the router (the triangle inequality with a few far-out nodes): the
// cost from and to each landmark is known for every node, so the cost between two nodes is at
// least the difference of their costs to or from any landmark. On street grids, where the
// straight line says little, these bounds keep the search close to the route.
//
// Landmarks are the nodes of the network's largest part farthest out from its middle in each of
// eight compass sectors.

#include "keldamap/navigation/RoadNetwork.h"

#include <cstdint>
#include <vector>

namespace kelda {

class Landmarks
{
public:
    static constexpr int kCount = 8;
    static constexpr std::uint32_t kUnreachable = 0xFFFFFFFFu;

    // Costs for both preferences, computed on a few threads.
    void build(const RoadNetwork& network);
    void clear();
    bool empty() const { return count_ == 0; }
    int count() const { return count_; }

    // Costs from each landmark to the node, then from the node to each landmark: 2 * count()
    // values, kUnreachable where there is no way.
    const std::uint32_t* costs(RoutePreference preference, std::uint32_t node) const
    {
        const auto& table = preference == RoutePreference::Distance ? distance_ : time_;
        return table.data() + std::size_t(node) * 2 * std::size_t(count_);
    }

    // Bytes the cost tables hold.
    std::size_t memoryBytes() const;

private:
    int count_ = 0;
    std::vector<std::uint32_t> distance_;
    std::vector<std::uint32_t> time_;
};

} // namespace kelda
