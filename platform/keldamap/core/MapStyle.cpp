/*
 * Builds the day and night palettes and works out how a line class looks at a given zoom. Day()
 * fills a palette from scratch, and Night() takes a copy of it and replaces the colours.
 * ZoomOfMetresPerPixel gives the zoom scale that line() expects; line() then interpolates a width
 * between zoom stops and picks colours, casing and dashes to go with it. The look is computed anew
 * at each call and depends only on the class, the zoom and the stored palette.
 */
#include "keldamap/core/MapStyle.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace kelda {
namespace {

using FC = FeatureClass;
using Stops = std::initializer_list<std::pair<double, float>>;

// Piecewise linear in zoom; 0 below the first stop, the last value above the last stop.
float Interpolate(Stops stops, double z)
{
    // Needs at least one stop, in rising order of zoom. With stops {8, 1.8} and {10, 2.8}, zoom 9
    // gives f = 0.5 and a width of 2.3. The jump to 0 below the first stop is what hides a class
    // at small scales.
    const auto* first = stops.begin();
    if (z < first->first)
        return 0;
    for (const auto* it = first; it + 1 != stops.end(); ++it) {
        const auto* next = it + 1;
        if (z <= next->first) {
            const double f = (z - it->first) / (next->first - it->first);
            return float(it->second + (next->second - it->second) * f);
        }
    }
    return (stops.end() - 1)->second;
}

int RoadIndex(FC cls)
{
    // Counts from the motorway, and the clamp keeps the index inside the eight-entry road tables
    // for any class.
    return std::clamp(int(cls) - int(FC::Motorway), 0, 7);
}

QColor Rgb(unsigned v)
{
    // fromRgb ignores the alpha bits and makes the colour opaque, so six hex digits are enough.
    return QColor::fromRgb(v);
}

} // namespace

double ZoomOfMetresPerPixel(double mpp)
{
    // Halving the metres per pixel raises the zoom by 1; at about 152.87 the ratio is 1024 and the
    // zoom 10. The floor keeps zero and negative input out of the division and caps the result at
    // about 37.
    return std::log2(156543.03392 / std::max(mpp, 1e-6));
}

MapStyle MapStyle::Day()
{
    MapStyle s;
    s.night = false;
    // Beyond every sheet's land lies the sea; neighbouring countries are land of their own
    // (ForeignLand) in a neutral colour.
    s.background = Rgb(0xAAD3DF);
    s.land = Rgb(0xF2EFE9);
    s.skyTop = Rgb(0x9CC3E6);
    s.skyHorizon = Rgb(0xE8F1F8);
    s.text = Rgb(0x2B2B2B);
    s.textHalo = Rgb(0xFFFFFF);
    s.roadText = Rgb(0x3C3C3C);
    s.waterText = Rgb(0x2F5F8F);
    s.districtText = Rgb(0x7A5C7A);
    s.poiText = Rgb(0x4A4A4A);
    s.measure = Rgb(0xD0342C);
    s.measureText = Rgb(0x8A1C16);

    // Land and water copy colours set above, so those must be assigned first. Classes without an
    // entry here keep an invalid QColor, which areaFill passes on as "not filled".
    s.areas_[int(FC::Land)] = s.land;
    s.areas_[int(FC::ForeignLand)] = Rgb(0xDFDCD5);
    s.areas_[int(FC::Water)] = s.background;
    s.areas_[int(FC::Park)] = Rgb(0xC8E6B0);
    s.areas_[int(FC::Forest)] = Rgb(0xADD19E);
    s.areas_[int(FC::Urban)] = Rgb(0xE9E4DA);
    s.areas_[int(FC::Industrial)] = Rgb(0xEBDBE8);
    s.areas_[int(FC::Campus)] = Rgb(0xF3EBCF);
    s.areas_[int(FC::Airport)] = Rgb(0xE3DEEB);
    s.areas_[int(FC::Building)] = Rgb(0xD9D0C9);
    s.outlines_[int(FC::Building)] = Rgb(0xC4B6AB);
    s.outlines_[int(FC::Water)] = Rgb(0x8FBBD0);

    // Both tables are read through RoadIndex, so their order must follow the enum from Motorway
    // on; line() also takes entries 0 and 1 directly for motorways and trunk roads.
    const unsigned fills[8] = {0xF39C4E, 0xF9C46B, 0xFCE08A, 0xFFF6C4,
                               0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xB7D7F0};
    const unsigned casings[8] = {0xC0722A, 0xC29538, 0xC2A860, 0xB9AE8C,
                                 0xBDB5A8, 0xC8C0B4, 0xCDC7BC, 0x7FA6CC};
    for (int i = 0; i < 8; ++i) {
        s.roadFill_[i] = Rgb(fills[i]);
        s.roadCasing_[i] = Rgb(casings[i]);
    }
    s.river_ = Rgb(0x8DBFE0);
    s.rail_ = Rgb(0x8E8E8E);
    s.railDash_ = Rgb(0xFFFFFF);
    s.subway_ = Rgb(0x5B7FC7);
    s.ferry_ = Rgb(0x5D8FC6);
    s.country_ = Rgb(0xA05BA6);
    s.province_ = Rgb(0xAD7DAF);
    s.district_ = Rgb(0xC2A9C3);

    const unsigned places[12] = {0x8E5B9F, 0x3C8DBC, 0x2EA36B, 0x3D6FC2, 0x8C6D46, 0xE07B39,
                                 0x7467C4, 0xC9A227, 0xD64545, 0x5E9E9E, 0x7C8C5A, 0x888888};
    for (int i = 0; i < 12; ++i)
        s.places_[i] = Rgb(places[i]);
    return s;
}

