/*
 * Finds the cheapest leg between two road positions. route() turns the partial edges at both ends
 * into source and target endpoints, search() finds a path of whole arcs between them, and route()
 * joins the parts into pieces. A fitting hierarchy answers the search; otherwise distance uses a
 * two-sided search over nodes and time a one-sided search over arcs, since only time counts turn
 * costs. Both are guided by lower bounds that touch() works out once per node and query. The work
 * arrays are reused between queries, so one router must not run two searches at once.
 */
#include "keldamap/navigation/Router.h"

#include "keldamap/navigation/RouteHierarchy.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kelda {
namespace {

// Marks a cost not yet known. Adding to it would wrap, so it is tested before two costs are
// summed.
constexpr std::uint64_t kUnreached = std::numeric_limits<std::uint64_t>::max();
// Under the chord, so that costs rounded to the nearest unit never undercut the bound.
constexpr double kBoundSlack = 0.99;
// What leaving against the vehicle's heading costs: about a turn at the next junction.
constexpr std::uint64_t kTurnRoundCentimetres = 50000;
// In the units of the costs themselves: 500 m when planning by distance, one minute when planning
// by time.
constexpr std::uint64_t kTurnRoundMilliseconds = 60000;
// The searches stop a hair late rather than early where keys meet in floating point.
constexpr double kKeySlack = 1e-3;

} // namespace

Router::Router(const RoadNetwork& network, const Landmarks* landmarks,
               const RouteHierarchy* hierarchy)
    : network_(network), landmarks_(landmarks)
{
    // A hierarchy that does not fit this network is ignored, and the router's own searches are
    // used.
    if (hierarchy && hierarchy->fits(network))
        hierarchySearch_ = std::make_unique<HierarchySearch>(network, *hierarchy);
}

Router::~Router() = default;

double Router::landmarkBound(const std::uint32_t* a, const std::uint32_t* b) const
{
    // cost(a, b) >= cost(L, b) - cost(L, a) and >= cost(a, L) - cost(b, L) for every landmark L.
    const int k = landmarks_->count();
    // Each array holds k costs from the landmarks to the node, then k costs from the node to the
    // landmarks. If a landmark reaches a at 300 and b at 1000, going from a to b costs at least
    // 700. Pairs with an unreachable side prove nothing and are skipped, and the order tests keep
    // the unsigned differences from wrapping.
    std::uint32_t bound = 0;
    for (int i = 0; i < k; ++i) {
        const std::uint32_t la = a[i], lb = b[i];
        if (la != Landmarks::kUnreachable && lb != Landmarks::kUnreachable && lb > la)
            bound = std::max(bound, lb - la);
        const std::uint32_t al = a[k + i], bl = b[k + i];
        if (al != Landmarks::kUnreachable && bl != Landmarks::kUnreachable && al > bl)
            bound = std::max(bound, al - bl);
    }
    return bound;
}

