// The label passes: place symbols and names, road names along the roads, points of interest and
// the names of areas, each placed only where the LabelPlacer finds room.

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/RendererShared.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kelda {

using namespace renderer;

namespace {

// The zoom from which a kind of place is shown; selectPlaces drops it below that. At zoom 10
// county seats (9) are in and towns (11) are not. Points of interest leave the switch and get the
// final value.
double MinZoomOfPlace(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Capital:
        return 0;
    case PlaceKind::RegionSeat:
        return 4;
    case PlaceKind::CitySeat:
        return 6;
    case PlaceKind::CountySeat:
        return 9;
    case PlaceKind::Town:
        return 11;
    case PlaceKind::Village:
        return 13;
    case PlaceKind::PointOfInterest:
        break;
    }
    return 14.5;
}

int PlacePixelSize(PlaceKind kind)
{
    switch (kind) {
    case PlaceKind::Capital:
        return 17;
    case PlaceKind::RegionSeat:
        return 15;
    case PlaceKind::CitySeat:
        return 14;
    case PlaceKind::CountySeat:
        return 13;
    default:
        return 12;
    }
}

// Source-over of a premultiplied image at (x, y), clipped to the target.
void BlitOver(QImage& target, const QImage& icon, int x, int y)
{
    // The part of the icon that lies on the target. With x = -3 and a width of 12, target columns
    // 0 to 8 take icon columns 3 to 11. An icon wholly outside gives an empty range and the loops
    // do nothing.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.width(), x + icon.width());
    const int y1 = std::min(target.height(), y + icon.height());
    for (int ty = y0; ty < y1; ++ty) {
        // Reading pixels as QRgb requires 32-bit formats for both images.
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(ty));
        const auto* src = reinterpret_cast<const QRgb*>(icon.constScanLine(ty - y));
        for (int tx = x0; tx < x1; ++tx) {
            const QRgb s = src[tx - x];
            const int a = qAlpha(s);
            if (a == 0)
                continue;
            if (a == 255) {
                dst[tx] = s;
                continue;
            }
            const QRgb d = dst[tx];
            const int inv = 255 - a;
            // The icon's colours already carry their alpha, so only the target is scaled. With a =
            // 128, a red of 100 over 200 gives 100 + 200 * 127 / 255 = 199. A premultiplied colour
            // never exceeds its alpha, so the sum stays within 255.
            dst[tx] = qRgba(qRed(s) + qRed(d) * inv / 255, qGreen(s) + qGreen(d) * inv / 255,
                            qBlue(s) + qBlue(d) * inv / 255, a + qAlpha(d) * inv / 255);
        }
    }
}

// Brings the angle into the range above -90 up to and including 90 degrees: 120 becomes -60, and
// -90 becomes 90, so both vertical directions read the same way.
double RightReading(double angle)
{
    // Keep text upright: turn it half round when it would read upside down.
    while (angle > kPi / 2)
        angle -= kPi;
    while (angle <= -kPi / 2)
        angle += kPi;
    return angle;
}

// Tests the position on the ground before projecting it. Outside the clip rectangle it returns
// false and leaves `s` unset, so callers must skip the place.
bool ScreenOf(const Viewport& vp, const GroundRect& clip, GeoPoint pos, ScreenPoint& s)
{
    const GroundPoint g = ToGround(vp, pos);
    if (g.u < clip.minU || g.u > clip.maxU || g.v < clip.minV || g.v > clip.maxV)
        return false;
    s = vp.groundToScreen(g);
    return true;
}

} // namespace

const QImage& MapRenderer::poiIcon(int major, double radius, const MapStyle& style)
{
    // Packs the cache key: the low byte of the class, the radius in quarter pixels from bit 8, and
    // night at bit 16. Class 5 with radius 3.5 by day gives 14 * 256 + 5 = 3589. The radius must
    // stay below 64 to keep clear of the night bit.
    const int key = (major & 0xFF) | int(radius * 4) << 8 | (style.night ? 1 << 16 : 0);
    auto it = poiIcons_.find(key);
    if (it != poiIcons_.end())
        return it->second;
    // Leaves a margin of one pixel around the dot for its halo stroke: a radius of 3.5 makes an
    // image of 9 pixels.
    const int size = int(std::ceil(2 * radius)) + 2;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.textHalo, 1.2));
    p.setBrush(style.placeColour(major));
    p.drawEllipse(QRectF(1, 1, 2 * radius, 2 * radius));
    // The painter has to let go of the image before it is moved into the cache.
    p.end();
    // References into a std::map survive later insertions, which drawPointsOfInterest relies on
    // when it collects icon pointers.
    return poiIcons_.emplace(key, std::move(img)).first->second;
}

