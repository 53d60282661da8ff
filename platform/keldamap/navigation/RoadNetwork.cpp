#include "keldamap/navigation/RoadNetwork.h"

#include "keldamap/sheet/GeoMath.h"
#include "keldamap/sheet/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace kelda {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kMetresPerUnit = kEarthMeanRadiusMetres * kDegToRad / kUnitsPerDegree;
// A road part with fewer edges is a fragment that points snap to only when nothing else is near.
constexpr std::uint32_t kFragmentEdges = 50;
// The grid aims at this many segments per cell, within these cell sizes.
constexpr double kSegmentsPerCell = 4;
constexpr std::int32_t kMinCellUnits = 300; // about 100 m
constexpr std::int32_t kMaxGridSide = 2048;

std::uint64_t PositionKey(GeoPoint p)
{
    return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
}

std::array<double, 3> UnitVector(GeoPoint p)
{
    const double lon = UnitsToDegrees(p.lon) * kDegToRad;
    const double lat = UnitsToDegrees(p.lat) * kDegToRad;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

struct DisjointSets
{
    std::vector<std::uint32_t> parent;
    explicit DisjointSets(std::size_t n) : parent(n)
    {
        std::iota(parent.begin(), parent.end(), 0u);
    }
    std::uint32_t find(std::uint32_t x)
    {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    }
    void join(std::uint32_t a, std::uint32_t b) { parent[find(a)] = find(b); }
};

} // namespace

double BearingDegrees(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = lat1 * kDegToRad, phi2 = lat2 * kDegToRad;
    const double dLon = (lon2 - lon1) * kDegToRad;
    const double y = std::sin(dLon) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLon);
    const double b = std::atan2(y, x) / kDegToRad;
    return b < 0 ? b + 360 : b;
}

double BearingDegrees(GeoPoint a, GeoPoint b)
{
    return BearingDegrees(UnitsToDegrees(a.lon), UnitsToDegrees(a.lat), UnitsToDegrees(b.lon),
                          UnitsToDegrees(b.lat));
}

double TurnDegrees(double fromBearing, double toBearing)
{
    double d = std::fmod(toBearing - fromBearing, 360.0);
    if (d <= -180)
        d += 360;
    else if (d > 180)
        d -= 360;
    return d;
}

void RoadNetwork::clear()
{
    *this = RoadNetwork();
}

const std::string& RoadNetwork::name(std::uint32_t index) const
{
    static const std::string none;
    return index < names_.size() ? names_[index] : none;
}

void RoadNetwork::build(const std::vector<const RoadGraphSheet*>& graphs)
{
    clear();
    std::unordered_map<std::uint64_t, std::uint32_t> borderNodes;
    std::unordered_map<std::string, std::uint32_t> nameIndex;
    std::vector<GeoPoint> geometry;

    for (const RoadGraphSheet* graph : graphs) {
        if (!graph)
            continue;
        std::vector<std::uint32_t> nodeOf(graph->nodes.size());
        for (std::size_t i = 0; i < graph->nodes.size(); ++i) {
            const RoadNode& n = graph->nodes[i];
            if (n.flags & kBorderNode) {
                auto [it, inserted] = borderNodes.emplace(
                    PositionKey(n.position), static_cast<std::uint32_t>(nodes_.size()));
                if (inserted)
                    nodes_.push_back(n.position);
                nodeOf[i] = it->second;
            } else {
                nodeOf[i] = static_cast<std::uint32_t>(nodes_.size());
                nodes_.push_back(n.position);
            }
        }
        for (const RoadEdge& re : graph->edges) {
            // A damaged edge is left out rather than trusted.
            if (re.from >= graph->nodes.size() || re.to >= graph->nodes.size() ||
                re.firstShape > graph->shapes.size() ||
                re.shapeCount > graph->shapes.size() - re.firstShape || !IsRoadClass(re.roadClass))
                continue;
            if ((re.flags & kOneWayForward) && (re.flags & kOneWayBackward))
                continue; // closed both ways
            NetworkEdge e;
            e.from = nodeOf[re.from];
            e.to = nodeOf[re.to];
            e.firstShape = static_cast<std::uint32_t>(shapes_.size());
            e.shapeCount = re.shapeCount;
            shapes_.insert(shapes_.end(), graph->shapes.begin() + re.firstShape,
                           graph->shapes.begin() + re.firstShape + re.shapeCount);
            geometry.clear();
            geometry.push_back(nodes_[e.from]);
            geometry.insert(geometry.end(), shapes_.end() - re.shapeCount, shapes_.end());
            geometry.push_back(nodes_[e.to]);
            double drawn = 0;
            for (std::size_t i = 1; i < geometry.size(); ++i)
                drawn += DistanceMetres(geometry[i - 1], geometry[i]);
            e.geometryM = static_cast<float>(drawn);
            e.lengthM = static_cast<float>(std::max(drawn, re.lengthDecimetres / 10.0));
            e.speedKmh = re.speedKmh ? std::min<std::uint16_t>(re.speedKmh, 250)
                                     : SheetBuilder::DefaultSpeedKmh(re.roadClass);
            e.roadClass = re.roadClass;
            e.flags = re.flags;
            const std::string& text = graph->strings.at(re.name);
            if (re.name != kNoString && !text.empty()) {
                auto [it, inserted] =
                    nameIndex.emplace(text, static_cast<std::uint32_t>(names_.size()));
                if (inserted)
                    names_.push_back(text);
                e.name = it->second;
            }
            maxSpeedKmh_ = std::max<double>(maxSpeedKmh_, e.speedKmh);
            edges_.push_back(e);
        }
    }
    unit_.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        unit_[i] = UnitVector(nodes_[i]);
    buildArcs();
    buildComponents();
    buildGrid();
}

