#pragma once

// Colours and line widths of the map, in a day and a night palette. Widths depend on the zoom
// level z = log2(156543 / metres per pixel), the scale of web maps: 0 shows the world in 256
// pixels, 18 is a house.

#include "sheet/SheetModel.h"

#include <QColor>
#include <vector>

namespace kelda {

double ZoomOfMetresPerPixel(double mpp);

struct LineLook
{
    float width = 0; // pixels; 0 = not drawn at this zoom
    QColor colour;
    float casingWidth = 0; // total width of the casing, 0 = none
    QColor casing;
    std::vector<float> dashes; // on, off, ... in pixels
    // Railways: a second pass of dashes over the line.
    float overlayWidth = 0;
    QColor overlay;
    std::vector<float> overlayDashes;
};

class MapStyle
{
public:
    static MapStyle Day();
    static MapStyle Night();

    bool night = false;
    QColor background; // outside the land
    QColor land;
    QColor skyTop, skyHorizon; // bird's-eye sky
    QColor text, textHalo, roadText, waterText, districtText, poiText;
    QColor measure, measureText;

    // Fill of an area, invalid when the class is not filled.
    QColor areaFill(FeatureClass cls) const;
    QColor areaOutline(FeatureClass cls) const;
    LineLook line(FeatureClass cls, double zoom) const;
    QColor placeColour(int major) const;

private:
    QColor areas_[16];
    QColor outlines_[16];
    QColor roadFill_[8], roadCasing_[8];
    QColor river_, rail_, railDash_, subway_, ferry_, country_, province_, district_;
    QColor places_[12];
};

} // namespace kelda
