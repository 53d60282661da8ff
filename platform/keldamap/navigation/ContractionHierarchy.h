#pragma once

// A contraction hierarchy over a directed graph with non-negative costs: the nodes are removed
// one by one, least important first, and wherever a least-cost path ran through a removed node a
// shortcut edge replaces it. A query then only ever climbs: upwards from the start, and upwards
// from the end against the edges, meeting at the most important node of the path. Costs are
// exactly the graph's; only the number of nodes a query sees shrinks.
//
// The hierarchy is kept as flat arrays: per node, the edges to more important nodes and the
// edges from more important nodes.

#include <atomic>
#include <cstdint>
#include <vector>

namespace kelda {

// An edge of the graph to contract; `id` names it to the caller when a path is unpacked.
struct HierarchyInput
{
    std::uint32_t tail = 0;
    std::uint32_t head = 0;
    std::uint32_t cost = 0;
    std::uint32_t id = 0;
};

// An edge seen from its less important end: the other end, its cost and what it stands for
// (an input edge's id, or with kShortcut set the node it bypasses).
struct HierarchyEdge
{
    static constexpr std::uint32_t kShortcut = 0x80000000u;

    std::uint32_t node = 0;
    std::uint32_t cost = 0;
    std::uint32_t via = 0;

    bool shortcut() const { return (via & kShortcut) != 0; }
    std::uint32_t middle() const { return via & ~kShortcut; }
};

class ContractionHierarchy
{
public:
    // Contracts the graph of `nodeCount` nodes. Ids must stay under kShortcut, and so must
    // nodeCount; costs of a path must fit 32 bits (42,949 km in centimetres, 49 days in
    // milliseconds). When `cancel` turns true the build stops and leaves the hierarchy empty.
    void build(std::uint32_t nodeCount, const std::vector<HierarchyInput>& edges,
               const std::atomic<bool>* cancel = nullptr);
    void clear();
    bool empty() const { return firstUp_.empty(); }

    std::uint32_t nodeCount() const
    {
        return firstUp_.empty() ? 0 : static_cast<std::uint32_t>(firstUp_.size() - 1);
    }
    // Edges from `n` to more important nodes.
    const HierarchyEdge* upBegin(std::uint32_t n) const { return up_.data() + firstUp_[n]; }
    const HierarchyEdge* upEnd(std::uint32_t n) const { return up_.data() + firstUp_[n + 1]; }
    // Edges from more important nodes into `n`; `node` is their tail.
    const HierarchyEdge* downBegin(std::uint32_t n) const { return down_.data() + firstDown_[n]; }
    const HierarchyEdge* downEnd(std::uint32_t n) const { return down_.data() + firstDown_[n + 1]; }

    // Appends the input edge ids of the edge tail -> head standing for `via`, in travel order.
    void unpack(std::uint32_t tail, std::uint32_t head, std::uint32_t via,
                std::vector<std::uint32_t>& ids) const;

    std::size_t edgeCount() const { return up_.size() + down_.size(); }
    std::size_t memoryBytes() const;

private:
    std::vector<std::uint32_t> firstUp_;
    std::vector<HierarchyEdge> up_;
    std::vector<std::uint32_t> firstDown_;
    std::vector<HierarchyEdge> down_;
};

} // namespace kelda