MapStyle MapStyle::Night()
{
    // Starting from Day() means that a colour added there but not replaced here shows its day
    // value at night.
    MapStyle s = Day();
    s.night = true;
    s.background = Rgb(0x123456);
    s.land = Rgb(0x1E242C);
    s.skyTop = Rgb(0x060B14);
    s.skyHorizon = Rgb(0x22324A);
    s.text = Rgb(0xE2E8EE);
    s.textHalo = Rgb(0x0C1117);
    s.roadText = Rgb(0xCBD3DB);
    s.waterText = Rgb(0x7FA8D0);
    s.districtText = Rgb(0xB99BC0);
    s.poiText = Rgb(0xB8C0C8);
    s.measure = Rgb(0xFF6B5E);
    s.measureText = Rgb(0xFFB3AA);

    // The copy from Day() holds the day colours for land and water, and they do not follow the new
    // s.land and s.background by themselves.
    s.areas_[int(FC::Land)] = s.land;
    s.areas_[int(FC::ForeignLand)] = Rgb(0x2A2E33);
    s.areas_[int(FC::Water)] = s.background;
    s.areas_[int(FC::Park)] = Rgb(0x1D3A2A);
    s.areas_[int(FC::Forest)] = Rgb(0x1A3324);
    s.areas_[int(FC::Urban)] = Rgb(0x252C36);
    s.areas_[int(FC::Industrial)] = Rgb(0x2C2733);
    s.areas_[int(FC::Campus)] = Rgb(0x2D2B24);
    s.areas_[int(FC::Airport)] = Rgb(0x282B38);
    s.areas_[int(FC::Building)] = Rgb(0x323A46);
    s.outlines_[int(FC::Building)] = Rgb(0x3E4756);
    s.outlines_[int(FC::Water)] = Rgb(0x1B4670);

    const unsigned fills[8] = {0xD98A3D, 0xB8923F, 0x8F8358, 0x5E6672,
                               0x4E5663, 0x454C58, 0x3C424D, 0x2F5D8A};
    const unsigned casings[8] = {0x6E3F14, 0x5E4A1E, 0x4A4330, 0x2E333B,
                                 0x2A2F37, 0x262B32, 0x23272E, 0x1A3350};
    for (int i = 0; i < 8; ++i) {
        s.roadFill_[i] = Rgb(fills[i]);
        s.roadCasing_[i] = Rgb(casings[i]);
    }
    s.river_ = Rgb(0x1E4D7A);
    s.rail_ = Rgb(0x5A5F66);
    s.railDash_ = Rgb(0x2A2E33);
    s.subway_ = Rgb(0x4466A8);
    s.ferry_ = Rgb(0x3C6EA3);
    s.country_ = Rgb(0xB27ABA);
    s.province_ = Rgb(0x8D6C94);
    s.district_ = Rgb(0x5E5266);
    // The place colours are derived, not listed: each day colour made 15 percent brighter, so a
    // change in Day() carries over.
    for (QColor& c : s.places_)
        c = c.lighter(115);
    return s;
}

QColor MapStyle::areaFill(FeatureClass cls) const
{
    // The table has 16 entries; a class with a higher value gets an invalid colour instead of a
    // read past the end.
    const int i = int(cls);
    return i < 16 ? areas_[i] : QColor();
}

QColor MapStyle::areaOutline(FeatureClass cls) const
{
    // Only buildings and water are given an outline; other classes get an invalid colour.
    const int i = int(cls);
    return i < 16 ? outlines_[i] : QColor();
}