// Returns the node's state for the current query, setting it up on first contact. A state with an
// older stamp is leftover from an earlier query and is overwritten, which saves clearing the whole
// array each time.
Router::NodeState& Router::touch(std::uint32_t node)
{
    NodeState& s = state_[node];
    if (s.stamp != query_) {
        const std::array<double, 3> u = network_.unitVector(node);
        auto chord = [&](const std::array<double, 3>& p) {
            const double dx = u[0] - p[0], dy = u[1] - p[1], dz = u[2] - p[2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        // Straight-line bounds to the goal point and from the origin point, in cost units.
        double toTargets = chord(goal_) * boundPerChord_;
        double fromSources = chord(origin_) * boundPerChord_;
        if (!targetAnchors_.empty()) {
            const std::uint32_t* here = landmarks_->costs(preference_, node);
            double t = std::numeric_limits<double>::infinity();
            // The route may end at any target, so only the smallest bound over them holds; the
            // cost from the target's node to the goal itself is added. The sources are treated the
            // same way below.
            for (const Anchor& a : targetAnchors_)
                t = std::min(t, a.cost + landmarkBound(here, a.landmarkCosts));
            double f = std::numeric_limits<double>::infinity();
            for (const Anchor& a : sourceAnchors_)
                f = std::min(f, a.cost + landmarkBound(a.landmarkCosts, here));
            // Both values are lower bounds, so the larger is one too and narrows the search more.
            toTargets = std::max(toTargets, t);
            fromSources = std::max(fromSources, f);
        }
        // The one-sided search uses toTargets alone. The two-sided one uses half the difference,
        // so that both directions share one potential: with 800 to go and 200 behind, it is 300.
        s = {{kUnreached, kUnreached},
             0.5 * (toTargets - fromSources),
             toTargets,
             nullptr,
             kNoNode,
             kNoArc,
             query_};
    }
    return s;
}

void Router::startQuery(std::size_t nodes, std::size_t arcStates)
{
    if (state_.size() != nodes) {
        state_.assign(nodes, NodeState{});
        query_ = 0;
    }
    // New entries carry the stamp of the previous query, so the increment below makes them stale
    // and touchArc() resets them.
    if (arcState_.size() < arcStates)
        arcState_.resize(arcStates, ArcState{kUnreached, kNoArc, query_});
    // When the counter wraps to 0, old stamps could match again. All are cleared and counting
    // restarts at 1, so 0 never marks a current state.
    if (++query_ == 0) {
        for (NodeState& s : state_)
            s.stamp = 0;
        for (ArcState& s : arcState_)
            s.stamp = 0;
        query_ = 1;
    }
}

bool Router::search(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                    RoutePreference preference, GeoPoint origin, GeoPoint goal, Path& out)
{
    settled_ = 0;
    const std::size_t n = network_.nodeCount();
    if (n == 0 || sources.empty() || targets.empty())
        return false;
    if (hierarchySearch_) {
        const bool found = hierarchySearch_->search(sources, targets, preference, out);
        settled_ = hierarchySearch_->lastSettled();
        return found;
    }
    const bool byDistance = preference == RoutePreference::Distance;
    // The distance search keeps no arc states. The time search needs one per arc and one more for
    // each source.
    startQuery(n, byDistance ? 0 : network_.arcCount() + sources.size());
    origin_ = RoadNetwork::UnitVector(origin);
    goal_ = RoadNetwork::UnitVector(goal);
    preference_ = preference;
    sourceAnchors_.clear();
    targetAnchors_.clear();
    // Without landmarks the anchors stay empty and touch() uses the straight-line bound alone.
    if (landmarks_ && !landmarks_->empty()) {
        for (const Endpoint& e : sources)
            if (e.node < n)
                sourceAnchors_.push_back({landmarks_->costs(preference, e.node), double(e.cost)});
        for (const Endpoint& e : targets)
            if (e.node < n)
                targetAnchors_.push_back({landmarks_->costs(preference, e.node), double(e.cost)});
    }
    // Turns a chord on the unit sphere into the least cost it can stand for: centimetres for
    // distance, milliseconds at the network's top speed for time. At 120 km/h a metre takes 3600 /
    // 120 = 30 ms, so with the slack 1000 m count as 29700 ms, or as 99000 cm by distance.
    boundPerChord_ = kEarthMeanRadiusMetres * kBoundSlack *
                     (byDistance ? 100.0 : 3600.0 / network_.maxSpeedKmh());
    return byDistance ? searchNodes(sources, targets, out) : searchArcs(sources, targets, out);
}

// Searches over arcs rather than nodes because the cost of a turn depends on the arc a node was
// reached by: the cheapest way to a junction need not be the cheapest way through it. States below
// the arc count are arcs; those from it upwards are the sources. With 1000 arcs and two sources,
// states 1000 and 1001 are the starts.
bool Router::searchArcs(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                        Path& out)
{
    const std::size_t n = network_.nodeCount();
    const auto sourceState = static_cast<std::uint32_t>(network_.arcCount());
    // Where a state stands and the arc it arrived by (kNoArc at a source without one).
    auto headOf = [&](std::uint32_t state) {
        return state < sourceState ? network_.arc(state).head : sources[state - sourceState].node;
    };
    auto arcOf = [&](std::uint32_t state) {
        return state < sourceState ? state : sources[state - sourceState].arc;
    };
    auto touchArc = [&](std::uint32_t state) -> ArcState& {
        ArcState& s = arcState_[state];
        if (s.stamp != query_)
            s = {kUnreached, kNoArc, query_};
        return s;
    };
    arcHeap_.clear();
    // The key is the cost so far plus the least cost still to come. An improved state is pushed
    // again, and its older entry stays in the heap until it surfaces.
    auto push = [&](std::uint32_t state, std::uint64_t cost) {
        arcHeap_.push_back({double(cost) + touch(headOf(state)).toTargets, state});
        std::push_heap(arcHeap_.begin(), arcHeap_.end(), std::greater<ArcEntry>());
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Endpoint& e = sources[i];
        // Endpoints outside the network are left out, so every later lookup by node or arc is in
        // range.
        if (e.node >= n || (e.arc != kNoArc && e.arc >= sourceState))
            continue;
        const auto state = static_cast<std::uint32_t>(sourceState + i);
        touchArc(state).cost = e.cost;
        push(state, e.cost);
    }

    std::uint64_t best = kUnreached;
    std::uint32_t bestState = kNoArc;
    std::size_t bestTarget = 0;
    while (!arcHeap_.empty()) {
        std::pop_heap(arcHeap_.begin(), arcHeap_.end(), std::greater<ArcEntry>());
        const ArcEntry top = arcHeap_.back();
        arcHeap_.pop_back();
        // The smallest key bounds each route still open, so once it reaches the best total nothing
        // cheaper can follow. Stopping at the first target found would be too early, as its
        // remaining part or turn may be dear.
        if (best != kUnreached && top.key >= double(best) + kKeySlack)
            break;
        const ArcState& s = arcState_[top.state];
        const std::uint32_t node = headOf(top.state);
        // An exact comparison of doubles works because push() formed the key from the same two
        // values. If the cost has dropped since, the sums differ.
        if (top.key != double(s.cost) + state_[node].toTargets)
            continue; // superseded by a cheaper way to the state
        ++settled_;
        const std::uint64_t here = s.cost;
        const std::uint32_t inArc = arcOf(top.state);
        const NetworkArc* in = inArc == kNoArc ? nullptr : &network_.arc(inArc);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const Endpoint& t = targets[i];
            if (t.node != node)
                continue;
            // The turn from the last arc onto the target's own edge counts as well. Without an
            // arriving arc, or a target arc within range, there is no turn to charge.
            const std::uint64_t turn =
                in && t.arc < sourceState ? network_.turnCost(*in, network_.arc(t.arc)) : 0;
            if (here + turn + t.cost < best) {
                best = here + turn + t.cost;
                bestState = top.state;
                bestTarget = i;
            }
        }
        for (const NetworkArc* arc = network_.arcsBegin(node); arc != network_.arcsEnd(node);
             ++arc) {
            const std::uint64_t next =
                here + arc->timeCost + (in ? network_.turnCost(*in, *arc) : 0);
            const std::uint32_t state = network_.arcIndex(*arc);
            ArcState& h = touchArc(state);
            // Only a strict gain is recorded. The parent is a state, not a node, so the way back
            // keeps the exact turns that were paid for.
            if (next < h.cost) {
                h.cost = next;
                h.parent = top.state;
                push(state, next);
            }
        }
    }
    if (bestState == kNoArc)
        return false;

    out.arcs.clear();
    std::uint32_t state = bestState;
    // Follows the parents until a source state ends the chain. With 1000 arcs, ending in state
    // 1001 means source 1.
    while (state < sourceState) {
        out.arcs.push_back(&network_.arc(state));
        state = arcState_[state].parent;
    }
    std::reverse(out.arcs.begin(), out.arcs.end());
    out.source = state - sourceState;
    out.firstNode = sources[out.source].node;
    out.target = bestTarget;
    out.cost = best;
    return true;
}

// Searches forwards from the sources and backwards from the targets until the two sides together
// prove the best meeting node. Each NodeState holds both costs: via and parent lead back to the
// source, next leads on to the target.
bool Router::searchNodes(const std::vector<Endpoint>& sources, const std::vector<Endpoint>& targets,
                         Path& out)
{
    const std::size_t n = network_.nodeCount();
    // Forward keys add the potential, backward keys take it away: with one potential both
    // searches see the same non-negative reduced costs.
    auto keyOf = [&](int side, const NodeState& s) {
        return double(s.cost[side]) + (side == 0 ? s.potential : -s.potential);
    };
    auto push = [&](int side, std::uint32_t node, const NodeState& s) {
        heap_[side].push_back({keyOf(side, s), node});
        std::push_heap(heap_[side].begin(), heap_[side].end(), std::greater<Entry>());
    };
    heap_[0].clear();
    heap_[1].clear();
    std::uint64_t best = kUnreached;
    std::uint32_t meet = kNoNode;
    // Run after each improved cost on either side, because the best meeting node need not have
    // been taken from both heaps when the search stops.
    auto met = [&](std::uint32_t node, const NodeState& s) {
        if (s.cost[0] != kUnreached && s.cost[1] != kUnreached && s.cost[0] + s.cost[1] < best) {
            best = s.cost[0] + s.cost[1];
            meet = node;
        }
    };

    const std::vector<Endpoint>* ends[2] = {&sources, &targets};
    for (int side = 0; side < 2; ++side)
        for (const Endpoint& e : *ends[side]) {
            if (e.node >= n)
                continue;
            NodeState& s = touch(e.node);
            if (e.cost < s.cost[side]) {
                s.cost[side] = e.cost;
                push(side, e.node, s);
                met(e.node, s);
            }
        }

    while (true) {
        for (int side = 0; side < 2; ++side) {
            auto& heap = heap_[side];
            // Stale entries have to go before the keys below are read, or a node already dealt
            // with would be expanded again.
            while (!heap.empty() && heap.front().key != keyOf(side, state_[heap.front().node])) {
                std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
                heap.pop_back(); // superseded by a cheaper way to the node
            }
        }
        // Either search finished: every way from the sources (or to the targets) was seen.
        if (heap_[0].empty() || heap_[1].empty())
            break;
        const double top0 = heap_[0].front().key, top1 = heap_[1].front().key;
        // The shared potential makes the sum of both smallest keys a lower bound for any route not
        // yet seen. With a best of 900 and keys of 450 and 455, the sum of 905 ends the search.
        if (best != kUnreached && top0 + top1 >= double(best) + kKeySlack)
            break;
        // Expands the side with the smaller key, the forward one on a tie.
        const int side = top0 <= top1 ? 0 : 1;
        auto& heap = heap_[side];
        std::pop_heap(heap.begin(), heap.end(), std::greater<Entry>());
        const std::uint32_t node = heap.back().node;
        heap.pop_back();
        ++settled_;
        const std::uint64_t here = state_[node].cost[side];
        if (side == 0) {
            for (const NetworkArc* arc = network_.arcsBegin(node); arc != network_.arcsEnd(node);
                 ++arc) {
                const std::uint64_t next = here + arc->distanceCost;
                NodeState& h = touch(arc->head);
                if (next < h.cost[0]) {
                    h.cost[0] = next;
                    h.via = arc;
                    h.parent = node;
                    push(0, arc->head, h);
                    met(arc->head, h);
                }
            }
        } else {
            // The backward side walks incoming arcs, so a cost here is the cost from the arc's
            // tail to a target.
            for (const IncomingArc* in = network_.incomingBegin(node);
                 in != network_.incomingEnd(node); ++in) {
                const std::uint64_t next = here + network_.arc(in->arc).distanceCost;
                NodeState& t = touch(in->tail);
                if (next < t.cost[1]) {
                    t.cost[1] = next;
                    t.next = in->arc;
                    push(1, in->tail, t);
                    met(in->tail, t);
                }
            }
        }
    }
    if (meet == kNoNode)
        return false;

    out.arcs.clear();
    std::uint32_t node = meet;
    // Walks from the meeting node to the source, collecting arcs last to first, hence the
    // reversal. A node without via got its cost directly from a source.
    while (state_[node].via) {
        out.arcs.push_back(state_[node].via);
        node = state_[node].parent;
    }
    std::reverse(out.arcs.begin(), out.arcs.end());
    out.firstNode = node;
    out.source = 0;
    // The node state does not record which endpoint gave it its cost, so it is found by node and
    // cost. If two sources share a node at 300 and 700, the cost of 300 picks the right one.
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].node == node && sources[i].cost == state_[node].cost[0]) {
            out.source = i;
            break;
        }
    node = meet;
    // The second half is already in driving order, so it is appended as it is walked.
    while (state_[node].next != kNoArc) {
        const NetworkArc& arc = network_.arc(state_[node].next);
        out.arcs.push_back(&arc);
        node = arc.head;
    }
    out.target = 0;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].node == node && targets[i].cost == state_[node].cost[1]) {
            out.target = i;
            break;
        }
    out.cost = best;
    return true;
}

