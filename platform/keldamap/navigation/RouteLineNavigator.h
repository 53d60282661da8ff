#pragma once

// The route line as the engine keeps it: its waypoints as they are edited, whether it is shown,
// and the guidance along it, which follows every edit.

#include "keldamap/navigation/NavigationPainter.h"
#include "keldamap/navigation/RouteLine.h"
#include "keldamap/navigation/RouteLineGuidance.h"

#include <QString>
#include <vector>

namespace kelda {

class Viewport;

class RouteLineNavigator
{
public:
    // As RouteLine; each edit is followed by the guidance.
    bool add(double lon, double lat, const QString& name, int mode);
    bool remove(int number);
    bool rename(int number, const QString& name);
    bool swap(int first, int second);
    void clear() { line_.clear(); }
    int count() const { return line_.count(); }
    // The waypoint within the hit radius of the screen point; 1-based, -1 when none is.
    int find(double lon, double lat, const Viewport& viewport) const;
    void setShown(bool shown) { shown_ = shown; }
    // What the waypoints cover; empty without them.
    GeoBox bounds() const;
    // "航线全长约…，共…个航路点".
    QString summary() const;

    void start(double offTrackMetres) { guidance_.start(line_, offTrackMetres); }
    void stop() { guidance_.stop(); }
    bool active() const { return guidance_.active(); }
    void setOffTrackDistance(double metres) { guidance_.setOffTrackDistance(metres); }
    std::vector<GuidanceEvent> update(const GuidanceFix& fix) { return guidance_.update(fix); }

    // The waypoints into the scene; while `navigating`, the one steered for is marked and, when
    // the scene shows no other next manoeuvre, shown as the next one.
    void addTo(NavigationScene& scene, bool navigating) const;

private:
    bool edited(bool done);

    RouteLine line_;
    bool shown_ = true;
    RouteLineGuidance guidance_;
};

} // namespace kelda
