#include "keldamap/navigation/ContractionHierarchy.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

namespace kelda {
namespace {

constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
// Witness searches stop after this many nodes: a shortcut too many is harmless, a search that
// runs through the whole graph for each one is not.
constexpr std::size_t kWitnessSettled = 100;
// Where the graph left has grown dense (the middle of a street grid), contracting a node takes
// time in the square of its degree and saves a query little: nodes with more ways through them
// than this stay uncontracted, a small core that queries search as it is.
constexpr std::size_t kCorePairs = 4096;

struct Link
{
    std::uint32_t other;
    std::uint32_t cost;
    std::uint32_t via;
    std::uint32_t hops; // input edges the link stands for
};

struct Shortcut
{
    std::uint32_t tail, head, cost, via, hops;
};

// The graph that is left while nodes are removed, with the edges each one had when it went.
class Contraction
{
public:
    Contraction(std::uint32_t nodeCount, const std::vector<HierarchyInput>& edges)
        : out_(nodeCount), in_(nodeCount), deleted_(nodeCount, 0), distance_(nodeCount, kUnreached),
          stamp_(nodeCount, 0), target_(nodeCount, false)
    {
        for (const HierarchyInput& e : edges)
            if (e.tail != e.head && e.tail < nodeCount && e.head < nodeCount)
                link({e.tail, e.head, e.cost, e.id, 1});
    }

    // False when cancelled.
    bool run(std::vector<std::vector<HierarchyEdge>>& up,
             std::vector<std::vector<HierarchyEdge>>& down, const std::atomic<bool>* cancel)
    {
        const auto n = static_cast<std::uint32_t>(out_.size());
        using Item = std::pair<std::int64_t, std::uint32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        std::vector<bool> contracted(n, false);
        std::vector<bool> dirty(n, false); // edges came or went since its priority was computed
        auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
        for (std::uint32_t v = 0; v < n; ++v) {
            if (cancelled())
                return false;
            queue.push({priority(v), v});
        }
        while (!queue.empty()) {
            if (cancelled())
                return false;
            const auto [was, v] = queue.top();
            queue.pop();
            if (contracted[v])
                continue;
            if (in_[v].size() * out_[v].size() > kCorePairs)
                continue; // stays in the core
            // Priorities go stale as the graph round a node changes: take v only while it still
            // comes first.
            if (dirty[v]) {
                dirty[v] = false;
                const std::int64_t now = priority(v);
                if (!queue.empty() && now > queue.top().first) {
                    queue.push({now, v});
                    continue;
                }
            } else {
                findShortcuts(v);
            }
            for (const Link& l : out_[v])
                up[v].push_back({l.other, l.cost, l.via});
            for (const Link& l : in_[v])
                down[v].push_back({l.other, l.cost, l.via});
            contracted[v] = true;
            for (const auto* links : {&out_[v], &in_[v]})
                for (const Link& l : *links) {
                    ++deleted_[l.other];
                    dirty[l.other] = true;
                }
            remove(v);
            for (const Shortcut& s : shortcuts_)
                link(s);
        }
        // The core's nodes all rank above the contracted ones and are searched as they are:
        // each of their edges is both an up edge of its tail and a down edge of its head.
        for (std::uint32_t v = 0; v < n; ++v) {
            if (contracted[v])
                continue;
            for (const Link& l : out_[v])
                up[v].push_back({l.other, l.cost, l.via});
            for (const Link& l : in_[v])
                down[v].push_back({l.other, l.cost, l.via});
        }
        return true;
    }

private:
    // What contracting v costs the rest: the edges and input edges its shortcuts add against
    // those it takes away, and its neighbours contracted already, so that the contraction
    // spreads evenly over the graph.
    std::int64_t priority(std::uint32_t v)
    {
        findShortcuts(v);
        const auto removed = std::int64_t(out_[v].size() + in_[v].size());
        std::int64_t removedHops = 0, addedHops = 0;
        for (const Link& l : out_[v])
            removedHops += l.hops;
        for (const Link& l : in_[v])
            removedHops += l.hops;
        for (const Shortcut& s : shortcuts_)
            addedHops += s.hops;
        const auto added = std::int64_t(shortcuts_.size());
        return 2 * (added - removed) + (addedHops - removedHops) + deleted_[v];
    }

    // The shortcuts contracting v needs: each way through v that no other path matches.
    void findShortcuts(std::uint32_t v)
    {
        shortcuts_.clear();
        std::uint64_t farthest = 0;
        for (const Link& o : out_[v]) {
            farthest = std::max<std::uint64_t>(farthest, o.cost);
            target_[o.other] = true;
        }
        for (const Link& i : in_[v]) {
            witnessSearch(i.other, v, i.cost + farthest, out_[v].size());
            for (const Link& o : out_[v]) {
                if (o.other == i.other)
                    continue;
                const std::uint64_t through = std::uint64_t(i.cost) + o.cost;
                if (reached(o.other) > through)
                    shortcuts_.push_back({i.other, o.other, static_cast<std::uint32_t>(through),
                                          v | HierarchyEdge::kShortcut, i.hops + o.hops});
            }
        }
        for (const Link& o : out_[v])
            target_[o.other] = false;
    }

    std::uint64_t reached(std::uint32_t n) const
    {
        return stamp_[n] == search_ ? distance_[n] : kUnreached;
    }

