#pragma once

// A small map for the place and track tests. Region 1 (北京市), sheet 101 over 116.0..116.5
// E, 39.5..40.0 N:
//   cities 东城区 110101 (west half), 西城区 110102 (east half) and 北京 119001 (all of it; an
//   overview city whose places are filed under the districts);
//   one east-west road along 39.6 N.
// Region 3 (天津市), sheet 202 east of it, with one place.
// Sheet 900 (folder 3241, the whole country) carries a second copy of 人民医院 without detail.

#include "keldamap/core/MapData.h"
#include "keldamap/core/RegionIndex.h"
#include "keldamap/core/Viewport.h"
#include "sheet/SheetBuilder.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <functional>
#include <string>

namespace places_test {

using kelda::FeatureClass;
using kelda::GeoPoint;
using kelda::GeoPointFromDegrees;
using kelda::PlaceKind;
using kelda::SheetBuilder;

inline std::vector<GeoPoint> Box(double west, double south, double east, double north)
{
    return {GeoPointFromDegrees(west, south), GeoPointFromDegrees(east, south),
            GeoPointFromDegrees(east, north), GeoPointFromDegrees(west, north)};
}

struct FixturePlace
{
    const char* name;
    const char* initials;
    int major, sub;
    int city; // 0 东城区, 1 西城区
    double lon, lat;
    int rank;
    const char* address;
};

// In sheet order; the tests name them by name.
constexpr FixturePlace kPlaces[] = {
    {"人民医院", "RMYY", 8, 1, 0, 116.10, 39.70, 10, "东城区健康路1号"},
    {"中医医院", "ZYYY", 8, 1, 0, 116.11, 39.70, 10, "东城区"},
    {"东方中医院", "DFZYY", 8, 1, 0, 116.12, 39.70, 50, ""},
    {"社区诊所", "SQZS", 8, 1, 0, 116.13, 39.75, 20, "人民路2号"},
    {"儿童医院", "ETYY", 8, 2, 1, 116.30, 39.70, 10, "西城区"},
    {"中石化加油站", "ZSHJYZ", 3, 2, 1, 116.31, 39.70, 10, "西城区人民路8号"},
    {"停车场", "TCC", 3, 1, 0, 116.101, 39.701, 10, ""},
};

inline kelda::SheetContent BeijingSheet()
{
    SheetBuilder b(101, 1);
    const auto outline = Box(116.0, 39.5, 116.5, 40.0);
    b.setBounds({outline[0].lon, outline[0].lat, outline[2].lon, outline[2].lat});
    b.addArea(FeatureClass::RegionArea, {outline}, "北京市", 1);
    b.addArea(FeatureClass::DistrictArea, {Box(116.0, 39.5, 116.25, 40.0)}, "东城区", 110101);
    b.addArea(FeatureClass::DistrictArea, {Box(116.25, 39.5, 116.5, 40.0)}, "西城区", 110102);
    b.addArea(FeatureClass::DistrictArea, {outline}, "北京", 119001);
    b.addRoad(FeatureClass::Residential,
              {GeoPointFromDegrees(116.0, 39.6), GeoPointFromDegrees(116.5, 39.6)}, "长安街");
    const std::uint16_t cities[] = {
        b.addCity("东城区", 1, PlaceKind::CountySeat, 110101, GeoPointFromDegrees(116.1, 39.7)),
        b.addCity("西城区", 1, PlaceKind::CountySeat, 110102, GeoPointFromDegrees(116.3, 39.7)),
        b.addCity("北京", 1, PlaceKind::CitySeat, 119001, GeoPointFromDegrees(116.25, 39.75)),
    };
    for (const FixturePlace& f : kPlaces) {
        SheetBuilder::Place p;
        p.position = GeoPointFromDegrees(f.lon, f.lat);
        p.major = std::uint8_t(f.major);
        p.sub = std::uint8_t(f.sub);
        p.city = cities[f.city];
        p.rank = std::uint16_t(f.rank);
        p.name = f.name;
        p.initials = f.initials;
        p.address = f.address;
        p.phone = "010-1234567";
        b.addPlace(p);
    }
    return b.build();
}

inline kelda::SheetContent TianjinSheet()
{
    SheetBuilder b(202, 22);
    const auto outline = Box(116.5, 39.5, 117.0, 40.0);
    b.addArea(FeatureClass::RegionArea, {outline}, "天津市", 3);
    const std::uint16_t city =
        b.addCity("和平区", 3, PlaceKind::CountySeat, 120101, GeoPointFromDegrees(116.7, 39.7));
    SheetBuilder::Place p;
    p.position = GeoPointFromDegrees(116.7, 39.7);
    p.major = 8;
    p.sub = 1;
    p.city = city;
    p.name = "人民医院";
    p.initials = "RMYY";
    b.addPlace(p);
    return b.build();
}

inline kelda::SheetContent OverviewSheet()
{
    SheetBuilder b(900, 3241);
    SheetBuilder::Place p;
    p.position = GeoPointFromDegrees(116.1004, 39.7002); // about 40 m from the detailed copy
    p.major = 8;
    p.sub = 1;
    p.name = "人民医院";
    b.addPlace(p);
    SheetBuilder::Place unnamed; // cannot be searched for
    unnamed.position = GeoPointFromDegrees(116.2, 39.8);
    unnamed.major = 8;
    b.addPlace(unnamed);
    return b.build();
}

struct FixtureMap
{
    kelda::MapData data;
    kelda::RegionIndex regions;

    FixtureMap()
    {
        data.addSheet(BeijingSheet(), "北京市", 1, 1);
        data.addSheet(TianjinSheet(), "天津市", 1, 22);
        data.addSheet(OverviewSheet(), "全国", 1, 3241);
        regions.build(data);
    }
};

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Pixels clearly of `colour` in what `paint` draws over black in a 400 x 300 view of 116.10 E,
// 39.70 N at 5 metres a pixel.
inline int CountDrawnColour(const std::function<void(QPainter&, const kelda::Viewport&)>& paint,
                            QColor colour)
{
    kelda::Viewport vp;
    vp.setSize(400, 300);
    vp.setCenter(kelda::WorldFromDegrees(116.10, 39.70));
    vp.setMetresPerPixel(5);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        paint(p, vp);
    }
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 30 &&
                 std::abs(c.green() - colour.green()) < 30 &&
                 std::abs(c.blue() - colour.blue()) < 30;
        }
    return n;
}

} // namespace places_test