QColor MapStyle::placeColour(int major) const
{
    // Out-of-range values take the nearest end: -1 gives entry 0, and 15 gives entry 11.
    return places_[std::clamp(major, 0, 11)];
}

LineLook MapStyle::line(FeatureClass cls, double z) const
{
    LineLook look;
    auto road = [&](Stops stops) {
        look.width = Interpolate(stops, z);
        look.colour = roadFill_[RoadIndex(cls)];
        // Casings from the scale at which a road is wide enough to show two edges.
        if (look.width >= 2.2f) {
            // The casing width covers both edges, so at least 0.8 pixels show on each side. A
            // width of 5 gives 6.6; from about 7.3 the 22 percent takes over, and a width of 13
            // gives 15.86.
            look.casingWidth = look.width + std::max(1.6f, look.width * 0.22f);
            look.casing = roadCasing_[RoadIndex(cls)];
        } else {
            // A road too thin for a casing is drawn in the casing's colour, as the white fills of
            // minor roads would hardly show on the pale day land.
            look.colour = roadCasing_[RoadIndex(cls)];
        }
    };
    switch (cls) {
    case FC::Motorway:
        road({{4.5, 0.8f}, {8, 1.8f}, {10, 2.8f}, {13, 6.5f}, {16, 13}, {18, 22}});
        // This must come after road(), which sets the colour too. The width reaches 2.2 at about
        // zoom 8.8, so from there to 10 the darker fill lies on a casing.
        if (z < 10) // a plain orange line reads better than a dark hairline
            look.colour = roadFill_[0].darker(110);
        break;
    case FC::Trunk:
        road({{6, 0.8f}, {8, 1.5f}, {10, 2.5f}, {13, 6}, {16, 12}, {18, 20}});
        if (z < 10)
            look.colour = roadFill_[1].darker(115);
        break;
    case FC::Primary:
        road({{8, 0.8f}, {10, 1.8f}, {13, 5}, {16, 11}, {18, 18}});
        break;
    case FC::Secondary:
        road({{9, 0.7f}, {11, 1.6f}, {13, 4.2f}, {16, 10}, {18, 16}});
        break;
    case FC::Tertiary:
        road({{11, 0.7f}, {13, 3}, {16, 8.5f}, {18, 14}});
        break;
    case FC::Residential:
        road({{12, 0.6f}, {14, 2.2f}, {16, 6.5f}, {18, 12}});
        break;
    case FC::Service:
        road({{14, 0.8f}, {16, 3.2f}, {18, 7}});
        break;
    case FC::Ferry:
        look.width = Interpolate({{9, 1}, {14, 1.6f}, {18, 2.4f}}, z);
        look.colour = ferry_;
        look.dashes = {7, 5};
        break;
    case FC::Railway:
        look.width = Interpolate({{8, 1}, {12, 1.6f}, {15, 3}, {18, 4.5f}}, z);
        look.colour = rail_;
        // Below 2.5 pixels, up to about zoom 13.9, the railway stays a plain line. At zoom 15 the
        // width is 3, which gives an overlay 1.65 wide with dashes of 9 on and 9 off; they grow
        // with the line.
        if (look.width >= 2.5f) {
            look.overlayWidth = look.width * 0.55f;
            look.overlay = railDash_;
            look.overlayDashes = {look.width * 3, look.width * 3};
        }
        break;
    case FC::Subway:
        look.width = Interpolate({{12, 1}, {16, 2.5f}, {18, 3.5f}}, z);
        look.colour = subway_;
        look.dashes = {6, 3};
        break;
    case FC::River:
        look.width = Interpolate({{5, 0.7f}, {9, 1.4f}, {13, 4}, {16, 10}, {18, 18}}, z);
        look.colour = river_;
        break;
    case FC::Stream:
        look.width = Interpolate({{12, 0.6f}, {15, 1.5f}, {18, 3}}, z);
        look.colour = river_;
        break;
    case FC::CountryBorder:
        look.width = Interpolate({{0, 1.2f}, {6, 2.2f}, {10, 3.2f}, {16, 4}}, z);
        look.colour = country_;
        look.dashes = {10, 3, 2, 3};
        break;
    case FC::ProvinceBorder:
        look.width = Interpolate({{3, 0.8f}, {7, 1.4f}, {11, 2.2f}, {16, 3}}, z);
        look.colour = province_;
        look.dashes = {8, 3, 2, 3};
        break;
    case FC::DistrictBorder:
        look.width = Interpolate({{8, 0.6f}, {11, 1}, {16, 1.8f}}, z);
        look.colour = district_;
        look.dashes = {4, 3};
        break;
    // Classes without a line look keep width 0, which callers take as "not drawn".
    default:
        break;
    }
    return look;
}

} // namespace kelda
