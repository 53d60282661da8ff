/*
 * Takes positions from map units through world coordinates to a viewport's ground plane, and
 * interpolates there.
 */
#pragma once

// Small pieces the renderer's drawing passes share.

#include "keldamap/Viewport.h"
#include "keldamap/sheet/SheetModel.h"

namespace kelda::renderer {

using FC = FeatureClass;

constexpr double kPi = 3.14159265358979323846;

inline GroundPoint ToGround(const Viewport& vp, GeoPoint p)
{
    return vp.worldToGround(WorldFromUnits(p));
}

// t is not clamped, so values outside 0..1 extrapolate.
inline GroundPoint Lerp(const GroundPoint& a, const GroundPoint& b, double t)
{
    return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

} // namespace kelda::renderer
