/*
 * Converts points between the Mercator plane, ground pixels and screen pixels, and moves the view
 * by pan and zoom. The setters for size, rotation and offset refresh the cached sines, view point
 * and eye distance through update(), while centre, scale and perspective are read afresh by each
 * conversion. A screen point reaches the world through screenToGround and then groundToWorld, and
 * the clip boxes are built from the same steps. The tilt is 0 until update() first runs, so one of
 * those setters has to come before any use of the perspective.
 */
#include "keldamap/core/Viewport.h"

#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>

namespace kelda {
void Viewport::setSize(int width, int height)
{
    // At least one pixel each way, which also keeps eye_, a divisor in the perspective formulas,
    // above 0.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    update();
}

void Viewport::setMetresPerPixel(double mpp)
{
    // A NaN would pass through clamp unchanged, so the last good scale stays. No update() is
    // needed because no derived value depends on mpp_.
    if (std::isfinite(mpp))
        mpp_ = std::clamp(mpp, kMinMetresPerPixel, kMaxMetresPerPixel);
}

double Viewport::groundMetresPerPixel() const
{
    return mpp_ * GroundScaleAt(LatitudeOfWorld(centre_));
}

void Viewport::setRotation(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // fmod keeps the sign of its argument: 725 gives 5, but -30 stays -30 and needs the turn added
    // below to become 330.
    rotationDeg_ = std::fmod(degrees, 360.0);
    if (rotationDeg_ < 0)
        rotationDeg_ += 360.0;
    update();
}

void Viewport::setOffset(int dx, int dy)
{
    offsetX_ = dx;
    offsetY_ = dy;
    update();
}

void Viewport::update()
{
    cos_ = std::cos(rotationDeg_ * kRadiansPerDegree);
    sin_ = std::sin(rotationDeg_ * kRadiansPerDegree);
    // Keep the view point inside the widget whatever offset is asked for.
    vpX_ = std::clamp(width_ / 2.0 + offsetX_, 0.0, double(width_));
    vpY_ = std::clamp(height_ / 2.0 + offsetY_, 0.0, double(height_));
    eye_ = kEyeDistance * height_;
    tiltSin_ = std::sin(kTiltDegrees * kRadiansPerDegree);
    tiltCos_ = std::cos(kTiltDegrees * kRadiansPerDegree);
}

ScreenPoint Viewport::viewPoint() const
{
    return {vpX_, vpY_};
}

WorldPoint Viewport::groundToWorld(const GroundPoint& g) const
{
    // Inverse rotation of worldToGround.
    const double dx = g.u * cos_ + g.v * sin_;
    const double dy = -g.u * sin_ + g.v * cos_;
    return {centre_.x + dx * mpp_, centre_.y + dy * mpp_};
}

bool Viewport::screenToGround(const ScreenPoint& s, GroundPoint& g) const
{
    const double sx = s.x - vpX_;
    double up = vpY_ - s.y;
    if (!perspective_) {
        g = {sx, up};
        return true;
    }
    // Solve up = eye * v * cos / (eye + v * sin) for v, then undo the horizontal scaling.
    const double farUp = vpY_ - farEdgeY();
    bool below = true;
    // Limiting `up` comes before the division: at the horizon the divisor below is 0, and above it
    // v would turn negative, behind the eye.
    if (up > farUp) {
        up = farUp;
        below = false;
    }
    // With eye_ 480 and up 100 this is 48000 / (202.9 - 90.6), about 428 ground pixels ahead.
    const double v = up * eye_ / (eye_ * tiltCos_ - up * tiltSin_);
    g = {sx * (eye_ + v * tiltSin_) / eye_, v};
    return below;
}

WorldPoint Viewport::screenToWorld(const ScreenPoint& s) const
{
    GroundPoint g;
    // The result is dropped on purpose: a point above the far edge yields the farthest drawn
    // ground in its column.
    screenToGround(s, g);
    return groundToWorld(g);
}

double Viewport::horizonY() const
{
    // The limit of groundToScreen as v grows without bound. For a height of 480 it lies about 224
    // pixels above the view point, against 189 for the far edge.
    return vpY_ - eye_ * tiltCos_ / tiltSin_;
}

double Viewport::farEdgeY() const
{
    const double v = kFarDistance * height_;
    return groundToScreen({0, v}).y;
}

GroundRect Viewport::groundClip() const
{
    const double margin = 64;
    if (!perspective_)
        return {-vpX_ - margin, width_ - vpX_ + margin, -(height_ - vpY_) - margin, vpY_ + margin};
    // The nearest row is the widget's bottom edge; the far edge is kFarDistance heights ahead.
    GroundPoint nearLeft, nearRight;
    screenToGround({-margin, height_ + margin}, nearLeft);
    screenToGround({width_ + margin, height_ + margin}, nearRight);
    const double farV = kFarDistance * height_;
    // Rows widen with distance, so the far row sets the width for the whole rectangle. The wider
    // side of the view point is used for both sides.
    const double farHalfWidth =
        (std::max(vpX_, width_ - vpX_) + margin) * (eye_ + farV * tiltSin_) / eye_;
    return {-farHalfWidth, farHalfWidth, std::min(nearLeft.v, nearRight.v), farV};
}

WorldBox Viewport::worldBoxOf(const GroundRect& r) const
{
    const GroundPoint corners[4] = {
        {r.minU, r.minV}, {r.maxU, r.minV}, {r.maxU, r.maxV}, {r.minU, r.maxV}};
    // Starts inside out so that the first corner sets all four sides. In a turned view the box is
    // larger than the rectangle: a square of 100 m turned by 45 degrees needs about 141 m.
    WorldBox box{1e300, 1e300, -1e300, -1e300};
    for (const GroundPoint& c : corners) {
        const WorldPoint w = groundToWorld(c);
        box.minX = std::min(box.minX, w.x);
        box.minY = std::min(box.minY, w.y);
        box.maxX = std::max(box.maxX, w.x);
        box.maxY = std::max(box.maxY, w.y);
    }
    return box;
}

GeoBox Viewport::geoClip() const
{
    const WorldBox wb = worldBoxOf(groundClip());
    const GeoPoint sw = GeoPointFromDegrees(LongitudeOfWorld({wb.minX, wb.minY}),
                                            LatitudeOfWorld({wb.minX, wb.minY}));
    const GeoPoint ne = GeoPointFromDegrees(LongitudeOfWorld({wb.maxX, wb.maxY}),
                                            LatitudeOfWorld({wb.maxX, wb.maxY}));
    return {sw.lon, sw.lat, ne.lon, ne.lat};
}

void Viewport::panBy(double dx, double dy)
{
    // Screen y runs down and v runs up, hence the minus sign.
    centre_ = groundToWorld({dx, -dy});
}

void Viewport::zoomAt(double factor, const ScreenPoint& at)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    GroundPoint g;
    screenToGround(at, g);
    const WorldPoint fixed = groundToWorld(g);
    // The scale may be clamped here, so the shift below is measured with the resulting mpp_ and
    // not with `factor`; at a limit the centre stays put.
    setMetresPerPixel(mpp_ / factor);
    // Put `fixed` back under the same ground point at the new scale.
    const WorldPoint moved = groundToWorld(g);
    // From 10 to 5 metres per pixel with g at (100, 0) and no rotation, `fixed` lies 1000 m east
    // of the centre and `moved` 500 m, so the centre goes 500 m east.
    centre_.x += fixed.x - moved.x;
    centre_.y += fixed.y - moved.y;
}

bool ClipGroundSegment(const GroundPoint& a, const GroundPoint& b, const GroundRect& r, double& t0,
                       double& t1)
{
    return ClipSegment(a.u, a.v, b.u, b.v, r.minU, r.minV, r.maxU, r.maxV, t0, t1);
}

} // namespace kelda
