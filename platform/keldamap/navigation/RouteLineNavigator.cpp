/*
 * Keeps a route line together with the guidance along it and puts both into the scene to be drawn.
 * Adding, removing, renaming and swapping change the line first and then pass through edited(),
 * which tells the guidance.
 */
#include "keldamap/navigation/RouteLineNavigator.h"

#include "keldamap/navigation/PromptText.h"

#include <algorithm>

namespace kelda {

bool RouteLineNavigator::edited(bool done)
{
    // The guidance steers by its own copy of the waypoints, so it has to be given the line again;
    // a refused edit changed nothing and is not passed on.
    if (done)
        guidance_.lineChanged(line_);
    return done;
}

bool RouteLineNavigator::add(double lon, double lat, const QString& name, int mode)
{
    return edited(line_.add(lon, lat, name, mode));
}

bool RouteLineNavigator::remove(int number)
{
    return edited(line_.remove(number));
}

bool RouteLineNavigator::rename(int number, const QString& name)
{
    return edited(line_.rename(number, name));
}

bool RouteLineNavigator::swap(int first, int second)
{
    return edited(line_.swap(first, second));
}

int RouteLineNavigator::find(double lon, double lat, const Viewport& viewport) const
{
    std::vector<std::pair<double, double>> points;
    points.reserve(line_.points().size());
    for (const Waypoint& w : line_.points())
        points.emplace_back(w.lon, w.lat);
    return HitPoint(viewport, lon, lat, points, false);
}

GeoBox RouteLineNavigator::bounds() const
{
    GeoBox box;
    for (const Waypoint& w : line_.points())
        box.extend(GeoPointFromDegrees(w.lon, w.lat));
    return box;
}

QString RouteLineNavigator::summary() const
{
    return QString::fromUtf8("航线全长约") + DistanceWords(line_.lengthM()) +
           QString::fromUtf8("，共%1个航路点").arg(line_.count());
}

void RouteLineNavigator::addTo(NavigationScene& scene, bool navigating) const
{
    scene.lineVisible = shown_;
    // This is 0 until the first fix, which matches no waypoint number, so none is marked.
    const int target = guidance_.target();
    for (int i = 1; i <= line_.count(); ++i) {
        const Waypoint& w = line_.at(i);
        scene.line.push_back({w.lon, w.lat, w.name, navigating && i == target});
    }
    // A next manoeuvre already in the scene wins, so whatever else sets one has to run before
    // this.
    if (navigating && target > 0 && !scene.next.shown) {
        // The target can be one past the end when the first fix found every waypoint reached: with
        // 3 waypoints it is 4, and the third is shown.
        const Waypoint& w = line_.at(std::min(target, line_.count()));
        scene.next = {true, kTurnStraight, guidance_.distanceToTargetM(), w.name};
    }
}

} // namespace kelda
