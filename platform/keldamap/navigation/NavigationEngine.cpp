/*
 * Ties route points, planning, guidance, the route line and the simulated drive together.
 * Coordinates become points snapped to the road network, the planner turns the points into a
 * route, and the route is owned here as planned_ or position_. mode_ says what position fixes are
 * guided along: OnGpsFix hands them to guide(), and handle() turns the resulting events into
 * speech, rerouting or the end of navigation. guidance_ and drive_ work on plain pointers to the
 * routes, so a route is to be replaced through setPlanned or setPosition, which end or restart
 * what uses it.
 */
#include "keldamap/navigation/NavigationEngine.h"

#include "interface/KeldaMapConstants.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/Viewport.h"
#include "keldamap/navigation/NavigationPainter.h"
#include "keldamap/navigation/NearestPlace.h"
#include "keldamap/navigation/PromptText.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {
namespace {

// How far a point (a route point, the vehicle, a place) may lie from the road it is routed from.
constexpr double kSnapMetres = 3000;
constexpr std::size_t kNearestCandidates = 5;
constexpr double kNearestRadiusMetres = 50000;
// Limits for SetOffRouteDistance.
constexpr double kMinOffRouteMetres = 10;
constexpr double kMaxOffRouteMetres = 5000;
// A fix this near the point asked for gives the vehicle's heading.
constexpr double kHeadingNearMetres = 50;
// Taken from the reroute policy, so that both judge by the same speed whether a course can be
// used.
constexpr double kHeadingMinKmh = ReroutePolicy::kHeadingMinKmh;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

std::vector<NetworkSheet> NetworkSheetsOf(const MapData& map)
{
    std::vector<NetworkSheet> sheets;
    sheets.reserve(map.sheets().size());
    // The pointer aims at the sheet's roads but shares ownership of the whole sheet, so the roads
    // stay alive for the planner even when the map drops the sheet.
    for (const auto& sheet : map.sheets())
        sheets.push_back({std::shared_ptr<const RoadGraphSheet>(sheet, &sheet->content.roads),
                          SheetCoverage::of(sheet->content)});
    return sheets;
}

// The callbacks given to drive_ and rerouter_ capture `this`, so the engine has to stay at one
// address while they exist. speak_ is called unchecked and must be given; moveVehicle_ and
// repaint_ may be empty.
NavigationEngine::NavigationEngine(const MapData& map, SpeakFunction speak,
                                   VehicleFunction moveVehicle, RepaintFunction repaint)
    : map_(map), speak_(std::move(speak)), moveVehicle_(std::move(moveVehicle)),
      repaint_(std::move(repaint)),
      drive_(
          [this](double longitude, double latitude, double course, double speedKmh) {
              if (moveVehicle_)
                  moveVehicle_(longitude, latitude, course, speedKmh);
          },
          [this](const std::vector<GuidanceEvent>& events) { handle(events, true); },
          [this] { changed(); }),
      rerouter_(planner_, kSnapMetres,
                {[this](const QString& text, int flag) { speak_(text, flag); },
                 [this] { refreshNetwork(); },
                 [this](std::unique_ptr<Route> route) {
                     // The new route replaces the one guided when it is delivered. Both setters
                     // restart guidance on it and call rerouter_.cancel() from inside this
                     // callback.
                     if (mode_ == Mode::Planned)
                         setPlanned(std::move(route));
                     else
                         setPosition(std::move(route));
                 },
                 [this](const GuidanceFix& fix) { guide(fix); }, [this] { changed(); }})
{
    refreshNetwork();
}

NavigationEngine::~NavigationEngine() = default;

void NavigationEngine::changed()
{
    if (repaint_)
        repaint_();
}

void NavigationEngine::OnMapChanged()
{
    refreshNetwork();
}

void NavigationEngine::refreshNetwork()
{
    // Cheap to call often: without a new map generation nothing happens. The generation is noted
    // before the rebuild, so a further call for the same map does not start another one.
    if (map_.generation() == networkGeneration_)
        return;
    networkGeneration_ = map_.generation();
    planner_.rebuild(NetworkSheetsOf(map_));
}

void NavigationEngine::awaitNetwork()
{
    // Refreshing first makes settle() work on the map as it is now, so that planning does not use
    // the roads of an earlier one.
    refreshNetwork();
    planner_.settle();
}

void NavigationEngine::FinishPlanning()
{
    // One settle() need not be the end of it, so this goes on until the planner reports that it is
    // idle.
    while (planner_.busy())
        planner_.settle();
}

void NavigationEngine::adoptNetwork(std::shared_ptr<const PlanningNetwork> network)
{
    // The network has to be replaced before the points are snapped: the callback reads network_,
    // and in the other order the points would keep positions on the roads of the former one.
    network_ = std::move(network);
    points_.resnap([this](GeoPoint p) { return snapToNetwork(p); });
    changed();
}

RoadPosition NavigationEngine::snapToNetwork(GeoPoint p) const
{
    // Needs network_ to be set. The result is not valid() when no road lies within kSnapMetres.
    return network_->network.snap(p, kSnapMetres);
}

// Fails for bad coordinates alone. A point with no road near is still made, with a road position
// that is not valid, and planning then reports the missing road.
std::optional<RoutePoint> NavigationEngine::makePoint(double lon, double lat, const QString& label,
                                                      bool snap)
{
    if (!ValidMapLonLat(lon, lat))
        return std::nullopt;
    refreshNetwork();
    RoutePoint p;
    p.requested = GeoPointFromDegrees(lon, lat);
    p.label = label;
    p.snapToRoad = snap;
    p.road = snapToNetwork(p.requested);
    return p;
}

RoutePreference NavigationEngine::preferenceOf(int preference) const
{
    // Just 1 and 2 name a preference; another value, such as 0, means the one set by
    // SetRoutePreference.
    if (preference == 1 || preference == 2)
        return static_cast<RoutePreference>(preference);
    return preference_;
}

// ---- Route points -----------------------------------------------------------------------------

bool NavigationEngine::SetStartPoint(double longitude, double latitude, int, int snap,
                                     const QString& label)
{
    auto p = makePoint(longitude, latitude, label, snap == SnapMode::ToRoad);
    if (!p)
        return false;
    points_.setStart(std::move(*p));
    routePointsChanged();
    return true;
}

bool NavigationEngine::AddViaPoint(double longitude, double latitude, int, const QString& label)
{
    // Tested before makePoint to spare the snapping when there is no room. A refused via point
    // leaves the planned route as it is.
    if (points_.viasFull())
        return false;
    auto p = makePoint(longitude, latitude, label, true);
    if (!p || !points_.addVia(std::move(*p)))
        return false;
    routePointsChanged();
    return true;
}

bool NavigationEngine::SetEndPoint(double longitude, double latitude, int, int snap,
                                   const QString& label)
{
    auto p = makePoint(longitude, latitude, label, snap == SnapMode::ToRoad);
    if (!p)
        return false;
    points_.setEnd(std::move(*p));
    routePointsChanged();
    return true;
}

// If the planned route is being navigated, this ends the navigation too, through setPlanned. A
// route from the vehicle's position is left alone.
void NavigationEngine::routePointsChanged()
{
    // The planned route no longer joins the points: it goes until the next plan.
    setPlanned(nullptr);
    changed();
}

void NavigationEngine::ClearRoutePoints()
{
    // Unlike a change of single points, this keeps the planned route, and navigation along it goes
    // on.
    points_.clear();
    changed();
}

bool NavigationEngine::HasStartPoint() const
{
    return points_.start().has_value();
}

bool NavigationEngine::HasDestination() const
{
    return points_.end().has_value();
}

int NavigationEngine::FindViaPoint(double longitude, double latitude,
                                   const Viewport& viewport) const
{
    return ValidMapLonLat(longitude, latitude) ? points_.findVia(longitude, latitude, viewport)
                                               : -1;
}

bool NavigationEngine::DeleteViaPoint(int number)
{
    if (!points_.deleteVia(number))
        return false;
    routePointsChanged();
    return true;
}

void NavigationEngine::ClearViaPoints()
{
    if (points_.clearVias())
        routePointsChanged();
}

// ---- Planning ---------------------------------------------------------------------------------

QString NavigationEngine::failureText(const PlanOutcome& outcome,
                                      const std::vector<PlannedStop>& stops) const
{
    // `stops` must be the list the outcome was planned from, since outcome.stop is an index into
    // it. A stop without a label is named by its kind, so an unnamed via point reads "途经点".
    const PlannedStop& s = stops[outcome.stop];
    const QString name = !s.label.empty()             ? Q(s.label)
                         : s.kind == RouteStop::Start ? QString::fromUtf8("起点")
                         : s.kind == RouteStop::Via   ? QString::fromUtf8("途经点")
                                                      : QString::fromUtf8("终点");
    if (outcome.failure == PlanOutcome::NoRoadNear)
        return name + QString::fromUtf8("附近没有道路，无法规划路线");
    return QString::fromUtf8("路线规划失败：无法到达") + name;
}

std::unique_ptr<Route> NavigationEngine::plan(std::vector<PlannedStop> stops,
                                              RoutePreference preference, double startCourse)
{
    // Planning has to see the current roads, so a pending network change is dealt with before the
    // search.
    awaitNetwork();
    PlanOutcome outcome;
    // The lambda fills `outcome` by reference and it is read right after, so run() has to be
    // finished with the lambda when it returns.
    planner_.run([&](const PlanningNetwork& n, Router& router) {
        outcome = PlanStops(n.network, router, stops, preference, startCourse, kSnapMetres);
    });
    // The failure is spoken here, so callers merely return false.
    if (!outcome.route)
        speak_(failureText(outcome, stops), 0);
    return std::move(outcome.route);
}

bool NavigationEngine::PlanRoute()
{
    if (!points_.start() || !points_.end())
        return false;
    // NaN stands for no heading: the route begins at a chosen point, not at the moving vehicle. If
    // planning fails, the former planned route stays in place.
    auto route = plan(points_.stops(), preference_, std::nan(""));
    if (!route)
        return false;
    setPlanned(std::move(route));
    changed();
    return true;
}

void NavigationEngine::setPlanned(std::unique_ptr<Route> route)
{
    // The drive points at the route about to be freed, so it has to end before planned_ is
    // overwritten. A drive along the position route goes on.
    if (planned_ && drive_.simulation().route() == planned_.get())
        drive_.end();
    if (mode_ == Mode::Planned)
        rerouter_.cancel();
    planned_ = std::move(route);
    // The rows were built from a route that may be gone; they are built again when next asked for.
    roadBook_.clear();
    // guidance_ still points at the old route here. It is restarted on the new one at once or,
    // without one, stopped by navigate().
    if (mode_ == Mode::Planned) {
        if (planned_)
            guidance_.start(planned_.get(), offRouteM_);
        else
            navigate(Mode::None);
    }
}

// The same steps in the same order as setPlanned, for the route that starts at the vehicle. In
// another mode the route is just stored, and navigate() has to follow to guide along it.
void NavigationEngine::setPosition(std::unique_ptr<Route> route)
{
    if (position_ && drive_.simulation().route() == position_.get())
        drive_.end();
    if (mode_ == Mode::Position)
        rerouter_.cancel();
    position_ = std::move(route);
    roadBook_.clear();
    if (mode_ == Mode::Position) {
        if (position_)
            guidance_.start(position_.get(), offRouteM_);
        else
            navigate(Mode::None);
    }
}

bool NavigationEngine::HasRoute() const
{
    return planned_ != nullptr;
}

void NavigationEngine::ClearRoute()
{
    // Each call also ends the navigation and the simulated drive along its route. The route points
    // stay, so PlanRoute can be called again.
    setPlanned(nullptr);
    setPosition(nullptr);
    routeData_.reset();
    changed();
}

void NavigationEngine::SetRoutePreference(int preference)
{
    if (preference == 1 || preference == 2)
        preference_ = static_cast<RoutePreference>(preference);
}

double NavigationEngine::GetOffRouteDistance() const
{
    return offRouteM_;
}

void NavigationEngine::SetOffRouteDistance(double metres)
{
    // NaN, infinity, zero and negative values are ignored; the rest is clamped, so 3 becomes 10.
    // The same value then goes to the real guidance, the simulated one and the route line, so that
    // they agree on what off the route means.
    if (!std::isfinite(metres) || metres <= 0)
        return;
    offRouteM_ = std::clamp(metres, kMinOffRouteMetres, kMaxOffRouteMetres);
    guidance_.setOffRouteDistance(offRouteM_);
    drive_.setOffRouteDistance(offRouteM_);
    line_.setOffTrackDistance(offRouteM_);
}

bool NavigationEngine::GetAutoReroute() const
{
    return autoReroute_;
}

void NavigationEngine::SetAutoReroute(bool on)
{
    // Read anew with each fix, so a change counts from the next one on, also during navigation.
    autoReroute_ = on;
}

// ---- Route data -------------------------------------------------------------------------------

const std::uint8_t* NavigationEngine::GetRouteData(int& length)
{
    // Hands out the planned route, even while a position route is being navigated; planned_ may be
    // null here.
    return routeData_.encode(planned_.get(), length);
}

void NavigationEngine::ReleaseRouteData()
{
    routeData_.release();
}

int NavigationEngine::PutRouteDataByte(int byte)
{
    return routeData_.put(byte);
}

bool NavigationEngine::FinishRouteData()
{
    auto route = std::make_unique<Route>();
    if (!routeData_.finish(*route))
        return false;
    // The stored route brings its points back with it.
    std::optional<RoutePoint> start, end;
    // The points are collected aside, so that a stop makePoint refuses leaves the present points
    // and route untouched.
    std::vector<RoutePoint> vias;
    for (const RouteStop& s : route->stops) {
        auto p = makePoint(UnitsToDegrees(s.requested.lon), UnitsToDegrees(s.requested.lat),
                           Q(s.label), true);
        if (!p)
            return false;
        if (s.kind == RouteStop::Start)
            start = std::move(p);
        else if (s.kind == RouteStop::End)
            end = std::move(p);
        else
            vias.push_back(std::move(*p));
    }
    // Replaced in one go and not through the setters for single points, which would each drop the
    // planned route.
    points_.replace(std::move(start), std::move(vias), std::move(end));
    setPlanned(std::move(route));
    changed();
    return true;
}

// ---- Navigation -------------------------------------------------------------------------------

void NavigationEngine::navigate(Mode mode)
{
    // Everything is stopped whatever the old mode was, then the guide of the new mode starts, so
    // no two run at once. The route for the new mode must be set beforehand. Calling this with the
    // mode already in force starts its guidance afresh.
    rerouter_.cancel();
    guidance_.stop();
    line_.stop();
    mode_ = mode;
    rerouter_.reset();
    if (mode == Mode::Planned)
        guidance_.start(planned_.get(), offRouteM_);
    else if (mode == Mode::Position)
        guidance_.start(position_.get(), offRouteM_);
    else if (mode == Mode::Line)
        line_.start(offRouteM_);
    changed();
}

Route* NavigationEngine::guidedRoute() const
{
    // Null for the route line as well, which has no Route; handle() relies on that to tell whether
    // rerouting is possible.
    if (mode_ == Mode::Planned)
        return planned_.get();
    if (mode_ == Mode::Position)
        return position_.get();
    return nullptr;
}

bool NavigationEngine::IsRouteNavigating() const
{
    return mode_ == Mode::Planned;
}

void NavigationEngine::SetRouteNavigation(int on)
{
    // Switching on twice is ignored, as a restart would lose the progress. Switching off acts in
    // this mode alone, so it does not stop another kind of navigation.
    if (on && planned_ && mode_ != Mode::Planned)
        navigate(Mode::Planned);
    else if (!on && mode_ == Mode::Planned)
        navigate(Mode::None);
}

bool NavigationEngine::HasPositionRoute() const
{
    return position_ != nullptr;
}

bool NavigationEngine::IsPositionRouteNavigating() const
{
    return mode_ == Mode::Position;
}

void NavigationEngine::SetPositionRouteNavigation(int on)
{
    // Follows the same rules as SetRouteNavigation; switching on takes over from whatever mode is
    // running.
    if (on && position_ && mode_ != Mode::Position)
        navigate(Mode::Position);
    else if (!on && mode_ == Mode::Position)
        navigate(Mode::None);
}

double NavigationEngine::headingAt(double longitude, double latitude) const
{
    // The last fix speaks for this point just when the vehicle was moving fast enough and close
    // by: one 80 m away gives NaN. The course of a fix may be NaN itself, so callers have to
    // expect it either way.
    if (hasFix_ && lastFix_.speedKmh >= kHeadingMinKmh &&
        DistanceMetres(lastFix_.lon, lastFix_.lat, longitude, latitude) < kHeadingNearMetres)
        return lastFix_.courseDeg;
    return std::nan("");
}

bool NavigationEngine::NavigateFromPosition(double longitude, double latitude, int preference)
{
    if (!points_.end() || !ValidMapLonLat(longitude, latitude))
        return false;
    auto route = plan(points_.stopsFrom(GeoPointFromDegrees(longitude, latitude), "当前位置"),
                      preferenceOf(preference), headingAt(longitude, latitude));
    if (!route)
        return false;
    // Set first, because navigate() starts the guidance on position_. A planned route is kept
    // beside it.
    setPosition(std::move(route));
    navigate(Mode::Position);
    return true;
}

bool NavigationEngine::NavigateToNearest(double longitude, double latitude, int preference,
                                         int kind)
{
    PlaceCategory category;
    if (!OneKeyCategory(kind, category) || !ValidMapLonLat(longitude, latitude))
        return false;
    // The check for a road near the vehicle comes before any planning, so the network has to be
    // current already here.
    awaitNetwork();
    const QString words = QString::fromUtf8(category.words);
    const GeoPoint here = GeoPointFromDegrees(longitude, latitude);
    // Checked apart from the planning, so that the driver hears that the vehicle is far from a
    // road and not that no place can be reached.
    if (!snapToNetwork(here).valid()) {
        speak_(QString::fromUtf8("当前位置附近没有道路"), 0);
        return false;
    }
    const auto candidates =
        NearestPlaces(map_, category, here, kNearestCandidates, kNearestRadiusMetres);
    if (candidates.empty()) {
        speak_(QString::fromUtf8("附近没有找到") + words, 0);
        return false;
    }
    // The nearest by the road, not as the crow flies.
    std::vector<PlannedStop> places;
    // Same order as `candidates`, because outcome.place is used as an index into them below.
    places.reserve(candidates.size());
    for (const PlaceCandidate& c : candidates)
        places.push_back({RouteStop::End, c.position, c.name.toStdString(), {}});
    const PlannedStop from{RouteStop::Start, here, "当前位置", {}};
    const RoutePreference p = preferenceOf(preference);
    const double course = headingAt(longitude, latitude);
    NearestOutcome outcome;
    planner_.run([&](const PlanningNetwork& n, Router& router) {
        outcome = PlanNearest(n.network, router, from, places, p, course, kSnapMetres);
    });
    if (!outcome.route) {
        speak_(QString::fromUtf8("无法到达附近的") + words, 0);
        return false;
    }
    const PlaceCandidate& best = candidates[outcome.place];
    // The place found is the destination now.
    RoutePoint destination;
    destination.requested = best.position;
    destination.label = best.name;
    // The position the route was planned to, so the destination need not be snapped again.
    destination.road = outcome.position;
    points_.setEnd(std::move(destination));
    // The planned route led to the former destination. Dropping it also ends its navigation and a
    // simulated drive along it before the new guidance starts.
    setPlanned(nullptr);
    setPosition(std::move(outcome.route));
    navigate(Mode::Position);
    speak_(QString::fromUtf8("最近的") + words + QString::fromUtf8("：") + best.name, 0);
    return true;
}

void NavigationEngine::handle(const std::vector<GuidanceEvent>& events, bool simulated)
{
    for (const GuidanceEvent& e : events) {
        switch (e.kind) {
        case GuidanceEvent::Prompt:
            speak_(e.text, e.flag);
            break;
        case GuidanceEvent::OffRoute:
            // A simulated drive says nothing when off the route and does not touch the rerouter,
            // which belongs to the real vehicle.
            if (simulated)
                break;
            // With rerouting on, the rerouter is told and no warning is spoken here. On a route
            // line guidedRoute() is null, so there the driver does hear it.
            if (autoReroute_ && guidedRoute())
                rerouter_.offRouteUnannounced();
            else
                speak_(QString::fromUtf8("您已偏离路线"), 1);
            break;
        case GuidanceEvent::Arrived:
            // A simulated drive goes on to the end of the route and finishes there.
            if (!simulated)
                navigate(Mode::None);
            break;
        case GuidanceEvent::BackOnRoute:
        case GuidanceEvent::ViaReached:
            break;
        }
    }
}

void NavigationEngine::OnGpsFix(double longitude, double latitude, double course, double speedKmh,
                                double elapsedS)
{
    if (!ValidMapLonLat(longitude, latitude))
        return;
    GuidanceFix fix;
    fix.lon = longitude;
    fix.lat = latitude;
    // Invalid figures are replaced, not refused: the course becomes unknown and the speed 0, so
    // the position still counts.
    fix.courseDeg = std::isfinite(course) ? course : std::nan("");
    fix.speedKmh = std::isfinite(speedKmh) && speedKmh > 0 ? speedKmh : 0;
    // The caller's figure comes first, then the clock: 1500 ms since its last start are 1.5 s. The
    // first fix with neither starts the clock and leaves the time unknown.
    if (std::isfinite(elapsedS))
        fix.elapsedS = elapsedS;
    else if (fixClock_.isValid())
        fix.elapsedS = double(fixClock_.restart()) / 1000.0;
    else
        fixClock_.start();
    // Stored before the early returns below, so that the vehicle mark and headingAt() follow the
    // real vehicle during a simulated drive or a reroute as well.
    lastFix_ = fix;
    hasFix_ = true;
    if (SimulationOwnsVehicle())
        return;
    // A fix that comes in during a reroute is held back from the old route; the rerouter has
    // guide() as a callback to pass it on.
    if (rerouter_.underWay()) {
        rerouter_.hold(fix);
        changed();
        return;
    }
    guide(fix);
}

void NavigationEngine::guide(const GuidanceFix& fix)
{
    if (mode_ == Mode::Planned || mode_ == Mode::Position) {
        rerouter_.countFix();
        std::vector<GuidanceEvent> events = guidance_.update(fix);
        // The heading check sees the events before handle() speaks them.
        rerouter_.checkHeading(guidance_, events, fix);
        handle(events, false);
        // handle() may have ended the navigation on arrival, in which case guidedRoute() is null
        // here.
        if (autoReroute_)
            rerouter_.rerouteIfDue(guidance_, guidedRoute(), fix);
        changed();
    } else if (mode_ == Mode::Line) {
        handle(line_.update(fix), false);
        changed();
    }
}

// ---- Road book --------------------------------------------------------------------------------

int NavigationEngine::GetRoadBookCount()
{
    const Route* route = shownRoute();
    // Built anew with each call, from the planned route if there is one. GetRoadBookItem then
    // reads these rows.
    roadBook_ = route ? BuildRoadBook(*route) : std::vector<RoadBookRow>();
    return static_cast<int>(roadBook_.size());
}

QString NavigationEngine::GetRoadBookItem(int row, int& turnCode, int& distance)
{
    // The rows are dropped whenever a route is set, so a caller that skips the count still gets
    // those of the current route.
    if (roadBook_.empty())
        GetRoadBookCount();
    // A row out of range still sets both outputs, to straight on and 0 m, with an empty name.
    if (row < 0 || row >= static_cast<int>(roadBook_.size())) {
        turnCode = kTurnStraight;
        distance = 0;
        return {};
    }
    const RoadBookRow& r = roadBook_[std::size_t(row)];
    turnCode = r.turnCode;
    distance = r.distanceM;
    return r.name;
}

void NavigationEngine::ReleaseRoadBook()
{
    roadBook_.clear();
    // clear() alone would keep the memory allocated.
    roadBook_.shrink_to_fit();
}

// ---- Route line -------------------------------------------------------------------------------

bool NavigationEngine::AddRouteLinePoint(double longitude, double latitude, const QString& name,
                                         int mode)
{
    if (!line_.add(longitude, latitude, name, mode))
        return false;
    changed();
    return true;
}

bool NavigationEngine::DeleteRouteLinePoint(int number)
{
    if (!line_.remove(number))
        return false;
    // Once the line is no longer active the mode has to follow, or the engine would report
    // navigation with nothing to guide along.
    if (mode_ == Mode::Line && !line_.active())
        navigate(Mode::None);
    changed();
    return true;
}

bool NavigationEngine::RenameRouteLinePoint(int number, const QString& name)
{
    if (!line_.rename(number, name))
        return false;
    changed();
    return true;
}

bool NavigationEngine::SwapRouteLinePoints(int first, int second)
{
    if (!line_.swap(first, second))
        return false;
    changed();
    return true;
}

int NavigationEngine::FindRouteLinePoint(double longitude, double latitude,
                                         const Viewport& viewport) const
{
    return ValidMapLonLat(longitude, latitude) ? line_.find(longitude, latitude, viewport) : -1;
}

int NavigationEngine::GetRouteLinePointCount() const
{
    return line_.count();
}

void NavigationEngine::ClearRouteLine()
{
    line_.clear();
    // The mode must not outlast the points it guides along.
    if (mode_ == Mode::Line)
        navigate(Mode::None);
    changed();
}

void NavigationEngine::ShowRouteLine(int show)
{
    line_.setShown(show != 0);
    changed();
}

bool NavigationEngine::PlanRouteLine()
{
    // No road route is searched; with two points or more the line's summary is spoken.
    if (line_.count() < 2)
        return false;
    speak_(line_.summary(), 0);
    return true;
}

bool NavigationEngine::IsRouteLineNavigating() const
{
    return mode_ == Mode::Line;
}

void NavigationEngine::SetRouteLineNavigation(int on)
{
    // One point is enough to navigate to, whereas PlanRouteLine asks for two.
    if (on && line_.count() > 0 && mode_ != Mode::Line)
        navigate(Mode::Line);
    else if (!on && mode_ == Mode::Line)
        navigate(Mode::None);
}

// ---- Simulation -------------------------------------------------------------------------------

const Route* NavigationEngine::shownRoute() const
{
    // The planned route goes before the position one, for the road book and for a simulated drive
    // alike; null when there is neither.
    return planned_ ? planned_.get() : position_.get();
}

bool NavigationEngine::ControlSimulation(int action, int)
{
    return drive_.control(action, shownRoute(), offRouteM_);
}

int NavigationEngine::GetSimulationState() const
{
    return drive_.simulation().state();
}

void NavigationEngine::SetSimulationSpeed(double kmh)
{
    drive_.setSpeed(kmh);
}

void NavigationEngine::AdvanceSimulation(double seconds)
{
    drive_.advance(seconds);
}

bool NavigationEngine::Guiding() const
{
    // True during a simulated drive too, even when no navigation is switched on.
    return mode_ != Mode::None || SimulationOwnsVehicle();
}

bool NavigationEngine::SimulationOwnsVehicle() const
{
    return drive_.ownsVehicle();
}

// ---- Drawing ----------------------------------------------------------------------------------

void NavigationEngine::Paint(QPainter& painter, const Viewport& viewport, bool night) const
{
    NavigationScene scene;
    const Guidance* active = nullptr;
    // A simulated drive takes the place of the real guidance on screen, since it is what moves the
    // vehicle meanwhile.
    if (SimulationOwnsVehicle())
        active = &drive_.guidance();
    else if (guidance_.active())
        active = &guidance_;
    auto layer = [&](const Route* route, bool fromPosition) {
        if (!route)
            return;
        NavigationScene::RouteLayer l;
        l.route = route;
        l.fromPosition = fromPosition;
        // The part driven comes from whichever is moving along this very route; a second route is
        // added as not guided.
        if (SimulationOwnsVehicle() && drive_.simulation().route() == route) {
            l.guided = true;
            l.drivenM = drive_.simulation().progressM();
        } else if (active == &guidance_ && guidance_.route() == route) {
            // Before the first match there is no progress to show yet, so nothing counts as
            // driven.
            l.guided = true;
            l.drivenM = guidance_.started() ? guidance_.progressM() : 0;
        }
        scene.routes.push_back(l);
    };
    layer(planned_.get(), false);
    layer(position_.get(), true);

    points_.addFlags(scene.flags);
    const std::optional<RoutePoint>& end = points_.end();
    // The position route's own last stop gets a flag when the destination point is missing or lies
    // elsewhere, as after a change of destination during navigation.
    if (position_ && (!end || end->requested != position_->stops.back().requested)) {
        // The place a one-key navigation leads to.
        const RouteStop& s = position_->stops.back();
        NavigationScene::Flag f;
        f.kind = NavigationScene::Flag::End;
        f.at = s.requested;
        f.road = position_->points[s.pointIndex];
        f.label = Q(s.label);
        scene.flags.push_back(f);
    }

    scene.hasVehicle = hasFix_;
    scene.vehicleLon = lastFix_.lon;
    scene.vehicleLat = lastFix_.lat;

    if (active && active->started() && active->nextManeuver() >= 0) {
        const Route& r = *active->route();
        const Maneuver& m = r.maneuvers[std::size_t(active->nextManeuver())];
        // At a stop the road name is left empty.
        scene.next = {true, m.turnCode, active->distanceToNextM(),
                      m.stop >= 0 ? QString() : Q(r.name(m.name))};
    }
    line_.addTo(scene, mode_ == Mode::Line);
    scene.guidance = guidancePanel(QDateTime::currentDateTime());
    PaintNavigation(painter, viewport, scene, night);
}

GeoBox NavigationEngine::plannedRouteBounds() const
{
    GeoBox box;
    if (planned_)
        for (const GeoPoint& p : planned_->points)
            box.extend(p);
    // Left as an empty box when no route is planned.
    return box;
}

GeoBox NavigationEngine::routeLineBounds() const
{
    return line_.bounds();
}

GuidancePanel NavigationEngine::guidancePanel(const QDateTime& now) const
{
    if (SimulationOwnsVehicle()) {
        const Simulation& drive = drive_.simulation();
        // A paused drive shows speed 0 while its distance and time to go remain.
        return MakeGuidancePanel(*drive.route(), drive.progressM(),
                                 drive.state() == Simulation::Running ? drive.speedKmh() : 0, now);
    }
    // Active is not enough: until a fix has started the guidance there is no progress to work
    // from, and the default panel returned below is not shown.
    if (guidance_.active() && guidance_.started())
        return MakeGuidancePanel(*guidance_.route(), guidance_.progressM(), lastFix_.speedKmh, now);
    return {};
}

} // namespace kelda
