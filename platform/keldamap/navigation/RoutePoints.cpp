/*
 * Keeps the start, via points and destination of a plan and turns them into planner stops and map
 * flags. Each point holds the requested place and its road position: stops carry only the former,
 * to be snapped when planning, while flags draw on both. After a change of network, resnap() has
 * to run before the road positions are used again.
 */
#include "keldamap/navigation/RoutePoints.h"

#include "sheet/SheetModel.h"

namespace kelda {

bool RoutePoints::addVia(RoutePoint p)
{
    if (vias_.size() >= kMaxViaPoints)
        return false;
    vias_.push_back(std::move(p));
    return true;
}

bool RoutePoints::deleteVia(int number)
{
    // Tested before the shift to a 0-based index: with three via points, 1 to 3 pass and 3 erases
    // index 2.
    if (number < 1 || number > static_cast<int>(vias_.size()))
        return false;
    vias_.erase(vias_.begin() + (number - 1));
    return true;
}

bool RoutePoints::clearVias()
{
    if (vias_.empty())
        return false;
    vias_.clear();
    return true;
}

void RoutePoints::clear()
{
    start_.reset();
    vias_.clear();
    end_.reset();
}

void RoutePoints::replace(std::optional<RoutePoint> start, std::vector<RoutePoint> vias,
                          std::optional<RoutePoint> end)
{
    start_ = std::move(start);
    vias_ = std::move(vias);
    end_ = std::move(end);
}

void RoutePoints::resnap(const SnapFunction& snap)
{
    // Done even for points that do not snap, since addFlags() reads their road position too.
    auto resnapOne = [&](RoutePoint& p) { p.road = snap(p.requested); };
    if (start_)
        resnapOne(*start_);
    for (RoutePoint& v : vias_)
        resnapOne(v);
    if (end_)
        resnapOne(*end_);
}

int RoutePoints::findVia(double lon, double lat, const Viewport& viewport) const
{
    // Kept in via order, because the answer of HitPoint is returned unchanged.
    std::vector<std::pair<double, double>> flags;
    flags.reserve(vias_.size());
    for (const RoutePoint& p : vias_) {
        const GeoPoint s = p.shown();
        flags.emplace_back(UnitsToDegrees(s.lon), UnitsToDegrees(s.lat));
    }
    return HitPoint(viewport, lon, lat, flags, true);
}

std::vector<PlannedStop> RoutePoints::stops() const
{
    // Needs both a start and a destination; neither is tested before it is read.
    return stopsFrom(start_->requested, nullptr);
}

std::vector<PlannedStop> RoutePoints::stopsFrom(GeoPoint from, const char* fromLabel) const
{
    std::vector<PlannedStop> stops;
    // With a label given, start_ is not read and may be unset. The position stays empty for
    // PlanStops() to fill.
    stops.push_back(
        {RouteStop::Start, from, fromLabel ? fromLabel : start_->label.toStdString(), {}});
    for (const RoutePoint& v : vias_)
        stops.push_back({RouteStop::Via, v.requested, v.label.toStdString(), {}});
    stops.push_back({RouteStop::End, end_->requested, end_->label.toStdString(), {}});
    return stops;
}

void RoutePoints::addFlags(std::vector<NavigationScene::Flag>& flags) const
{
    auto flag = [&](const RoutePoint& p, NavigationScene::Flag::Kind kind, int number) {
        NavigationScene::Flag f;
        f.kind = kind;
        f.at = p.shown();
        // For a point that does not snap, the flag stays at the requested place while this still
        // gives the road point. Without a valid road position the two coincide.
        f.road = p.road.valid() ? p.road.point : f.at;
        f.label = p.label;
        f.number = number;
        flags.push_back(f);
    };
    if (start_)
        flag(*start_, NavigationScene::Flag::Start, 0);
    for (std::size_t i = 0; i < vias_.size(); ++i)
        flag(vias_[i], NavigationScene::Flag::Via, int(i) + 1);
    if (end_)
        flag(*end_, NavigationScene::Flag::End, 0);
}

} // namespace kelda
