#pragma once

// Where the map lies on the screen: a centre in the Mercator plane shown at the view point, a
// scale, a rotation (heading-up turns the map so the course points up) and, for the bird's-eye
// view, a true perspective of the ground plane seen from behind and above the view point.
//
// Ground coordinates (u, v) are pixels at map scale measured from the view point, u to the right
// and v ahead (up the screen in the flat views). Geometry is clipped in ground coordinates before
// it is projected, which keeps the perspective free of points behind the eye.

#include "keldamap/core/Mercator.h"

namespace kelda {

struct ScreenPoint
{
    double x = 0;
    double y = 0;
};

struct GroundPoint
{
    double u = 0;
    double v = 0;
};

struct GroundRect
{
    double minU = 0, maxU = 0, minV = 0, maxV = 0;
};

// Liang-Barsky: the part [t0, t1] of the segment a->b inside r; false when none.
bool ClipGroundSegment(const GroundPoint& a, const GroundPoint& b, const GroundRect& r, double& t0,
                       double& t1);

struct WorldBox
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class Viewport
{
public:
    static constexpr double kMinMetresPerPixel = 0.05;
    static constexpr double kMaxMetresPerPixel = 40000.0;
    // Bird's-eye camera: tilt from the vertical and eye distance in screen heights.
    static constexpr double kTiltDegrees = 65.0;
    static constexpr double kEyeDistance = 1.0;
    // The drawn ground ends this many screen heights ahead; haze covers the rest to the horizon.
    static constexpr double kFarDistance = 6.0;

    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    void setCenter(const WorldPoint& centre) { centre_ = centre; }
    const WorldPoint& center() const { return centre_; }
    // World (Mercator) metres per pixel at the view point; clamped to the limits above.
    void setMetresPerPixel(double mpp);
    double metresPerPixel() const { return mpp_; }
    // Metres on the ground per pixel at the view point.
    double groundMetresPerPixel() const;
    // The map's turn in degrees: the compass direction that points up the screen.
    void setRotation(double degrees);
    double rotation() const { return rotationDeg_; }
    // The view point's offset from the middle of the widget, in pixels.
    void setOffset(int dx, int dy);
    void setPerspective(bool on) { perspective_ = on; }
    bool perspective() const { return perspective_; }

    ScreenPoint viewPoint() const;

    GroundPoint worldToGround(const WorldPoint& w) const
    {
        const double dx = (w.x - centre_.x) / mpp_;
        const double dy = (w.y - centre_.y) / mpp_;
        return {dx * cos_ - dy * sin_, dx * sin_ + dy * cos_};
    }
    WorldPoint groundToWorld(const GroundPoint& g) const;
    ScreenPoint groundToScreen(const GroundPoint& g) const
    {
        if (!perspective_)
            return {vpX_ + g.u, vpY_ - g.v};
        const double depth = eye_ + g.v * tiltSin_;
        return {vpX_ + eye_ * g.u / depth, vpY_ - eye_ * g.v * tiltCos_ / depth};
    }
    ScreenPoint worldToScreen(const WorldPoint& w) const
    {
        return groundToScreen(worldToGround(w));
    }
    // False for a point at or above the horizon; the ground point is then the farthest drawn
    // point in that direction.
    bool screenToGround(const ScreenPoint& s, GroundPoint& g) const;
    WorldPoint screenToWorld(const ScreenPoint& s) const;

    // Apparent size of one ground pixel at distance v (1 in the flat views).
    double depthScale(double v) const { return perspective_ ? eye_ / (eye_ + v * tiltSin_) : 1.0; }
    // Screen y of the horizon; only meaningful in perspective.
    double horizonY() const;
    // Screen y where the drawn ground ends (the horizon's haze starts there).
    double farEdgeY() const;

    // The ground area drawn, generously covering the widget.
    GroundRect groundClip() const;
    WorldBox worldBoxOf(const GroundRect& r) const;
    // The sheet coordinates of the ground clip's world box.
    GeoBox geoClip() const;

    // Moves the view point by (dx, dy) screen pixels (the map content moves the other way).
    void panBy(double dx, double dy);
    // Divides the scale by `factor` (above 1 zooms in) keeping the world point under `at` fixed.
    void zoomAt(double factor, const ScreenPoint& at);

private:
    void update();

    int width_ = 1;
    int height_ = 1;
    WorldPoint centre_;
    double mpp_ = 10.0;
    double rotationDeg_ = 0;
    int offsetX_ = 0;
    int offsetY_ = 0;
    bool perspective_ = false;

    // Derived.
    double cos_ = 1, sin_ = 0;
    double vpX_ = 0, vpY_ = 0;
    double eye_ = 1, tiltSin_ = 0, tiltCos_ = 1;
};

} // namespace kelda