// Offsets run in metres from the edge's from node, and forward means towards its to node. Returns
// false with an empty leg if a position does not belong to this network or no way leads there.
bool Router::route(const RoadPosition& from, const RoadPosition& to, RoutePreference preference,
                   RouteLeg& out, double startCourse, bool keepHeading)
{
    out = RouteLeg();
    if (!from.valid() || !to.valid() || from.edge >= network_.edgeCount() ||
        to.edge >= network_.edgeCount())
        return false;
    const NetworkEdge& fe = network_.edge(from.edge);
    const NetworkEdge& te = network_.edge(to.edge);

    // Leaving against the heading costs as much as turning round.
    std::uint64_t forwardPenalty = 0, backwardPenalty = 0;
    bool forwardOpen = fe.forwardOpen(), backwardOpen = fe.backwardOpen();
    if (std::isfinite(startCourse)) {
        double bearing = 0;
        network_.pointAlong(from.edge, from.offsetM, &bearing);
        const std::uint64_t penalty = preference == RoutePreference::Distance
                                          ? kTurnRoundCentimetres
                                          : kTurnRoundMilliseconds;
        // More than 90 degrees apart counts as against: a course of 10 and a bearing of 170 differ
        // by 160, so driving forward is charged. With keepHeading that direction is closed
        // instead, which may leave no source at all and make the search fail.
        const bool againstForward = std::fabs(TurnDegrees(startCourse, bearing)) > 90;
        (againstForward ? forwardPenalty : backwardPenalty) = penalty;
        if (keepHeading)
            (againstForward ? forwardOpen : backwardOpen) = false;
    }

    struct Start
    {
        double toM;
        std::uint32_t node;
    };
    std::vector<Endpoint> sources, targets;
    // Kept parallel to sources, so that path.source picks the matching entry; ends is parallel to
    // targets in the same way.
    std::vector<Start> starts;
    // Each open direction gives one source that already carries the cost of reaching its end of
    // the edge. At 50 m along a 200 m edge, going forward starts with 150 m and going backward
    // with 50 m.
    if (forwardOpen) {
        sources.push_back(
            {fe.to,
             network_.partCost(from.edge, fe.geometryM - from.offsetM, preference) + forwardPenalty,
             network_.arcAlong(from.edge, false)});
        starts.push_back({fe.geometryM, fe.to});
    }
    if (backwardOpen) {
        sources.push_back({fe.from,
                           network_.partCost(from.edge, from.offsetM, preference) + backwardPenalty,
                           network_.arcAlong(from.edge, true)});
        starts.push_back({0, fe.from});
    }
    std::vector<double> ends;
    // Driving the last edge forward means entering at its from node and covering offsetM; backward
    // means entering at the other end and covering the rest.
    if (te.forwardOpen()) {
        targets.push_back({te.from, network_.partCost(to.edge, to.offsetM, preference),
                           network_.arcAlong(to.edge, false)});
        ends.push_back(0);
    }
    if (te.backwardOpen()) {
        targets.push_back({te.to, network_.partCost(to.edge, te.geometryM - to.offsetM, preference),
                           network_.arcAlong(to.edge, true)});
        ends.push_back(te.geometryM);
    }

    // Both on one edge, in a direction it may be driven: perhaps no junction is needed at all.
    std::uint64_t direct = kUnreached;
    if (from.edge == to.edge) {
        // The sign tells the direction: from 80 m to 30 m the gap is -50, so only driving backward
        // fits.
        const double gap = to.offsetM - from.offsetM;
        if (gap >= 0 && forwardOpen)
            direct = network_.partCost(from.edge, gap, preference) + forwardPenalty;
        else if (gap <= 0 && backwardOpen)
            direct = network_.partCost(from.edge, -gap, preference) + backwardPenalty;
    }

    Path path;
    // Searched even when a direct way exists, since going round by junctions may be cheaper, for
    // example when the direct way carries the turning charge.
    const bool found = search(sources, targets, preference, from.point, to.point, path);
    if (!found && direct == kUnreached)
        return false;
    // On equal cost the direct way wins. It is a single piece that ends at no junction.
    if (direct != kUnreached && (!found || direct <= path.cost)) {
        out.pieces.push_back({from.edge, from.offsetM, to.offsetM});
        out.junctions.push_back(kNoNode);
        out.cost = direct;
        return true;
    }

    const Start& start = starts[path.source];
    // A start exactly on the node would give a piece of no length, so it is left out. Each piece
    // is pushed with one junction, the node where it ends, so the two lists stay equally long.
    if (start.toM != from.offsetM) {
        out.pieces.push_back({from.edge, from.offsetM, start.toM});
        out.junctions.push_back(start.node);
    }
    for (const NetworkArc* arc : path.arcs) {
        const NetworkEdge& e = network_.edge(arc->edge);
        // A reversed arc runs the edge from its full length down to 0.
        out.pieces.push_back({arc->edge, arc->reversed ? e.geometryM : 0.0,
                              arc->reversed ? 0.0 : double(e.geometryM)});
        out.junctions.push_back(arc->head);
    }
    const double entry = ends[path.target];
    // Compares the entry end with the stop. If they differ, the last part of the edge is added;
    // otherwise the previous piece already ends there and its junction is cleared. Both lists stay
    // empty when start and stop lie on the same node.
    if (entry != to.offsetM) {
        out.pieces.push_back({to.edge, entry, to.offsetM});
        out.junctions.push_back(kNoNode);
    } else if (!out.junctions.empty()) {
        out.junctions.back() = kNoNode; // the leg ends on that node
    }
    out.cost = path.cost;
    return true;
}

} // namespace kelda
