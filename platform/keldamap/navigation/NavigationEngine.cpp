#include "keldamap/navigation/NavigationEngine.h"

#include "keldamap/MapData.h"
#include "keldamap/Viewport.h"
#include "keldamap/navigation/NavigationPainter.h"
#include "keldamap/navigation/NearestPlace.h"
#include "keldamap/navigation/PromptText.h"
#include "keldamap/sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelda {
namespace {

// How far a point (a route point, the vehicle, a place) may lie from the road it is routed from.
constexpr double kSnapMetres = 3000;
constexpr std::size_t kMaxViaPoints = 16;
constexpr std::size_t kNearestCandidates = 5;
constexpr double kNearestRadiusMetres = 50000;
constexpr int kSimulationStepMs = 100;
// The longest step the simulation takes when the timer was held up.
constexpr double kMaxSimulationStepS = 0.5;
constexpr double kMinOffRouteMetres = 10;
constexpr double kMaxOffRouteMetres = 5000;
// A fix this near the point asked for gives the vehicle's heading.
constexpr double kHeadingNearMetres = 50;
constexpr double kHeadingMinKmh = ReroutePolicy::kHeadingMinKmh;

bool ValidLonLat(double lon, double lat)
{
    return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 180 &&
           std::fabs(lat) <= 85;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}
std::string Utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace

std::vector<NetworkSheet> NetworkSheetsOf(const MapData& map)
{
    std::vector<NetworkSheet> sheets;
    for (const auto& sheet : map.sheets())
        sheets.push_back({&sheet->content.roads, SheetCoverage::of(sheet->content)});
    return sheets;
}

namespace {

std::vector<SheetRoads> SheetRoadsOf(const MapData& map)
{
    std::vector<SheetRoads> sheets;
    sheets.reserve(map.sheets().size());
    for (const auto& sheet : map.sheets())
        sheets.push_back({sheet->content.roads, SheetCoverage::of(sheet->content)});
    return sheets;
}

} // namespace

NavigationEngine::NavigationEngine(const MapData& map, SpeakFunction speak,
                                   VehicleFunction moveVehicle, RepaintFunction repaint)
    : map_(map), speak_(std::move(speak)), moveVehicle_(std::move(moveVehicle)),
      repaint_(std::move(repaint))
{
    simulationTimer_.setInterval(kSimulationStepMs);
    QObject::connect(&simulationTimer_, &QTimer::timeout, [this] {
        const double seconds = double(simulationClock_.restart()) / 1000.0;
        AdvanceSimulation(std::min(seconds, kMaxSimulationStepS));
    });
    refreshNetwork();
}

NavigationEngine::~NavigationEngine()
{
    simulationTimer_.stop();
}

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
    if (map_.generation() == networkGeneration_)
        return;
    networkGeneration_ = map_.generation();
    planner_.rebuild(SheetRoadsOf(map_));
}

void NavigationEngine::awaitNetwork()
{
    refreshNetwork();
    planner_.settle();
}

void NavigationEngine::FinishPlanning()
{
    while (planner_.busy())
        planner_.settle();
}

void NavigationEngine::adoptNetwork(std::shared_ptr<const PlanningNetwork> network)
{
    network_ = std::move(network);
    // Road positions belong to the network they were found in.
    auto resnap = [&](RoutePoint& p) { p.road = snapToNetwork(p.requested); };
    if (start_)
        resnap(*start_);
    for (RoutePoint& v : vias_)
        resnap(v);
    if (end_)
        resnap(*end_);
    changed();
}

RoadPosition NavigationEngine::snapToNetwork(GeoPoint p) const
{
    return network_->network.snap(p, kSnapMetres);
}

std::optional<NavigationEngine::RoutePoint>
NavigationEngine::makePoint(double lon, double lat, const QString& label, bool snap)
{
    if (!ValidLonLat(lon, lat))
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
    if (preference == 1 || preference == 2)
        return static_cast<RoutePreference>(preference);
    return preference_;
}

// ---- Route points -----------------------------------------------------------------------------

bool NavigationEngine::SetStartPoint(double longitude, double latitude, int, int snap,
                                     const QString& label)
{
    auto p = makePoint(longitude, latitude, label, snap == 1);
    if (!p)
        return false;
    start_ = std::move(p);
    routePointsChanged();
    return true;
}

