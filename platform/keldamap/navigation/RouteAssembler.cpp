/*
 * Lays the pieces of all legs end to end as one polyline and notes which points each piece
 * occupies. The spans and the manoeuvres are then derived from those point ranges, so the polyline
 * has to be finished first. Spans come before manoeuvres because a manoeuvre takes the name of the
 * road it enters from the span at its point.
 */
#include "keldamap/navigation/RouteAssembler.h"

#include "keldamap/navigation/TurnClassifier.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>

namespace kelda {
namespace {

// A piece of a leg with the run of route points it was drawn on. Equal first and last points mean
// that it added nothing to the polyline.
struct PieceInfo
{
    LegPiece piece;
    // The node where this piece meets the next one of its leg; with kNoNode no turn is classified
    // there.
    std::uint32_t junction = kNoNode;
    std::uint32_t firstPoint = 0;
    std::uint32_t lastPoint = 0;
};

// Subtracts in double, since the difference of two 32-bit coordinates may not fit into 32 bits.
GeoPoint Lerp(GeoPoint a, GeoPoint b, double t)
{
    return {static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * t)),
            static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * t))};
}

// Drops a point equal to the last one, so that the node shared by two consecutive pieces is drawn
// once.
void AppendPoint(std::vector<GeoPoint>& out, GeoPoint p)
{
    if (out.empty() || out.back() != p)
        out.push_back(p);
}

// Describes a junction for ClassifyJunction, with the angles of the road taken and of its
// alternatives measured against the direction of arrival.
JunctionShape ShapeOf(const RoadNetwork& net, std::uint32_t node, const LegPiece& in,
                      const LegPiece& out)
{
    const NetworkEdge& inEdge = net.edge(in.edge);
    const NetworkEdge& outEdge = net.edge(out.edge);
    // The direction the road arrives in: its own exit from the node, turned round.
    const double arriving =
        std::fmod(net.exitBearing(in.edge, !in.reversed(), kJunctionArmMetres) + 180, 360);
    JunctionShape shape;
    // If the arriving road leads back at 270 degrees, traffic arrives heading 90; leaving at 180
    // is then a turn of +90, to the right.
    shape.turn =
        TurnDegrees(arriving, net.exitBearing(out.edge, out.reversed(), kJunctionArmMetres));
    shape.turnsBack = in.edge == out.edge && in.reversed() != out.reversed();
    // Walks leaving arcs, so a one-way road that cannot be entered from this node does not count
    // as an alternative. The road taken and the way back along the arriving road are left out too.
    for (const NetworkArc* arc = net.arcsBegin(node); arc != net.arcsEnd(node); ++arc) {
        if (arc->edge == out.edge && arc->reversed == out.reversed())
            continue;
        if (arc->edge == in.edge && arc->reversed != in.reversed())
            continue;
        shape.otherExits.push_back(
            TurnDegrees(arriving, net.exitBearing(arc->edge, arc->reversed, kJunctionArmMetres)));
    }
    shape.from = RoleOf(inEdge.roadClass, net.name(inEdge.name));
    shape.to = RoleOf(outEdge.roadClass, net.name(outEdge.name));
    shape.intoMotorway =
        outEdge.roadClass == FeatureClass::Motorway && inEdge.roadClass != FeatureClass::Motorway;
    shape.nameChanges = inEdge.name != outEdge.name;
    return shape;
}

} // namespace