// Fills seats_ and pois_ for the two passes that draw them, most important first. Since those
// passes place greedily, this order decides which names win a crowded spot.
void MapRenderer::selectPlaces(const Frame& frame, const MapData& data)
{
    seats_.clear();
    pois_.clear();
    const double zoom = frame.zoom;
    const int placeLevel = zoom >= 14.5 ? 2 : zoom >= 6 ? 1 : 0;
    const bool names = frame.layers.placeNamesVisible();
    data.forEachPlace(frame.box, placeLevel, [&](const LoadedSheet& sheet, std::uint32_t id) {
        const PlaceRecord& pl = sheet.content.places.places[id];
        // A place without a name is left out altogether, even a point of interest that would show
        // as a bare dot at this zoom.
        if (zoom < MinZoomOfPlace(pl.kind) || pl.name == kNoString)
            return;
        if (pl.kind == PlaceKind::PointOfInterest) {
            if (frame.layers.placeCategoryVisible(pl.major))
                pois_.push_back({&sheet, id, pl.rank});
        } else if (names) {
            // The kind outweighs the rank as long as ranks stay within 0 to 65535: kind 1 with
            // rank 10 gives 458762, ahead of kind 2 with rank 60000 at 453216.
            seats_.push_back({&sheet, id, (8 - int(pl.kind)) * 65536 + pl.rank});
        }
    });
    auto byPriority = [](const PlaceCandidate& a, const PlaceCandidate& b) {
        return a.priority > b.priority;
    };
    // Stable, so places of equal priority keep the order in which the data delivered them.
    std::stable_sort(seats_.begin(), seats_.end(), byPriority);
    std::stable_sort(pois_.begin(), pois_.end(), byPriority);
}

void MapRenderer::drawPlaceNames(QPainter& p, const Frame& frame, RenderStats& stats)
{
    // Cities, towns and villages: a dot and the name beside it, where there is room.
    const MapStyle& style = frame.style;
    for (const PlaceCandidate& c : seats_) {
        const PlaceRecord& pl = c.sheet->content.places.places[c.place];
        ScreenPoint s;
        if (!ScreenOf(frame.vp, frame.clip, pl.position, s))
            continue;
        // Relies on the order of the PlaceKind values: capitals, region seats and city seats come
        // first.
        const bool major = pl.kind <= PlaceKind::CitySeat;
        const LabelImages::Style ls{PlacePixelSize(pl.kind), major, false, style.text,
                                    style.textHalo};
        const QString text = QString::fromStdString(c.sheet->content.places.strings.at(pl.name));
        // Measuring comes first; the label image is asked for only once the name has found room.
        const QSizeF size = labelImages_.textSize(text, ls);
        const double dot = major ? 4.0 : 3.0;
        const QRectF dotRect(s.x - dot, s.y - dot, 2 * dot, 2 * dot);
        const double w = size.width() + 2 * LabelImages::kHalo;
        const double h = size.height() + 2 * LabelImages::kHalo;
        // Tried in this order: right, left, above, below. With a dot of 4 at x = 100, the box on
        // the right starts at 106 and the one on the left ends at 94.
        const QRectF options[4] = {
            {s.x + dot + 2, s.y - h / 2, w, h},
            {s.x - dot - 2 - w, s.y - h / 2, w, h},
            {s.x - w / 2, s.y - dot - 1 - h, w, h},
            {s.x - w / 2, s.y + dot + 1, w, h},
        };
        // Asks without claiming, because the dot is shown only together with its name. If no
        // option below is free, the place claims nothing and is not drawn.
        if (!placer_.isFree(OrientedRect::FromRect(dotRect)))
            continue;
        for (const QRectF& r : options) {
            if (!placer_.isFree(OrientedRect::FromRect(r)))
                continue;
            // Both boxes were found free just before and leave a gap between them, so the results
            // need no check.
            placer_.place(OrientedRect::FromRect(r));
            placer_.place(OrientedRect::FromRect(dotRect));
            p.setPen(QPen(style.textHalo, 1.5));
            p.setBrush(pl.kind == PlaceKind::Capital ? QColor(0xD0, 0x30, 0x30) : style.text);
            p.drawEllipse(dotRect);
            p.drawImage(QPointF(r.left() - 1, r.top() - 1), labelImages_.image(text, ls));
            ++stats.places;
            ++stats.labels;
            break;
        }
    }
}