bool NavigationEngine::AddViaPoint(double longitude, double latitude, int, const QString& label)
{
    if (vias_.size() >= kMaxViaPoints)
        return false;
    auto p = makePoint(longitude, latitude, label, true);
    if (!p)
        return false;
    vias_.push_back(std::move(*p));
    routePointsChanged();
    return true;
}

bool NavigationEngine::SetEndPoint(double longitude, double latitude, int, int snap,
                                   const QString& label)
{
    auto p = makePoint(longitude, latitude, label, snap == 1);
    if (!p)
        return false;
    end_ = std::move(p);
    routePointsChanged();
    return true;
}

void NavigationEngine::routePointsChanged()
{
    // The planned route no longer joins the points: it goes until the next plan.
    setPlanned(nullptr);
    changed();
}

void NavigationEngine::ClearRoutePoints()
{
    start_.reset();
    vias_.clear();
    end_.reset();
    changed();
}

bool NavigationEngine::HasStartPoint() const
{
    return start_.has_value();
}

bool NavigationEngine::HasDestination() const
{
    return end_.has_value();
}

namespace {

// The 1-based number of the nearest of `points` within the hit radius of the screen point.
template <class Points, class LonLat>
int HitTest(const Viewport& vp, double lon, double lat, const Points& points, LonLat&& lonLatOf,
            bool withPennant)
{
    QPointF at;
    if (!ValidLonLat(lon, lat) || !ScreenPointOf(vp, lon, lat, at))
        return -1;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto [plon, plat] = lonLatOf(points[i]);
        QPointF q;
        if (!ScreenPointOf(vp, plon, plat, q))
            continue;
        double d = std::hypot(q.x() - at.x(), q.y() - at.y());
        // A flag is grabbed by its pennant too, which stands above its foot.
        if (withPennant && QRectF(q.x() - 2, q.y() - 32, 28, 20).contains(at))
            d = 0;
        if (d <= kHitRadiusPixels && d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

} // namespace

int NavigationEngine::FindViaPoint(double longitude, double latitude,
                                   const Viewport& viewport) const
{
    return HitTest(
        viewport, longitude, latitude, vias_,
        [](const RoutePoint& p) {
            const GeoPoint s = p.shown();
            return std::pair(UnitsToDegrees(s.lon), UnitsToDegrees(s.lat));
        },
        true);
}

bool NavigationEngine::DeleteViaPoint(int number)
{
    if (number < 1 || number > static_cast<int>(vias_.size()))
        return false;
    vias_.erase(vias_.begin() + (number - 1));
    routePointsChanged();
    return true;
}

void NavigationEngine::ClearViaPoints()
{
    if (vias_.empty())
        return;
    vias_.clear();
    routePointsChanged();
}

// ---- Planning ---------------------------------------------------------------------------------

QString NavigationEngine::failureText(const PlanOutcome& outcome,
                                      const std::vector<PlannedStop>& stops) const
{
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
    awaitNetwork();
    PlanOutcome outcome;
    planner_.run([&](const PlanningNetwork& n, Router& router) {
        outcome = PlanStops(n.network, router, stops, preference, startCourse, kSnapMetres);
    });
    if (!outcome.route)
        speak_(failureText(outcome, stops), 0);
    return std::move(outcome.route);
}

bool NavigationEngine::PlanRoute()
{
    if (!start_ || !end_)
        return false;
    std::vector<PlannedStop> stops;
    stops.push_back({RouteStop::Start, start_->requested, Utf8(start_->label), {}});
    for (const RoutePoint& v : vias_)
        stops.push_back({RouteStop::Via, v.requested, Utf8(v.label), {}});
    stops.push_back({RouteStop::End, end_->requested, Utf8(end_->label), {}});
    auto route = plan(stops, preference_, std::nan(""));
    if (!route)
        return false;
    setPlanned(std::move(route));
    changed();
    return true;
}

void NavigationEngine::setPlanned(std::unique_ptr<Route> route)
{
    if (planned_ && simulation_.route() == planned_.get())
        stopSimulation();
    if (mode_ == Mode::Planned)
        cancelReroute();
    planned_ = std::move(route);
    roadBook_.clear();
    if (mode_ == Mode::Planned) {
        if (planned_)
            guidance_.start(planned_.get(), offRouteM_);
        else
            navigate(Mode::None);
    }
}

void NavigationEngine::setPosition(std::unique_ptr<Route> route)
{
    if (position_ && simulation_.route() == position_.get())
        stopSimulation();
    if (mode_ == Mode::Position)
        cancelReroute();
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
    setPlanned(nullptr);
    setPosition(nullptr);
    routeInput_.reset();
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
    if (!std::isfinite(metres) || metres <= 0)
        return;
    offRouteM_ = std::clamp(metres, kMinOffRouteMetres, kMaxOffRouteMetres);
    guidance_.setOffRouteDistance(offRouteM_);
    simulationGuidance_.setOffRouteDistance(offRouteM_);
    lineGuidance_.setOffTrackDistance(offRouteM_);
}

bool NavigationEngine::GetAutoReroute() const
{
    return autoReroute_;
}

void NavigationEngine::SetAutoReroute(bool on)
{
    autoReroute_ = on;
}

// ---- Route data -------------------------------------------------------------------------------

const std::uint8_t* NavigationEngine::GetRouteData(int& length)
{
    length = 0;
    routeBytes_.clear();
    if (!planned_)
        return nullptr;
    routeBytes_ = EncodeRoute(*planned_);
    if (routeBytes_.size() > std::size_t(std::numeric_limits<int>::max())) {
        routeBytes_.clear();
        return nullptr;
    }
    length = static_cast<int>(routeBytes_.size());
    return routeBytes_.data();
}

void NavigationEngine::ReleaseRouteData()
{
    routeBytes_.clear();
    routeBytes_.shrink_to_fit();
}

int NavigationEngine::PutRouteDataByte(int byte)
{
    return routeInput_.put(byte);
}

bool NavigationEngine::FinishRouteData()
{
    auto route = std::make_unique<Route>();
    if (!routeInput_.finish(*route))
        return false;
    // The stored route brings its points back with it.
    std::optional<RoutePoint> start, end;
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
    start_ = std::move(start);
    vias_ = std::move(vias);
    end_ = std::move(end);
    setPlanned(std::move(route));
    changed();
    return true;
}

// ---- Navigation -------------------------------------------------------------------------------

void NavigationEngine::navigate(Mode mode)
{
    cancelReroute();
    guidance_.stop();
    lineGuidance_.stop();
    mode_ = mode;
    reroutePolicy_.reset();
    headingCheckDue_ = true;
    offRouteUnannounced_ = false;
    if (mode == Mode::Planned)
        guidance_.start(planned_.get(), offRouteM_);
    else if (mode == Mode::Position)
        guidance_.start(position_.get(), offRouteM_);
    else if (mode == Mode::Line)
        lineGuidance_.start(line_, offRouteM_);
    changed();
}

Route* NavigationEngine::guidedRoute() const
{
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
    if (on && position_ && mode_ != Mode::Position)
        navigate(Mode::Position);
    else if (!on && mode_ == Mode::Position)
        navigate(Mode::None);
}

double NavigationEngine::headingAt(double longitude, double latitude) const
{
    if (hasFix_ && lastFix_.speedKmh >= kHeadingMinKmh &&
        DistanceMetres(lastFix_.lon, lastFix_.lat, longitude, latitude) < kHeadingNearMetres)
        return lastFix_.courseDeg;
    return std::nan("");
}

bool NavigationEngine::NavigateFromPosition(double longitude, double latitude, int preference)
{
    if (!end_ || !ValidLonLat(longitude, latitude))
        return false;
    const GeoPoint here = GeoPointFromDegrees(longitude, latitude);
    std::vector<PlannedStop> stops;
    stops.push_back({RouteStop::Start, here, "当前位置", {}});
    for (const RoutePoint& v : vias_)
        stops.push_back({RouteStop::Via, v.requested, Utf8(v.label), {}});
    stops.push_back({RouteStop::End, end_->requested, Utf8(end_->label), {}});
    auto route = plan(stops, preferenceOf(preference), headingAt(longitude, latitude));
    if (!route)
        return false;
    setPosition(std::move(route));
    navigate(Mode::Position);
    return true;
}

bool NavigationEngine::NavigateToNearest(double longitude, double latitude, int preference,
                                         int kind)
{
    PlaceCategory category;
    if (!OneKeyCategory(kind, category) || !ValidLonLat(longitude, latitude))
        return false;
    awaitNetwork();
    const QString words = QString::fromUtf8(category.words);
    const GeoPoint here = GeoPointFromDegrees(longitude, latitude);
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
    const RoutePreference p = preferenceOf(preference);
    const double course = headingAt(longitude, latitude);
    const PlaceCandidate* best = nullptr;
    RoadPosition bestPosition;
    std::unique_ptr<Route> route;
    planner_.run([&](const PlanningNetwork& n, Router& router) {
        const RoadPosition from = n.network.snap(here, kSnapMetres);
        RouteLeg leg, bestLeg;
        std::vector<PlannedStop> stops = {{RouteStop::Start, here, "当前位置", from}, {}};
        for (const PlaceCandidate& c : candidates) {
            const RoadPosition to = n.network.snap(c.position, kSnapMetres);
            if (to.valid() && RouteLegAlong(router, from, to, p, leg, course) &&
                (!best || leg.cost < bestLeg.cost)) {
                best = &c;
                stops[1] = {RouteStop::End, c.position, Utf8(c.name), to};
                bestPosition = to;
                bestLeg = leg;
            }
        }
        if (best)
            route = std::make_unique<Route>(AssembleRoute(n.network, stops, {bestLeg}, p));
    });
    if (!route) {
        speak_(QString::fromUtf8("无法到达附近的") + words, 0);
        return false;
    }
    // The place found is the destination now.
    RoutePoint destination;
    destination.requested = best->position;
    destination.label = best->name;
    destination.road = bestPosition;
    end_ = std::move(destination);
    setPlanned(nullptr);
    setPosition(std::move(route));
    navigate(Mode::Position);
    speak_(QString::fromUtf8("最近的") + words + QString::fromUtf8("：") + best->name, 0);
    return true;
}

void NavigationEngine::startReroute(const GuidanceFix& fix, bool announce)
{
    const Route* route = guidedRoute();
    if (!route)
        return;
    refreshNetwork();
    std::vector<PlannedStop> stops;
    stops.push_back({RouteStop::Start, GeoPointFromDegrees(fix.lon, fix.lat), "当前位置", {}});
    const auto& reached = guidance_.reached();
    for (std::size_t i = 1; i < route->stops.size(); ++i) {
        const RouteStop& s = route->stops[i];
        if (s.kind == RouteStop::Via && i < reached.size() && reached[i])
            continue;
        stops.push_back({s.kind, s.requested, s.label, {}});
    }
    const double course = fix.speedKmh >= kHeadingMinKmh ? fix.courseDeg : std::nan("");
    const RoutePreference preference = route->preference;
    rerouting_ = true;
    auto outcome = std::make_shared<PlanOutcome>();
    planner_.post(
        [outcome, stops = std::move(stops), preference, course](const PlanningNetwork& n,
                                                                Router& router) {
            *outcome = PlanStops(n.network, router, stops, preference, course, kSnapMetres);
        },
        [this, outcome, announce, fix, ticket = rerouteTicket_] {
            rerouted(ticket, fix, std::move(*outcome), announce);
        });
}

void NavigationEngine::rerouted(std::uint64_t ticket, const GuidanceFix& fix, PlanOutcome outcome,
                                bool announce)
{
    if (ticket != rerouteTicket_)
        return;
    rerouting_ = false;
    reroutePolicy_.attempted(fix, outcome.route != nullptr);
    std::vector<GuidanceFix> held;
    held.swap(heldFixes_);
    if (outcome.route) {
        if (mode_ == Mode::Planned)
            setPlanned(std::move(outcome.route));
        else
            setPosition(std::move(outcome.route));
        headingCheckDue_ = true;
        speak_(QString::fromUtf8("已为您重新规划路线"), 0);
    } else if (announce) {
        speak_(QString::fromUtf8("重新规划失败，请返回路线"), 0);
    }
    // The fixes that came meanwhile guide on, in order; one may leave the new route again.
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (rerouting_) {
            heldFixes_.insert(heldFixes_.end(), held.begin() + std::ptrdiff_t(i), held.end());
            break;
        }
        guide(held[i]);
    }
    changed();
}

void NavigationEngine::cancelReroute()
{
    ++rerouteTicket_;
    rerouting_ = false;
    heldFixes_.clear();
}

void NavigationEngine::rerouteIfDue(const GuidanceFix& fix)
{
    if (rerouting_ || !guidance_.active() || !guidance_.offRoute() || !autoReroute_ ||
        !reroutePolicy_.mayReroute(fix, guidance_.progressM()))
        return;
    const bool announce = offRouteUnannounced_;
    offRouteUnannounced_ = false;
    if (announce)
        speak_(QString::fromUtf8("您已偏离路线，正在重新规划"), 1);
    startReroute(fix, announce);
}

void NavigationEngine::checkHeading(std::vector<GuidanceEvent>& events, const GuidanceFix& fix)
{
    if (!headingCheckDue_ || !guidance_.started())
        return;
    headingCheckDue_ = false;
    if (!reroutePolicy_.turnRoundDue(*guidance_.route(), guidance_.progressM(), fix))
        return;
    // Turning round comes first: the manoeuvres ahead are spoken as the vehicle gets to them.
    events.erase(
        std::remove_if(events.begin(), events.end(),
                       [](const GuidanceEvent& e) { return e.kind == GuidanceEvent::Prompt; }),
        events.end());
    speak_(QString::fromUtf8("请调头"), 1);
}

void NavigationEngine::handle(const std::vector<GuidanceEvent>& events, bool simulated)
{
    for (const GuidanceEvent& e : events) {
        switch (e.kind) {
        case GuidanceEvent::Prompt:
            speak_(e.text, e.flag);
            break;
        case GuidanceEvent::OffRoute:
            if (simulated)
                break;
            if (autoReroute_ && guidedRoute())
                offRouteUnannounced_ = true;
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
    if (!ValidLonLat(longitude, latitude))
        return;
    GuidanceFix fix;
    fix.lon = longitude;
    fix.lat = latitude;
    fix.courseDeg = std::isfinite(course) ? course : std::nan("");
    fix.speedKmh = std::isfinite(speedKmh) && speedKmh > 0 ? speedKmh : 0;
    if (std::isfinite(elapsedS))
        fix.elapsedS = elapsedS;
    else if (fixClock_.isValid())
        fix.elapsedS = double(fixClock_.restart()) / 1000.0;
    else
        fixClock_.start();
    lastFix_ = fix;
    hasFix_ = true;
    if (SimulationOwnsVehicle())
        return;
    if (rerouting_) {
        heldFixes_.push_back(fix);
        changed();
        return;
    }
    guide(fix);
}

void NavigationEngine::guide(const GuidanceFix& fix)
{
    if (mode_ == Mode::Planned || mode_ == Mode::Position) {
        reroutePolicy_.countFix();
        std::vector<GuidanceEvent> events = guidance_.update(fix);
        checkHeading(events, fix);
        handle(events, false);
        rerouteIfDue(fix);
        changed();
    } else if (mode_ == Mode::Line) {
        handle(lineGuidance_.update(fix), false);
        changed();
    }
}

// ---- Road book --------------------------------------------------------------------------------

int NavigationEngine::GetRoadBookCount()
{
    const Route* route = planned_ ? planned_.get() : position_.get();
    roadBook_ = route ? BuildRoadBook(*route) : std::vector<RoadBookRow>();
    return static_cast<int>(roadBook_.size());
}

QString NavigationEngine::GetRoadBookItem(int row, int& turnCode, int& distance)
{
    if (roadBook_.empty())
        GetRoadBookCount();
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
    roadBook_.shrink_to_fit();
}

// ---- Route line -------------------------------------------------------------------------------

namespace {

std::pair<double, double> WaypointLonLat(const Waypoint& w)
{
    return {w.lon, w.lat};
}

} // namespace

bool NavigationEngine::AddRouteLinePoint(double longitude, double latitude, const QString& name,
                                         int mode)
{
    if (!line_.add(longitude, latitude, name, mode))
        return false;
    lineGuidance_.lineChanged(line_);
    changed();
    return true;
}

bool NavigationEngine::DeleteRouteLinePoint(int number)
{
    if (!line_.remove(number))
        return false;
    lineGuidance_.lineChanged(line_);
    if (mode_ == Mode::Line && !lineGuidance_.active())
        navigate(Mode::None);
    changed();
    return true;
}

bool NavigationEngine::RenameRouteLinePoint(int number, const QString& name)
{
    if (!line_.rename(number, name))
        return false;
    lineGuidance_.lineChanged(line_);
    changed();
    return true;
}

bool NavigationEngine::SwapRouteLinePoints(int first, int second)
{
    if (!line_.swap(first, second))
        return false;
    lineGuidance_.lineChanged(line_);
    changed();
    return true;
}

int NavigationEngine::FindRouteLinePoint(double longitude, double latitude,
                                         const Viewport& viewport) const
{
    return HitTest(viewport, longitude, latitude, line_.points(), WaypointLonLat, false);
}

int NavigationEngine::GetRouteLinePointCount() const
{
    return line_.count();
}

void NavigationEngine::ClearRouteLine()
{
    line_.clear();
    if (mode_ == Mode::Line)
        navigate(Mode::None);
    changed();
}

void NavigationEngine::ShowRouteLine(int show)
{
    lineShown_ = show != 0;
    changed();
}

bool NavigationEngine::PlanRouteLine()
{
    if (line_.count() < 2)
        return false;
    speak_(QString::fromUtf8("航线全长约") + DistanceWords(line_.lengthM()) +
               QString::fromUtf8("，共%1个航路点").arg(line_.count()),
           0);
    return true;
}

bool NavigationEngine::IsRouteLineNavigating() const
{
    return mode_ == Mode::Line;
}

void NavigationEngine::SetRouteLineNavigation(int on)
{
    if (on && line_.count() > 0 && mode_ != Mode::Line)
        navigate(Mode::Line);
    else if (!on && mode_ == Mode::Line)
        navigate(Mode::None);
}

// ---- Simulation -------------------------------------------------------------------------------

bool NavigationEngine::ControlSimulation(int action, int)
{
    switch (action) {
    case 0: {
        const Route* route = planned_ ? planned_.get() : position_.get();
        if (!simulation_.start(route))
            return false;
        // The first prompt comes with the first step, queued behind whatever announces the
        // drive.
        simulationGuidance_.start(route, offRouteM_);
        simulationClock_.start();
        simulationTimer_.start();
        const GeoPoint at = simulation_.position();
        if (moveVehicle_)
            moveVehicle_(UnitsToDegrees(at.lon), UnitsToDegrees(at.lat), simulation_.course(), 0);
        changed();
        return true;
    }
    case 1:
        // Play after a stop, or before any start, drives again from the beginning.
        if (simulation_.state() == Simulation::Finished || simulation_.state() == Simulation::None)
            return ControlSimulation(0, 0);
        if (!simulation_.playPause())
            return false;
        if (simulation_.state() == Simulation::Running) {
            simulationClock_.restart();
            simulationTimer_.start();
        } else {
            simulationTimer_.stop();
        }
        changed();
        return true;
    case 2:
        if (!simulation_.stop())
            return false;
        simulationTimer_.stop();
        simulationGuidance_.stop();
        changed();
        return true;
    case 3:
        stopSimulation();
        changed();
        return true;
    default:
        return false;
    }
}

void NavigationEngine::stopSimulation()
{
    simulationTimer_.stop();
    simulationGuidance_.stop();
    simulation_.end();
}

int NavigationEngine::GetSimulationState() const
{
    return simulation_.state();
}

void NavigationEngine::SetSimulationSpeed(double kmh)
{
    simulation_.setSpeed(kmh);
}

void NavigationEngine::AdvanceSimulation(double seconds)
{
    if (simulation_.state() != Simulation::Running)
        return;
    // The vehicle moves while the drive still runs, even on the step that ends it, so the view
    // follows it to the end.
    GuidanceFix fix;
    const GeoPoint at =
        simulation_.route()->pointAt(simulation_.progressAfter(seconds), &fix.courseDeg);
    fix.lon = UnitsToDegrees(at.lon);
    fix.lat = UnitsToDegrees(at.lat);
    fix.speedKmh = simulation_.speedKmh();
    fix.elapsedS = seconds;
    if (moveVehicle_)
        moveVehicle_(fix.lon, fix.lat, fix.courseDeg, fix.speedKmh);
    simulation_.advance(seconds);
    handle(simulationGuidance_.update(fix), true);
    if (simulation_.state() == Simulation::Finished) {
        simulationTimer_.stop();
        simulationGuidance_.stop();
    }
    changed();
}

bool NavigationEngine::Guiding() const
{
    return mode_ != Mode::None || SimulationOwnsVehicle();
}

bool NavigationEngine::SimulationOwnsVehicle() const
{
    return simulation_.state() == Simulation::Running || simulation_.state() == Simulation::Paused;
}

// ---- Drawing ----------------------------------------------------------------------------------

void NavigationEngine::Paint(QPainter& painter, const Viewport& viewport, bool night) const
{
    NavigationScene scene;
    const Guidance* active = nullptr;
    if (SimulationOwnsVehicle())
        active = &simulationGuidance_;
    else if (guidance_.active())
        active = &guidance_;
    auto layer = [&](const Route* route, bool fromPosition) {
        if (!route)
            return;
        NavigationScene::RouteLayer l;
        l.route = route;
        l.fromPosition = fromPosition;
        if (SimulationOwnsVehicle() && simulation_.route() == route) {
            l.guided = true;
            l.drivenM = simulation_.progressM();
        } else if (active == &guidance_ && guidance_.route() == route) {
            l.guided = true;
            l.drivenM = guidance_.started() ? guidance_.progressM() : 0;
        }
        scene.routes.push_back(l);
    };
    layer(planned_.get(), false);
    layer(position_.get(), true);

    auto flag = [&](const RoutePoint& p, NavigationScene::Flag::Kind kind, int number) {
        NavigationScene::Flag f;
        f.kind = kind;
        f.at = p.shown();
        f.road = p.road.valid() ? p.road.point : f.at;
        f.label = p.label;
        f.number = number;
        scene.flags.push_back(f);
    };
    if (start_)
        flag(*start_, NavigationScene::Flag::Start, 0);
    for (std::size_t i = 0; i < vias_.size(); ++i)
        flag(vias_[i], NavigationScene::Flag::Via, int(i) + 1);
    if (end_)
        flag(*end_, NavigationScene::Flag::End, 0);
    if (position_ && (!end_ || end_->requested != position_->stops.back().requested)) {
        // The place a one-key navigation leads to.
        const RouteStop& s = position_->stops.back();
        NavigationScene::Flag f;
        f.kind = NavigationScene::Flag::End;
        f.at = s.requested;
        f.road = position_->points[s.pointIndex];
        f.label = Q(s.label);
        scene.flags.push_back(f);
    }

    scene.lineVisible = lineShown_;
    const int target = lineGuidance_.target();
    for (int i = 1; i <= line_.count(); ++i) {
        const Waypoint& w = line_.at(i);
        scene.line.push_back({w.lon, w.lat, w.name, mode_ == Mode::Line && i == target});
    }
    scene.hasVehicle = hasFix_;
    scene.vehicleLon = lastFix_.lon;
    scene.vehicleLat = lastFix_.lat;

    if (active && active->started() && active->nextManeuver() >= 0) {
        const Route& r = *active->route();
        const Maneuver& m = r.maneuvers[std::size_t(active->nextManeuver())];
        scene.next = {true, m.turnCode, active->distanceToNextM(),
                      m.stop >= 0 ? QString() : Q(r.name(m.name))};
    } else if (mode_ == Mode::Line && target > 0) {
        const Waypoint& w = line_.at(std::min(target, line_.count()));
        scene.next = {true, kTurnStraight, lineGuidance_.distanceToTargetM(), w.name};
    }
    scene.guidance = guidancePanel(QDateTime::currentDateTime());
    PaintNavigation(painter, viewport, scene, night);
}

GeoBox NavigationEngine::plannedRouteBounds() const
{
    GeoBox box;
    if (planned_)
        for (const GeoPoint& p : planned_->points)
            box.extend(p);
    return box;
}

GeoBox NavigationEngine::routeLineBounds() const
{
    GeoBox box;
    for (int i = 1; i <= line_.count(); ++i)
        box.extend(GeoPointFromDegrees(line_.at(i).lon, line_.at(i).lat));
    return box;
}

GuidancePanel NavigationEngine::guidancePanel(const QDateTime& now) const
{
    if (SimulationOwnsVehicle())
        return MakeGuidancePanel(
            *simulation_.route(), simulation_.progressM(),
            simulation_.state() == Simulation::Running ? simulation_.speedKmh() : 0, now);
    if (guidance_.active() && guidance_.started())
        return MakeGuidancePanel(*guidance_.route(), guidance_.progressM(), lastFix_.speedKmh, now);
    return {};
}

} // namespace kelda