// Travels against the drawn direction when fromM is greater than toM. On an edge with points at 0,
// 40 and 100 m, going from 80 to 20 appends the interpolated point at 80, the drawn point at 40
// and the interpolated point at 20.
void AppendEdgeGeometry(const RoadNetwork& network, std::uint32_t edge, double fromM, double toM,
                        std::vector<GeoPoint>& out)
{
    std::vector<GeoPoint> g;
    network.edgeGeometry(edge, g);
    std::vector<double> offset(g.size(), 0);
    for (std::size_t i = 1; i < g.size(); ++i)
        offset[i] = offset[i - 1] + DistanceMetres(g[i - 1], g[i]);
    // Takes the first segment whose end reaches m, and the last segment for anything beyond. With
    // points at 0, 40 and 100 m, 70 lies on the second segment at (70 - 40) / 60 = 0.5.
    auto pointAt = [&](double m) {
        for (std::size_t i = 1; i < g.size(); ++i)
            if (offset[i] >= m || i + 1 == g.size()) {
                const double step = offset[i] - offset[i - 1];
                return Lerp(g[i - 1], g[i],
                            step > 0 ? std::clamp((m - offset[i - 1]) / step, 0.0, 1.0) : 0.0);
            }
        return g.front();
    };
    AppendPoint(out, pointAt(fromM));
    if (fromM <= toM) {
        // The strict comparisons leave out points exactly at either offset, which the interpolated
        // ends already supply.
        for (std::size_t i = 0; i < g.size(); ++i)
            if (offset[i] > fromM && offset[i] < toM)
                AppendPoint(out, g[i]);
    } else {
        for (std::size_t i = g.size(); i-- > 0;)
            if (offset[i] < fromM && offset[i] > toM)
                AppendPoint(out, g[i]);
    }
    AppendPoint(out, pointAt(toM));
}

