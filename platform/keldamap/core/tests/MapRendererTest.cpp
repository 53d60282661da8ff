/*
 * Renders a small installed map and reads the label and place counts from RenderStats as more of
 * the image is marked to be kept clear. A second test compares the land and water colours of the
 * day and night styles.
 */
#include "keldamap/core/MapRenderer.h"

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/core/tests/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace kelda;

TEST(MapRenderer, LabelsAndPlacesKeepClearOfTheDecorations)
{
    TempProgramFolder program;
    MapData data;
    ASSERT_EQ(data.loadInstalled((program.path / "map").string()), 2);
    Viewport vp;
    vp.setSize(640, 480);
    vp.setCenter(WorldFromDegrees(116.25, 39.75));
    vp.setMetresPerPixel(60 / GroundScaleAt(39.75));
    LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer renderer;
    QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
    RenderStats open, halfCovered, covered;
    renderer.render(image, vp, data, layers, style, &open);
    // Needed for the later checks to mean something: with no labels at the start, a count of 0
    // would prove nothing.
    ASSERT_GT(open.labels, 1);

    renderer.setKeepClear({QRectF(-20, -20, 340, 520)}); // the left half, and beyond its edges
    renderer.render(image, vp, data, layers, style, &halfCovered);
    EXPECT_LT(halfCovered.labels + halfCovered.places, open.labels + open.places);

    // The two rectangles meet at x = 320 and together cover all 640 x 480 pixels, so no label or
    // place has room left.
    renderer.setKeepClear({QRectF(0, 0, 320, 480), QRectF(320, 0, 320, 480)});
    renderer.render(image, vp, data, layers, style, &covered);
    EXPECT_EQ(covered.labels, 0);
    EXPECT_EQ(covered.places, 0);
}

TEST(MapStyle, SeaAndNeighbouringLandDifferFromTheMapsLandInBothPalettes)
{
    for (const MapStyle& s : {MapStyle::Day(), MapStyle::Night()}) {
        const QColor foreign = s.areaFill(FeatureClass::ForeignLand);
        // An invalid colour would also differ from the others and pass the checks below.
        ASSERT_TRUE(foreign.isValid());
        EXPECT_EQ(s.areaFill(FeatureClass::Water), s.background); // the sea is water
        EXPECT_NE(foreign, s.background);
        EXPECT_NE(foreign, s.land);
    }
}
