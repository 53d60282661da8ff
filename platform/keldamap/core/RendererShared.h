#pragma once

// Small pieces the renderer's drawing passes share.

#include "keldamap/core/Viewport.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetModel.h"

namespace kelda::renderer {

using FC = FeatureClass;

inline GroundPoint ToGround(const Viewport& vp, GeoPoint p)
{
    return vp.worldToGround(WorldFromUnits(p));
}

inline GroundPoint Lerp(const GroundPoint& a, const GroundPoint& b, double t)
{
    return {a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

} // namespace kelda::renderer