std::uint32_t RoadNetwork::edgeCost(std::uint32_t e, RoutePreference preference) const
{
    const NetworkEdge& edge = edges_[e];
    // Rounded up, so that a straight line never costs more than the road.
    if (preference == RoutePreference::Distance)
        return static_cast<std::uint32_t>(std::ceil(double(edge.lengthM) * 10));
    return static_cast<std::uint32_t>(std::ceil(double(edge.lengthM) * 3600.0 / edge.speedKmh));
}

void RoadNetwork::buildArcs()
{
    firstArc_.assign(nodes_.size() + 1, 0);
    for (const NetworkEdge& e : edges_) {
        if (e.forwardOpen())
            ++firstArc_[e.from + 1];
        if (e.backwardOpen())
            ++firstArc_[e.to + 1];
    }
    for (std::size_t i = 1; i < firstArc_.size(); ++i)
        firstArc_[i] += firstArc_[i - 1];
    arcs_.resize(firstArc_.back());
    std::vector<std::uint32_t> fill(firstArc_.begin(), firstArc_.end() - 1);
    for (std::uint32_t i = 0; i < edges_.size(); ++i) {
        const NetworkEdge& e = edges_[i];
        NetworkArc arc;
        arc.edge = i;
        arc.distanceCost = edgeCost(i, RoutePreference::Distance);
        arc.timeCost = edgeCost(i, RoutePreference::Time);
        if (e.forwardOpen()) {
            arc.head = e.to;
            arc.reversed = false;
            arcs_[fill[e.from]++] = arc;
        }
        if (e.backwardOpen()) {
            arc.head = e.from;
            arc.reversed = true;
            arcs_[fill[e.to]++] = arc;
        }
    }

    firstIncoming_.assign(nodes_.size() + 1, 0);
    for (const NetworkArc& a : arcs_)
        ++firstIncoming_[a.head + 1];
    for (std::size_t i = 1; i < firstIncoming_.size(); ++i)
        firstIncoming_[i] += firstIncoming_[i - 1];
    incoming_.resize(arcs_.size());
    fill.assign(firstIncoming_.begin(), firstIncoming_.end() - 1);
    for (std::uint32_t tail = 0; tail < nodes_.size(); ++tail)
        for (std::uint32_t i = firstArc_[tail]; i < firstArc_[tail + 1]; ++i) {
            const NetworkArc& a = arcs_[i];
            incoming_[fill[a.head]++] = {tail, i, a.distanceCost, a.timeCost};
        }
}

void RoadNetwork::buildComponents()
{
    DisjointSets sets(nodes_.size());
    for (const NetworkEdge& e : edges_)
        sets.join(e.from, e.to);
    std::unordered_map<std::uint32_t, std::uint32_t> idOf;
    for (NetworkEdge& e : edges_) {
        auto [it, inserted] =
            idOf.emplace(sets.find(e.from), static_cast<std::uint32_t>(componentEdges_.size()));
        if (inserted)
            componentEdges_.push_back(0);
        e.component = it->second;
        ++componentEdges_[e.component];
    }
}

GeoPoint RoadNetwork::geometryPoint(const NetworkEdge& e, std::uint32_t i) const
{
    if (i == 0)
        return nodes_[e.from];
    if (i <= e.shapeCount)
        return shapes_[e.firstShape + i - 1];
    return nodes_[e.to];
}

void RoadNetwork::edgeGeometry(std::uint32_t e, std::vector<GeoPoint>& out) const
{
    const NetworkEdge& edge = edges_[e];
    out.clear();
    out.reserve(edge.shapeCount + 2);
    for (std::uint32_t i = 0; i < edge.shapeCount + 2; ++i)
        out.push_back(geometryPoint(edge, i));
}