void MapRenderer::drawRoadNames(QPainter& p, const Frame& frame, RenderStats& stats)
{
    // Road names along the roads, the most important roads first, each name once in a while.
    std::stable_sort(
        roadLabels_.begin(), roadLabels_.end(), [](const RoadLabel& a, const RoadLabel& b) {
            // Here a lower number means more important, the reverse of PlaceCandidate. Among
            // equals the longer stretch goes first, as it has more room for the text.
            return a.priority != b.priority ? a.priority < b.priority : a.length > b.length;
        });
    struct NameInfo
    {
        QString text;
        QSizeF flat, steep;
        std::vector<QPointF> placed;
    };
    // Keyed by the address of the name, not its text: the same text at another address has an
    // entry and a spacing of its own. The pointers lead into the sheets' string pools, which must
    // stay loaded throughout.
    std::unordered_map<const std::string*, NameInfo> roadNames;
    const LabelImages::Style roadStyle{12, false, false, frame.style.roadText,
                                       frame.style.textHalo};
    LabelImages::Style steepStyle = roadStyle;
    steepStyle.vertical = true;
    for (const RoadLabel& label : roadLabels_) {
        auto [it, fresh] = roadNames.try_emplace(label.name);
        NameInfo& info = it->second;
        // A name can come up for many stretches of road; converting and measuring it once serves
        // them all.
        if (fresh) {
            info.text = QString::fromStdString(*label.name);
            info.flat = labelImages_.textSize(info.text, roadStyle);
            info.steep = labelImages_.textSize(info.text, steepStyle);
        }
        double angle = RightReading(label.angle);
        // Along steep roads the characters stand in a column that follows the road.
        const bool steep = std::fabs(angle) > 55 * kPi / 180;
        // A column of characters is already upright, so a quarter turn is taken off: 70 degrees
        // becomes -20, and -80 becomes 10. What remains is less than 35 degrees either way.
        if (steep)
            angle = angle > 0 ? angle - kPi / 2 : angle + kPi / 2;
        const QSizeF size = steep ? info.steep : info.flat;
        // Compares the extent along the road, which is the height for a column and the width
        // otherwise, plus 12 pixels to spare. A text 90 wide needs a stretch of at least 102.
        if ((steep ? size.height() : size.width()) + 12 > label.length)
            continue;
        // Labels of one name keep their centres at least 260 pixels apart, compared as squares to
        // save the root.
        const bool tooClose =
            std::any_of(info.placed.begin(), info.placed.end(), [&](const QPointF& q) {
                const QPointF d = q - label.centre;
                return d.x() * d.x() + d.y() * d.y() < 260.0 * 260.0;
            });
        if (tooClose)
            continue;
        const OrientedRect r{label.centre, size.width() / 2 + 2, size.height() / 2 + 1, angle};
        // place both tests and claims, so it comes after the other checks; a label turned down for
        // length or distance must not take up room.
        if (!placer_.place(r))
            continue;
        info.placed.push_back(label.centre);
        const QImage& img = labelImages_.image(info.text, steep ? steepStyle : roadStyle);
        if (std::fabs(angle) < 3 * kPi / 180) {
            // Level enough: a plain copy is sharper and far cheaper than a turned one.
            p.drawImage(QPointF(std::round(label.centre.x() - img.width() / 2.0),
                                std::round(label.centre.y() - img.height() / 2.0)),
                        img);
        } else {
            // The turn applies to this label alone; without restore it would add to those of the
            // labels after it.
            p.save();
            p.translate(label.centre);
            p.rotate(angle * 180.0 / kPi);
            p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
            p.restore();
        }
        ++stats.labels;
    }
}

