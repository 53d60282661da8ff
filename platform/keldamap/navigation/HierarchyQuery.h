#pragma once

// The least-cost path between sets of nodes of a contraction hierarchy: a search upwards from the
// sources and one upwards against the edges from the targets, each stopping once its next node
// costs at least the best meeting found. A node that its own search reached more cheaply from
// above is not expanded (stall on demand): no least-cost path leaves it. The working arrays are
// kept between queries, so a query object serves one thread.

#include "keldamap/navigation/ContractionHierarchy.h"

#include <cstdint>
#include <vector>

namespace kelda {

class HierarchyQuery
{
public:
    // A node a search starts at, with what reaching it (or going on from it) costs already.
    struct Seed
    {
        std::uint32_t node = 0;
        std::uint64_t cost = 0;
    };
    struct Result
    {
        std::uint64_t cost = 0;
        std::size_t source = 0; // indices of the seeds the path starts and ends at
        std::size_t target = 0;
        std::uint32_t first = 0;        // the node the path starts at
        std::vector<std::uint32_t> ids; // input edge ids along the path, in travel order
    };

    bool run(const ContractionHierarchy& hierarchy, const std::vector<Seed>& sources,
             const std::vector<Seed>& targets, Result& out);

    // Nodes the last query expanded, for the benchmarks.
    std::size_t lastSettled() const { return settled_; }

private:
    struct State
    {
        std::uint64_t cost[2];
        std::uint32_t parent[2]; // the node each search came from, kNone at a seed
        std::uint32_t via[2];    // and the edge it came by
        std::uint32_t seed[2];   // the seed a search started from here
        std::uint32_t stamp;
    };
    struct Entry
    {
        std::uint64_t key;
        std::uint32_t node;
        bool operator>(const Entry& o) const { return key > o.key; }
    };
    State& touch(std::uint32_t node);

    std::vector<State> state_;
    std::uint32_t query_ = 0;
    std::vector<Entry> heap_[2];
    std::size_t settled_ = 0;
};

} // namespace kelda