GeoPoint RoadNetwork::pointAlong(std::uint32_t e, double offsetM, double* bearing) const
{
    const NetworkEdge& edge = edges_[e];
    const std::uint32_t last = edge.shapeCount + 1;
    double walked = 0;
    for (std::uint32_t i = 0; i < last; ++i) {
        const GeoPoint a = geometryPoint(edge, i), b = geometryPoint(edge, i + 1);
        const double step = DistanceMetres(a, b);
        if (walked + step >= offsetM || i + 1 == last) {
            const double t = step > 0 ? std::clamp((offsetM - walked) / step, 0.0, 1.0) : 0.0;
            if (bearing)
                *bearing = BearingDegrees(a, b);
            return {static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * t)),
                    static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * t))};
        }
        walked += step;
    }
    if (bearing)
        *bearing = 0;
    return nodes_[edge.from];
}

double RoadNetwork::exitBearing(std::uint32_t e, bool reversed, double metres) const
{
    const NetworkEdge& edge = edges_[e];
    const std::uint32_t count = edge.shapeCount + 2;
    auto at = [&](std::uint32_t i) { return geometryPoint(edge, reversed ? count - 1 - i : i); };
    const GeoPoint start = at(0);
    double walked = 0;
    GeoPoint far = at(1);
    for (std::uint32_t i = 1; i < count; ++i) {
        far = at(i);
        walked += DistanceMetres(at(i - 1), far);
        if (walked >= metres)
            break;
    }
    return BearingDegrees(start, far);
}

void RoadNetwork::buildGrid()
{
    std::size_t segments = 0;
    gridBox_ = GeoBox();
    for (const NetworkEdge& e : edges_) {
        segments += e.shapeCount + 1;
        for (std::uint32_t i = 0; i < e.shapeCount + 2; ++i)
            gridBox_.extend(geometryPoint(e, i));
    }
    firstInCell_.clear();
    cellSegments_.clear();
    columns_ = rows_ = 0;
    if (segments == 0)
        return;
    const double width = double(gridBox_.maxLon) - gridBox_.minLon + 1;
    const double height = double(gridBox_.maxLat) - gridBox_.minLat + 1;
    double cell = std::sqrt(width * height * kSegmentsPerCell / double(segments));
    cell = std::max({cell, double(kMinCellUnits), width / kMaxGridSide, height / kMaxGridSide});
    cellUnits_ = static_cast<std::int32_t>(std::ceil(cell));
    columns_ = static_cast<std::int32_t>(width / cellUnits_) + 1;
    rows_ = static_cast<std::int32_t>(height / cellUnits_) + 1;

    // Every cell a segment passes through, by walking the grid along it.
    auto forEachCell = [&](GeoPoint a, GeoPoint b, auto&& visit) {
        const double x0 = (double(a.lon) - gridBox_.minLon) / cellUnits_;
        const double y0 = (double(a.lat) - gridBox_.minLat) / cellUnits_;
        const double x1 = (double(b.lon) - gridBox_.minLon) / cellUnits_;
        const double y1 = (double(b.lat) - gridBox_.minLat) / cellUnits_;
        auto column = [&](double x) {
            return std::clamp<std::int32_t>(std::int32_t(x), 0, columns_ - 1);
        };
        auto row = [&](double y) {
            return std::clamp<std::int32_t>(std::int32_t(y), 0, rows_ - 1);
        };
        std::int32_t ix = column(x0), iy = row(y0);
        const std::int32_t ex = column(x1), ey = row(y1);
        const double dx = x1 - x0, dy = y1 - y0;
        const std::int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
        constexpr double inf = std::numeric_limits<double>::infinity();
        double tMaxX = dx != 0 ? ((ix + (sx > 0 ? 1 : 0)) - x0) / dx : inf;
        double tMaxY = dy != 0 ? ((iy + (sy > 0 ? 1 : 0)) - y0) / dy : inf;
        const double tDeltaX = dx != 0 ? sx / dx : inf;
        const double tDeltaY = dy != 0 ? sy / dy : inf;
        for (std::int32_t guard = std::abs(ex - ix) + std::abs(ey - iy) + 1; guard >= 0; --guard) {
            visit(iy * columns_ + ix);
            if (ix == ex && iy == ey)
                break;
            if (tMaxX < tMaxY) {
                ix += sx;
                tMaxX += tDeltaX;
            } else {
                iy += sy;
                tMaxY += tDeltaY;
            }
            if (ix < 0 || ix >= columns_ || iy < 0 || iy >= rows_)
                break;
        }
    };

    firstInCell_.assign(std::size_t(columns_) * rows_ + 1, 0);
    for (const NetworkEdge& e : edges_)
        for (std::uint32_t i = 0; i <= e.shapeCount; ++i)
            forEachCell(geometryPoint(e, i), geometryPoint(e, i + 1),
                        [&](std::int32_t c) { ++firstInCell_[std::size_t(c) + 1]; });
    for (std::size_t i = 1; i < firstInCell_.size(); ++i)
        firstInCell_[i] += firstInCell_[i - 1];
    cellSegments_.resize(firstInCell_.back());
    std::vector<std::uint32_t> fill(firstInCell_.begin(), firstInCell_.end() - 1);
    for (std::uint32_t ei = 0; ei < edges_.size(); ++ei) {
        const NetworkEdge& e = edges_[ei];
        for (std::uint32_t i = 0; i <= e.shapeCount; ++i)
            forEachCell(geometryPoint(e, i), geometryPoint(e, i + 1), [&](std::int32_t c) {
                cellSegments_[fill[std::size_t(c)]++] = {ei, i};
            });
    }
}

