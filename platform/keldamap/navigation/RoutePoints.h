#pragma once

// The route points a route is planned through: a start, up to 16 via points and a destination,
// each where it was put and where it meets the road network.

#include "keldamap/navigation/NavigationPainter.h"
#include "keldamap/navigation/RoadNetwork.h"
#include "keldamap/navigation/RouteAssembler.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace kelda {

class Viewport;

struct RoutePoint
{
    GeoPoint requested;
    QString label;
    bool snapToRoad = true;
    RoadPosition road;
    // Where its flag stands: on the road when it snaps, else where it was put.
    GeoPoint shown() const { return snapToRoad && road.valid() ? road.point : requested; }
};

class RoutePoints
{
public:
    static constexpr std::size_t kMaxViaPoints = 16;
    // The road position of a point in the current network.
    using SnapFunction = std::function<RoadPosition(GeoPoint)>;

    const std::optional<RoutePoint>& start() const { return start_; }
    const std::vector<RoutePoint>& vias() const { return vias_; }
    const std::optional<RoutePoint>& end() const { return end_; }

    void setStart(RoutePoint p) { start_ = std::move(p); }
    void setEnd(RoutePoint p) { end_ = std::move(p); }
    bool viasFull() const { return vias_.size() >= kMaxViaPoints; }
    // False when the via points are full.
    bool addVia(RoutePoint p);
    // `number` is 1-based; false when there is no such via point.
    bool deleteVia(int number);
    // False when there were none.
    bool clearVias();
    void clear();
    void replace(std::optional<RoutePoint> start, std::vector<RoutePoint> vias,
                 std::optional<RoutePoint> end);
    // Road positions belong to the network they were found in: finds them in a new one.
    void resnap(const SnapFunction& snap);

    // The via point whose flag is within the hit radius of the screen point; 1-based, -1 when
    // none is.
    int findVia(double lon, double lat, const Viewport& viewport) const;

    // The stops of a plan through the points, from the start or from `from` (labelled
    // `fromLabel`) when given; needs a destination.
    std::vector<PlannedStop> stops() const;
    std::vector<PlannedStop> stopsFrom(GeoPoint from, const char* fromLabel) const;

    // The flags of the points.
    void addFlags(std::vector<NavigationScene::Flag>& flags) const;

private:
    std::optional<RoutePoint> start_;
    std::vector<RoutePoint> vias_;
    std::optional<RoutePoint> end_;
};

} // namespace kelda