void MapRenderer::drawPointsOfInterest(QImage& image, const Frame& frame, RenderStats& stats)
{
    // Places of interest: a coloured dot, named close up.
    const Viewport& vp = frame.vp;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    struct IconDraw
    {
        const QImage* icon;
        int x, y;
    };
    // Icons are gathered here and copied after the painter is closed, since BlitOver writes to the
    // pixels directly.
    std::vector<IconDraw> icons;
    const bool poiNames = frame.zoom >= 16;
    const LabelImages::Style poiStyle{11, false, false, frame.style.poiText, frame.style.textHalo};
    for (const PlaceCandidate& c : pois_) {
        const PlaceRecord& pl = c.sheet->content.places.places[c.place];
        ScreenPoint s;
        if (!ScreenOf(vp, frame.clip, pl.position, s))
            continue;
        // Far off in the bird's-eye view they would only speckle the ground.
        if (vp.perspective()) {
            // ScreenOf hands back only the screen point, so the ground point is recovered from it
            // to learn the distance. Dots seen at less than half scale are skipped.
            GroundPoint g;
            vp.screenToGround(s, g);
            if (vp.depthScale(g.v) < 0.5)
                continue;
        }
        const double radius = frame.zoom >= 16 ? 5.0 : 3.5;
        // Whole pixels, because BlitOver copies without resampling.
        const QRectF icon(std::round(s.x - radius), std::round(s.y - radius), 2 * radius,
                          2 * radius);
        // Before their names show, dots keep a distance from each other: a street map is not
        // to be buried under them.
        const double spacing = poiNames ? 1 : 7;
        // The padded box is what gets claimed. A dot of radius 3.5 is 7 wide and claims 21, so two
        // such dots end up at least 14 pixels apart.
        if (!placer_.place(
                OrientedRect::FromRect(icon.adjusted(-spacing, -spacing, spacing, spacing))))
            continue;
        // The icon image begins one pixel left of and above the dot, which is the margin poiIcon
        // leaves.
        icons.push_back(
            {&poiIcon(pl.major, radius, frame.style), int(icon.left()) - 1, int(icon.top()) - 1});
        ++stats.places;
        if (!poiNames)
            continue;
        const QString text = QString::fromStdString(c.sheet->content.places.strings.at(pl.name));
        const QImage& img = labelImages_.image(text, poiStyle);
        const QRectF r(icon.right() + 1, s.y - img.height() / 2.0, img.width(), img.height());
        // Unlike a town, the dot stays when its name finds no room. The box is tested one pixel
        // smaller all round, which keeps it off the area the dot has just claimed, whose edge it
        // would otherwise touch.
        if (placer_.place(OrientedRect::FromRect(r.adjusted(1, 1, -1, -1)))) {
            p.drawImage(r.topLeft(), img);
            ++stats.labels;
        }
    }
    // Ends painting before the pixels are written through scanLine.
    p.end();
    // Thousands of small dots: copied straight into the pixels, where QPainter would spend more
    // time setting each copy up than copying it. No label overlaps them.
    for (const IconDraw& d : icons)
        BlitOver(image, *d.icon, d.x, d.y);
}

// Reads passes_ as the last selectFeatures left it, including label classes that the area pass
// does not draw. The order of the classes below is their precedence for room.
void MapRenderer::drawAreaNames(QImage& image, const Frame& frame, RenderStats& stats)
{
    // Region names label the country-wide views.
    const double zoom = frame.zoom;
    const MapStyle& style = frame.style;
    QPainter p(&image);
    for (FC cls :
         {FC::RegionArea, FC::WaterLabel, FC::AreaLabel, FC::Water, FC::Park, FC::Campus}) {
        // Region names show from zoom 3 to just under 8.5 and the other classes from 8.5 on, with
        // AreaLabel waiting until 13. At zoom 10 that leaves the water classes, parks and
        // campuses.
        if ((cls == FC::RegionArea) != (zoom < 8.5) || zoom < 3 ||
            (cls == FC::AreaLabel && zoom < 13))
            continue;
        const bool water = cls == FC::WaterLabel || cls == FC::Water;
        const bool region = cls == FC::RegionArea;
        LabelImages::Style ls{region  ? 14
                              : water ? 13
                                      : 12,
                              region, water, water ? style.waterText : style.districtText,
                              style.textHalo};
        for (const Ref& ref : passes_[std::size_t(cls)]) {
            const DrawingSheet& d = ref.sheet->content.drawing;
            const Feature& f = d.features[ref.feature];
            if (f.name == kNoString)
                continue;
            // Only the east-west extent is measured, against 60 pixels for regions and 90 for the
            // rest. Classes whose geometry is not an area pass at any size.
            const GeoBox& b = f.box;
            // Named areas are labelled only when they are large on the screen.
            if (GeometryOf(cls) == GeometryKind::Area &&
                (double(b.maxLon) - b.minLon) * frame.unitsToPixels < (region ? 60 : 90))
                continue;
            // The bounds are halved before they are added, so that two large values of the same
            // sign cannot overflow an int.
            const GeoPoint centre{int(b.minLon / 2 + b.maxLon / 2),
                                  int(b.minLat / 2 + b.maxLat / 2)};
            const GroundPoint g = ToGround(frame.vp, centre);
            // Checks the depth before projecting; a centre beyond the left or right side is not
            // turned away here.
            if (g.v > frame.clip.maxV || g.v < frame.clip.minV)
                continue;
            const ScreenPoint s = frame.vp.groundToScreen(g);
            const QString text = QString::fromStdString(d.strings.at(f.name));
            const QImage& img = labelImages_.image(text, ls);
            const QRectF r(s.x - img.width() / 2.0, s.y - img.height() / 2.0, img.width(),
                           img.height());
            if (!placer_.place(OrientedRect::FromRect(r)))
                continue;
            p.drawImage(r.topLeft(), img);
            ++stats.labels;
        }
    }
}

} // namespace kelda