// Expects at least one stop, one stop more than there are legs, and in every leg a junction entry
// for each piece, as these are indexed directly.
Route AssembleRoute(const RoadNetwork& net, const std::vector<PlannedStop>& stops,
                    const std::vector<RouteLeg>& legs, RoutePreference preference)
{
    Route route;
    route.preference = preference;
    std::vector<std::vector<PieceInfo>> pieces(legs.size());
    for (std::size_t s = 0; s < stops.size(); ++s) {
        RouteStop stop;
        stop.kind = stops[s].kind;
        stop.requested = stops[s].requested;
        stop.label = stops[s].label;
        // The first stop's point opens the polyline, so that size() - 1 below is a valid index
        // even before any piece is drawn.
        if (s == 0)
            AppendPoint(route.points, stops[s].position.point);
        if (s > 0 && s - 1 < legs.size()) {
            for (std::size_t k = 0; k < legs[s - 1].pieces.size(); ++k) {
                const LegPiece& piece = legs[s - 1].pieces[k];
                PieceInfo info;
                info.piece = piece;
                info.junction = legs[s - 1].junctions[k];
                // A piece starts at the last point already laid, which keeps the ranges of
                // consecutive pieces touching.
                info.firstPoint = static_cast<std::uint32_t>(route.points.size() - 1);
                AppendEdgeGeometry(net, piece.edge, piece.fromM, piece.toM, route.points);
                info.lastPoint = static_cast<std::uint32_t>(route.points.size() - 1);
                pieces[s - 1].push_back(info);
            }
        }
        stop.pointIndex = static_cast<std::uint32_t>(route.points.size() - 1);
        route.stops.push_back(stop);
    }
    // The point is doubled because a polyline needs two points to have a segment.
    if (route.points.size() == 1)
        route.points.push_back(route.points.front()); // start and end on the same spot
    route.measure();

    // The roads, one span per road travelled.
    for (const auto& leg : pieces)
        for (const PieceInfo& info : leg) {
            // A piece that added no point covers no segment, and a span must cover at least one.
            if (info.lastPoint == info.firstPoint)
                continue;
            const NetworkEdge& e = net.edge(info.piece.edge);
            RouteSpan span;
            span.firstPoint = info.firstPoint;
            span.lastPoint = info.lastPoint;
            span.name = route.addName(net.name(e.name));
            span.roadClass = e.roadClass;
            span.flags = e.flags;
            span.speedKmh = e.speedKmh;
            // Offsets run along the drawn geometry, while lengthM may be longer, so the time uses
            // the travelled share. For 1200 m drawn as 1000 m, offsets 250 to 750 give 0.5, or 600
            // m; at 60 km/h that is 600 * 3.6 / 60 = 36 s.
            const double share =
                e.geometryM > 0 ? std::fabs(info.piece.toM - info.piece.fromM) / e.geometryM : 0;
            span.timeS = e.lengthM * share * 3.6 / e.speedKmh;
            // Touching pieces alike in name, class, flags and speed become one span with their
            // times added. Comparing name indices suffices, since addName() gives equal texts the
            // same index.
            RouteSpan* last = route.spans.empty() ? nullptr : &route.spans.back();
            if (last && last->name == span.name && last->roadClass == span.roadClass &&
                last->flags == span.flags && last->speedKmh == span.speedKmh &&
                last->lastPoint == span.firstPoint) {
                last->lastPoint = span.lastPoint;
                last->timeS += span.timeS;
            } else {
                route.spans.push_back(span);
            }
        }
    // Happens when no piece moved along the polyline. One span is still made, because spanName()
    // falls back on the last span.
    if (route.spans.empty()) {
        RouteSpan span;
        span.lastPoint = static_cast<std::uint32_t>(route.points.size() - 1);
        if (!legs.empty() && !legs.front().pieces.empty()) {
            const NetworkEdge& e = net.edge(legs.front().pieces.front().edge);
            span.name = route.addName(net.name(e.name));
            span.roadClass = e.roadClass;
            span.flags = e.flags;
            span.speedKmh = e.speedKmh;
        } else {
            span.speedKmh = SheetBuilder::DefaultSpeedKmh(span.roadClass);
        }
        route.spans.push_back(span);
    }
    // The range excludes a span's last point, so at a point where two spans meet the name is that
    // of the road being entered. The route's final point lies in no such range and takes the last
    // span's name.
    auto spanName = [&](std::uint32_t point) {
        for (const RouteSpan& s : route.spans)
            if (point >= s.firstPoint && point < s.lastPoint)
                return s.name;
        return route.spans.back().name;
    };

    // Manoeuvres: junctions inside each leg, then the stop the leg ends at.
    for (std::size_t l = 0; l < pieces.size(); ++l) {
        const auto& leg = pieces[l];
        for (std::size_t k = 0; k + 1 < leg.size(); ++k) {
            const PieceInfo& in = leg[k];
            const PieceInfo& out = leg[k + 1];
            const std::uint32_t at = in.lastPoint;
            if (in.junction != kNoNode) {
                const int code = ClassifyJunction(ShapeOf(net, in.junction, in.piece, out.piece));
                if (code != kNoManeuver)
                    route.maneuvers.push_back({at, code, spanName(at), -1});
            }
            // Tested apart from the junction, so one point can carry both a turn and a tunnel
            // portal, the turn first.
            const bool wasTunnel = net.edge(in.piece.edge).flags & kTunnel;
            const bool isTunnel = net.edge(out.piece.edge).flags & kTunnel;
            if (wasTunnel != isTunnel)
                route.maneuvers.push_back(
                    {at, isTunnel ? kTurnEnterTunnel : kTurnLeaveTunnel, spanName(at), -1});
        }
        // Leg l ends at stop l + 1; stop 0 is the start and gets no manoeuvre.
        const std::int32_t stopIndex = static_cast<std::int32_t>(l + 1);
        const RouteStop& stop = route.stops[std::size_t(stopIndex)];
        const bool last = l + 1 == pieces.size();
        route.maneuvers.push_back({stop.pointIndex, last ? kTurnDestination : kTurnViaPoint,
                                   route.addName(stop.label), stopIndex});
        // Leaving a via point back the way the route came: turn round there.
        if (!last && !leg.empty() && !pieces[l + 1].empty()) {
            const LegPiece& before = leg.back().piece;
            const LegPiece& after = pieces[l + 1].front().piece;
            // Pieces of no length are excluded because nothing was travelled on them that could be
            // reversed.
            if (before.edge == after.edge && before.reversed() != after.reversed() &&
                before.fromM != before.toM && after.fromM != after.toM)
                route.maneuvers.push_back(
                    {stop.pointIndex, kTurnTurnRound, spanName(stop.pointIndex), -1});
        }
    }
    return route;
}

} // namespace kelda