    // Least costs from `source` up to `limit`, avoiding `skip`, over a bounded part of the graph;
    // done once the `targets` nodes marked as targets are settled.
    void witnessSearch(std::uint32_t source, std::uint32_t skip, std::uint64_t limit,
                       std::size_t targets)
    {
        if (++search_ == 0) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            search_ = 1;
        }
        using Item = std::pair<std::uint64_t, std::uint32_t>;
        heap_.clear();
        auto relax = [&](std::uint32_t n, std::uint64_t cost) {
            if (cost <= limit && cost < reached(n)) {
                stamp_[n] = search_;
                distance_[n] = cost;
                heap_.push_back({cost, n});
                std::push_heap(heap_.begin(), heap_.end(), std::greater<Item>());
            }
        };
        relax(source, 0);
        std::size_t settled = 0;
        std::size_t found = 0;
        while (!heap_.empty() && settled < kWitnessSettled && found < targets) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<Item>());
            const auto [cost, n] = heap_.back();
            heap_.pop_back();
            if (cost != distance_[n])
                continue;
            ++settled;
            found += target_[n];
            for (const Link& l : out_[n])
                if (l.other != skip)
                    relax(l.other, cost + l.cost);
        }
    }

    // Adds the edge, or lowers the cost of the one there.
    void link(const Shortcut& s)
    {
        auto update = [&](std::vector<Link>& links, std::uint32_t other) {
            for (Link& l : links)
                if (l.other == other) {
                    if (s.cost < l.cost)
                        l = {other, s.cost, s.via, s.hops};
                    return;
                }
            links.push_back({other, s.cost, s.via, s.hops});
        };
        update(out_[s.tail], s.head);
        update(in_[s.head], s.tail);
    }

    void remove(std::uint32_t v)
    {
        auto drop = [v](std::vector<Link>& links) {
            links.erase(std::remove_if(links.begin(), links.end(),
                                       [v](const Link& l) { return l.other == v; }),
                        links.end());
        };
        for (const Link& l : out_[v])
            drop(in_[l.other]);
        for (const Link& l : in_[v])
            drop(out_[l.other]);
        std::vector<Link>().swap(out_[v]);
        std::vector<Link>().swap(in_[v]);
    }

    std::vector<std::vector<Link>> out_, in_;
    std::vector<std::int64_t> deleted_; // contracted neighbours
    std::vector<std::uint64_t> distance_;
    std::vector<std::uint32_t> stamp_;
    std::vector<bool> target_; // the out-neighbours of the node being contracted
    std::uint32_t search_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> heap_;
    std::vector<Shortcut> shortcuts_;
};

void Flatten(std::vector<std::vector<HierarchyEdge>>& rows, std::vector<std::uint32_t>& first,
             std::vector<HierarchyEdge>& flat)
{
    first.assign(rows.size() + 1, 0);
    for (std::size_t i = 0; i < rows.size(); ++i)
        first[i + 1] = first[i] + static_cast<std::uint32_t>(rows[i].size());
    flat.clear();
    flat.reserve(first.back());
    for (auto& row : rows) {
        flat.insert(flat.end(), row.begin(), row.end());
        std::vector<HierarchyEdge>().swap(row);
    }
}

} // namespace

void ContractionHierarchy::build(std::uint32_t nodeCount, const std::vector<HierarchyInput>& edges,
                                 const std::atomic<bool>* cancel)
{
    clear();
    std::vector<std::vector<HierarchyEdge>> up(nodeCount), down(nodeCount);
    {
        Contraction contraction(nodeCount, edges);
        if (!contraction.run(up, down, cancel))
            return;
    }
    Flatten(up, firstUp_, up_);
    Flatten(down, firstDown_, down_);
}

void ContractionHierarchy::clear()
{
    firstUp_.clear();
    up_.clear();
    firstDown_.clear();
    down_.clear();
}

void ContractionHierarchy::unpack(std::uint32_t tail, std::uint32_t head, std::uint32_t via,
                                  std::vector<std::uint32_t>& ids) const
{
    struct Pending
    {
        std::uint32_t tail, head, via;
    };
    // A shortcut's two halves meet at its middle node, less important than both ends: the first
    // half arrives there from above, the second leaves it upwards.
    std::vector<Pending> stack{{tail, head, via}};
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        if (!(p.via & HierarchyEdge::kShortcut)) {
            ids.push_back(p.via);
            continue;
        }
        const std::uint32_t m = p.via & ~HierarchyEdge::kShortcut;
        const HierarchyEdge* first = std::find_if(
            downBegin(m), downEnd(m), [&](const HierarchyEdge& e) { return e.node == p.tail; });
        const HierarchyEdge* second = std::find_if(
            upBegin(m), upEnd(m), [&](const HierarchyEdge& e) { return e.node == p.head; });
        if (first == downEnd(m) || second == upEnd(m))
            return;
        stack.push_back({m, p.head, second->via});
        stack.push_back({p.tail, m, first->via});
    }
}

std::size_t ContractionHierarchy::memoryBytes() const
{
    return (firstUp_.capacity() + firstDown_.capacity()) * sizeof(std::uint32_t) +
           (up_.capacity() + down_.capacity()) * sizeof(HierarchyEdge);
}

} // namespace kelda
