/*
 * Draws one generated city with two renderers, `full` without ground tiles and `tiled` with them,
 * and compares the images. The city is built once per suite and shared through data_, while each
 * test makes its own renderers. A tiled renderer is used for several draws in a row, so tiles left
 * from an earlier draw would show up as differences after a change of layer or style. Flat views
 * are compared with a tolerance, the bird's-eye view exactly.
 */
#include "keldamap/core/GroundTiles.h"

#include "keldamap/core/LayerSet.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/MapRenderer.h"
#include "keldamap/core/MapStyle.h"
#include "keldamap/tools/DemoMaps.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace kelda;

namespace {

// A small generated city, built once for the tests below.
class GroundTilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        demo::CityOptions o;
        // View() spans 800 x 480 pixels at 3 m, or 2.4 by 1.44 km. Its diagonal of about 2.8 km is
        // shorter than either side here, whatever the rotation.
        o.widthKm = 4;
        o.heightKm = 3;
        o.places = 400;
        data_ = new MapData;
        data_->addSheet(demo::MakeCity(o).build(), "示例市");
    }
    static void TearDownTestSuite() { delete data_; }

    static Viewport View(double rotation, bool perspective = false)
    {
        // Takes the default centre, which SetUpTestSuite leaves unchanged; setting another centre
        // there has to be repeated here.
        const demo::CityOptions o;
        Viewport vp;
        vp.setSize(800, 480);
        vp.setCenter(WorldFromDegrees(o.centreLon, o.centreLat));
        // groundMetresPerPixel() multiplies by the same factor again, so a pixel at the centre is
        // 3 m on the ground.
        vp.setMetresPerPixel(3 / GroundScaleAt(o.centreLat));
        vp.setRotation(rotation);
        vp.setPerspective(perspective);
        return vp;
    }

    static QImage Draw(MapRenderer& renderer, const Viewport& vp, const LayerSet& layers,
                       const MapStyle& style)
    {
        QImage image(vp.width(), vp.height(), QImage::Format_ARGB32_Premultiplied);
        renderer.render(image, vp, *data_, layers, style);
        return image;
    }

    // The share of the pixels whose colour differs by more than `tolerance` in some channel.
    static double Differing(const QImage& a, const QImage& b, int tolerance)
    {
        long differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            // A pixel counts once however many channels differ, and alpha is not compared. Both
            // images must have the same size, as the loops follow `a` alone.
            for (int x = 0; x < a.width(); ++x)
                differing += std::abs(qRed(pa[x]) - qRed(pb[x])) > tolerance ||
                             std::abs(qGreen(pa[x]) - qGreen(pb[x])) > tolerance ||
                             std::abs(qBlue(pa[x]) - qBlue(pb[x])) > tolerance;
        }
        return double(differing) / (double(a.width()) * a.height());
    }

    // Resampling softens edges a little; nothing may be missing, misplaced or of another width.
    static void ExpectSame(const QImage& expected, const QImage& actual)
    {
        // Of 384000 pixels, fewer than 7680 may differ slightly and fewer than 1536 strongly.
        EXPECT_LT(Differing(expected, actual, 48), 0.02);
        EXPECT_LT(Differing(expected, actual, 140), 0.004);
    }

    static inline MapData* data_ = nullptr;
};

TEST_F(GroundTilesTest, TurnedViewsFromTheTilesMatchTheFullDraw)
{
    const LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer full, tiled;
    tiled.setGroundTiles(true);
    for (double rotation : {0.5, 37.0, 200.5}) {
        SCOPED_TRACE(rotation);
        Viewport vp = View(rotation);
        ExpectSame(Draw(full, vp, layers, style), Draw(tiled, vp, layers, style));
        // A step of a drive: the same tiles serve the next frame.
        const int drawn = tiled.tileCount();
        vp.setRotation(rotation + 0.3);
        vp.panBy(0.4, -0.3);
        ExpectSame(Draw(full, vp, layers, style), Draw(tiled, vp, layers, style));
        // The count was taken after the first draw at this rotation, so a turn of 0.3 degrees and
        // a move below one pixel must not add tiles.
        EXPECT_EQ(tiled.tileCount(), drawn);
    }
}

TEST_F(GroundTilesTest, TilesFollowALayerAndAStyleChange)
{
    const Viewport vp = View(37);
    LayerSet layers;
    const MapStyle day = MapStyle::Day(), night = MapStyle::Night();
    MapRenderer full, tiled;
    tiled.setGroundTiles(true);
    const QImage before = Draw(tiled, vp, layers, day);

    // Hide the residential streets: the tiles must not show them any more.
    bool hidden = false;
    // `hidden` ends both outer loops once the layer is found, and a null layer marks the end of a
    // group. It holds what setVisible returned, so the assertion below also fails if the call
    // reports no change.
    for (int g = 0; g < layers.groupCount() && !hidden; ++g)
        for (int l = 0; layers.layer(g, l) && !hidden; ++l)
            for (FeatureClass cls : layers.layer(g, l)->classes)
                if (cls == FeatureClass::Residential)
                    hidden = layers.setVisible(g, l, false);
    ASSERT_TRUE(hidden);
    const QImage withoutStreets = Draw(tiled, vp, layers, day);
    // Shows that the streets were visible before. Without this, the comparison that follows could
    // pass on a view that never had any.
    EXPECT_GT(Differing(before, withoutStreets, 48), 0.05);
    ExpectSame(Draw(full, vp, layers, day), withoutStreets);

    // The streets are still hidden here, so only the style differs from the previous tiled draw.
    ExpectSame(Draw(full, vp, layers, night), Draw(tiled, vp, layers, night));
}

TEST_F(GroundTilesTest, TheBirdsEyeViewIsDrawnInFull)
{
    const Viewport vp = View(30, true);
    const LayerSet layers;
    const MapStyle style = MapStyle::Day();
    MapRenderer full, tiled;
    tiled.setGroundTiles(true);
    // Exact equality, with no allowance for resampling. The count of 0 on a fresh renderer then
    // confirms that no tile was made.
    EXPECT_EQ(Draw(full, vp, layers, style), Draw(tiled, vp, layers, style));
    EXPECT_EQ(tiled.tileCount(), 0);
}

} // namespace