RoadPosition RoadNetwork::snap(GeoPoint p, double maxMetres) const
{
    RoadPosition none;
    if (columns_ == 0 || !(maxMetres > 0))
        return none;
    const double cosLat = std::cos(UnitsToDegrees(p.lat) * kDegToRad);
    const double cellMetres = cellUnits_ * kMetresPerUnit * std::max(cosLat, 0.05);
    const double qx = (double(p.lon) - gridBox_.minLon) / cellUnits_;
    const double qy = (double(p.lat) - gridBox_.minLat) / cellUnits_;
    const std::int32_t cx = static_cast<std::int32_t>(std::floor(qx));
    const std::int32_t cy = static_cast<std::int32_t>(std::floor(qy));
    std::uint32_t largest = 0;
    for (std::uint32_t n : componentEdges_)
        largest = std::max(largest, n);
    const std::uint32_t bigEnough = std::min(kFragmentEdges, largest);

    struct Candidate
    {
        double distance = std::numeric_limits<double>::infinity();
        Segment segment{kNoEdge, 0};
        double t = 0;
    } best, bestAny;

    auto local = [&](GeoPoint g, double& x, double& y) {
        x = (double(g.lon) - p.lon) * kMetresPerUnit * cosLat;
        y = (double(g.lat) - p.lat) * kMetresPerUnit;
    };
    auto consider = [&](const Segment& s) {
        const NetworkEdge& e = edges_[s.edge];
        double ax, ay, bx, by;
        local(geometryPoint(e, s.index), ax, ay);
        local(geometryPoint(e, s.index + 1), bx, by);
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(ax + t * dx, ay + t * dy);
        if (d < bestAny.distance)
            bestAny = {d, s, t};
        if (componentEdges_[e.component] >= bigEnough && d < best.distance)
            best = {d, s, t};
    };

    const std::int32_t maxRing = std::max({cx, columns_ - 1 - cx, cy, rows_ - 1 - cy, 0});
    for (std::int32_t r = 0; r <= maxRing; ++r) {
        const double reach = (r - 1) * cellMetres; // nothing unvisited lies nearer than this
        if (reach > maxMetres || reach > best.distance)
            break;
        for (std::int32_t y = cy - r; y <= cy + r; ++y) {
            if (y < 0 || y >= rows_)
                continue;
            const bool edgeRow = y == cy - r || y == cy + r;
            for (std::int32_t x = cx - r; x <= cx + r; x += edgeRow ? 1 : 2 * r) {
                if (x >= 0 && x < columns_) {
                    const std::size_t c = std::size_t(y) * columns_ + x;
                    for (std::uint32_t i = firstInCell_[c]; i < firstInCell_[c + 1]; ++i)
                        consider(cellSegments_[i]);
                }
                if (r == 0)
                    break;
            }
        }
    }
    const Candidate& chosen = best.segment.edge != kNoEdge ? best : bestAny;
    if (chosen.segment.edge == kNoEdge || chosen.distance > maxMetres)
        return none;

    const NetworkEdge& e = edges_[chosen.segment.edge];
    double offset = 0;
    for (std::uint32_t i = 0; i < chosen.segment.index; ++i)
        offset += DistanceMetres(geometryPoint(e, i), geometryPoint(e, i + 1));
    const GeoPoint a = geometryPoint(e, chosen.segment.index);
    const GeoPoint b = geometryPoint(e, chosen.segment.index + 1);
    offset += DistanceMetres(a, b) * chosen.t;
    RoadPosition pos;
    pos.edge = chosen.segment.edge;
    pos.offsetM = std::min<double>(offset, e.geometryM);
    pos.point = {
        static_cast<std::int32_t>(std::lround(a.lon + (double(b.lon) - a.lon) * chosen.t)),
        static_cast<std::int32_t>(std::lround(a.lat + (double(b.lat) - a.lat) * chosen.t))};
    pos.distanceM = chosen.distance;
    return pos;
}

} // namespace kelda
