#include "keldamap/navigation/ContractionHierarchy.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

namespace kelda {
namespace {

constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
// Witness searches stop after this many nodes: a shortcut too many is harmless, a search that
// runs through the whole graph for each one is not. Estimating a node's priority looks less far
// than contracting it.
constexpr std::size_t kEstimateSettled = 40;
constexpr std::size_t kContractSettled = 400;
// Where the graph left has grown dense (the middle of a street grid), contracting a node takes
// time in the square of its degree and saves a query little: nodes with more ways through them
// than this stay uncontracted, a small core that queries search as it is.
constexpr std::size_t kCorePairs = 4096;

struct Link
{
    std::uint32_t other;
    std::uint32_t cost;
    std::uint32_t via;
};

// The graph that is left while nodes are removed, with the edges each one had when it went.
class Contraction
{
public:
    Contraction(std::uint32_t nodeCount, const std::vector<HierarchyInput>& edges)
        : out_(nodeCount), in_(nodeCount), deleted_(nodeCount, 0), level_(nodeCount, 0),
          changed_(nodeCount, false), distance_(nodeCount, kUnreached), stamp_(nodeCount, 0),
          target_(nodeCount, false)
    {
        for (const HierarchyInput& e : edges)
            if (e.tail != e.head && e.tail < nodeCount && e.head < nodeCount)
                link(e.tail, e.head, e.cost, e.id);
    }

    // False when cancelled.
    bool run(std::vector<std::vector<HierarchyEdge>>& up,
             std::vector<std::vector<HierarchyEdge>>& down, const std::atomic<bool>* cancel)
    {
        const auto n = static_cast<std::uint32_t>(out_.size());
        using Item = std::pair<std::int64_t, std::uint32_t>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        std::vector<HierarchyInput> shortcuts;
        std::vector<bool> contracted(n, false);
        auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
        for (std::uint32_t v = 0; v < n; ++v) {
            if (cancelled())
                return false;
            queue.push({priority(v, shortcuts), v});
            changed_[v] = false;
        }
        while (!queue.empty()) {
            if (cancelled())
                return false;
            const auto [was, v] = queue.top();
            queue.pop();
            if (in_[v].size() * out_[v].size() > kCorePairs)
                continue; // stays in the core
            // Priorities go stale as the graph round a node changes: take v only while it still
            // comes first.
            if (changed_[v]) {
                changed_[v] = false;
                const std::int64_t now = priority(v, shortcuts);
                if (!queue.empty() && now > queue.top().first) {
                    queue.push({now, v});
                    continue;
                }
            } else if (!queue.empty() && was > queue.top().first) {
                queue.push({was, v});
                continue;
            }
            findShortcuts(v, shortcuts, kContractSettled);
            for (const Link& l : out_[v])
                up[v].push_back({l.other, l.cost, l.via});
            for (const Link& l : in_[v])
                down[v].push_back({l.other, l.cost, l.via});
            contracted[v] = true;
            remove(v);
            for (const HierarchyInput& s : shortcuts)
                link(s.tail, s.head, s.cost, s.id);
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
    // What contracting v costs the rest: the shortcuts it needs against the edges it takes
    // away, plus terms that spread the contraction evenly over the graph.
    std::int64_t priority(std::uint32_t v, std::vector<HierarchyInput>& shortcuts)
    {
        findShortcuts(v, shortcuts, kEstimateSettled);
        const auto added = std::int64_t(shortcuts.size());
        const auto removed = std::int64_t(out_[v].size() + in_[v].size());
        return 2 * (added - removed) + deleted_[v] + level_[v];
    }

    void findShortcuts(std::uint32_t v, std::vector<HierarchyInput>& shortcuts,
                       std::size_t maxSettled)
    {
        shortcuts.clear();
        std::uint64_t farthest = 0;
        for (const Link& o : out_[v]) {
            farthest = std::max<std::uint64_t>(farthest, o.cost);
            target_[o.other] = true;
        }
        for (const Link& i : in_[v]) {
            witnessSearch(i.other, v, i.cost + farthest, maxSettled, out_[v].size());
            for (const Link& o : out_[v]) {
                if (o.other == i.other)
                    continue;
                const std::uint64_t through = std::uint64_t(i.cost) + o.cost;
                if (reached(o.other) > through)
                    shortcuts.push_back({i.other, o.other, static_cast<std::uint32_t>(through),
                                         v | HierarchyEdge::kShortcut});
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
                       std::size_t maxSettled, std::size_t targets)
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
        while (!heap_.empty() && settled < maxSettled && found < targets) {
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

    // Adds tail -> head, or lowers the cost of the one there.
    void link(std::uint32_t tail, std::uint32_t head, std::uint32_t cost, std::uint32_t via)
    {
        auto update = [&](std::vector<Link>& links, std::uint32_t other) {
            for (Link& l : links)
                if (l.other == other) {
                    if (cost < l.cost)
                        l = {other, cost, via};
                    return;
                }
            links.push_back({other, cost, via});
        };
        update(out_[tail], head);
        update(in_[head], tail);
        changed_[tail] = changed_[head] = true;
    }

    void remove(std::uint32_t v)
    {
        auto drop = [v](std::vector<Link>& links) {
            links.erase(std::remove_if(links.begin(), links.end(),
                                       [v](const Link& l) { return l.other == v; }),
                        links.end());
        };
        auto touch = [&](std::uint32_t n) {
            changed_[n] = true;
            ++deleted_[n];
            level_[n] = std::max(level_[n], level_[v] + 1);
        };
        for (const Link& l : out_[v]) {
            drop(in_[l.other]);
            touch(l.other);
        }
        for (const Link& l : in_[v]) {
            drop(out_[l.other]);
            touch(l.other);
        }
        std::vector<Link>().swap(out_[v]);
        std::vector<Link>().swap(in_[v]);
    }

    std::vector<std::vector<Link>> out_, in_;
    std::vector<std::int64_t> deleted_, level_;
    std::vector<bool> changed_; // edges came or went since the node's priority was computed
    std::vector<std::uint64_t> distance_;
    std::vector<std::uint32_t> stamp_;
    std::vector<bool> target_; // the out-neighbours of the node being contracted
    std::uint32_t search_ = 0;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> heap_;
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
