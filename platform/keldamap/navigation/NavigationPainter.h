#pragma once

// Draws the navigation overlays over the map: the routes, the route points' flags with their
// labels, the route line with its numbered waypoints, and while guiding a panel with the next
// manoeuvre. What to draw is gathered into a scene by the navigation engine.

#include "keldamap/core/Viewport.h"
#include "keldamap/navigation/GuidancePanel.h"
#include "keldamap/navigation/Route.h"

#include <QPainter>
#include <QString>
#include <utility>
#include <vector>

namespace kelda {

struct NavigationScene
{
    struct RouteLayer
    {
        const Route* route = nullptr;
        bool fromPosition = false; // a route from the vehicle's position
        bool guided = false;       // the route being driven: drawn on top, its driven part greyed
        double drivenM = -1;       // how far along it the vehicle is, < 0 when not driven
    };
    struct Flag
    {
        enum Kind
        {
            Start,
            Via,
            End,
        };
        Kind kind = Start;
        GeoPoint at;   // where the flag stands
        GeoPoint road; // where its route meets the road
        QString label;
        int number = 0; // via points: 1-based
    };
    struct LinePoint
    {
        double lon = 0;
        double lat = 0;
        QString name;
        bool target = false;
    };
    struct NextManeuver
    {
        bool shown = false;
        int turnCode = 0;
        double distanceM = 0;
        QString road;
    };

    std::vector<RouteLayer> routes;
    std::vector<Flag> flags;
    std::vector<LinePoint> line; // in order; numbered from 1
    bool lineVisible = true;
    bool hasVehicle = false;
    double vehicleLon = 0;
    double vehicleLat = 0;
    NextManeuver next;
    GuidancePanel guidance; // drawn below the next manoeuvre
};

void PaintNavigation(QPainter& painter, const Viewport& viewport, const NavigationScene& scene,
                     bool night);

// Hit radius of flags and waypoints, in pixels.
constexpr double kHitRadiusPixels = 14;

// The screen point of a map point; false when it lies beyond the drawn ground.
bool ScreenPointOf(const Viewport& viewport, double lon, double lat, QPointF& out);

// The 1-based number of the nearest of `points` (degrees) drawn within the hit radius of the
// map point (lon, lat), the nearest if several, -1 when none is. With `flags`, a point is
// grabbed by its flag's pennant too.
int HitPoint(const Viewport& viewport, double lon, double lat,
             const std::vector<std::pair<double, double>>& points, bool flags);

} // namespace kelda
