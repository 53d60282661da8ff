/*
 * Collects segments in a LineRasterizer, renders them onto a white image and checks the pixels.
 * Adding and rendering are separate steps, so one set of lines can be rendered twice with
 * different thread counts and compared.
 */
#include "keldamap/core/LineRasterizer.h"

#include <gtest/gtest.h>

using namespace kelda;

namespace {
QImage Blank()
{
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(0xFFFFFFFF);
    return img;
}
} // namespace

TEST(LineRasterizer, DrawsAThickLineWithSoftEdgesAndNothingElse)
{
    LineRasterizer lr;
    // With radius 5 around y = 100.5 the line covers 95.5 to 105.5: row 96 is full, row 105 is
    // half covered and row 110 is clear.
    lr.addSegment(50, 100.5f, 5, 250, 100.5f, 5, 0xFF0000FFu);
    QImage img = Blank();
    lr.render(img, 1);
    EXPECT_EQ(img.pixel(150, 100), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(150, 96), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(150, 110), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(150, 90), 0xFFFFFFFFu);
    // Round caps reach the radius past the ends.
    EXPECT_EQ(img.pixel(47, 100), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(40, 100), 0xFFFFFFFFu);
    // The edge row is partly covered: between white and blue.
    const QRgb edge = img.pixel(150, 105);
    EXPECT_GT(qRed(edge), 0);
    EXPECT_LT(qRed(edge), 255);
}

TEST(LineRasterizer, TheResultDoesNotDependOnTheThreads)
{
    LineRasterizer lr;
    // The lines overlap in different colours, so a change in drawing order would show. The largest
    // colour term, 199 * 0x010203, still fits in 24 bits and leaves the alpha at 0xFF.
    for (int i = 0; i < 200; ++i) {
        const float x = float((i * 37) % 300), y = float((i * 53) % 200);
        lr.addSegment(x, y, 1 + i % 5, 300 - y, x * 0.6f, 2 + i % 3,
                      0xFF000000u | std::uint32_t(i * 0x010203));
    }
    const float poly[] = {10, 10, 100, 30, 120, 150, 280, 190};
    lr.addPolyline(poly, 4, nullptr, 3, 0x80FF8000u, {12, 6});
    QImage one = Blank(), four = Blank();
    lr.render(one, 1);
    lr.render(four, 4);
    EXPECT_EQ(one, four);
}

TEST(LineRasterizer, IgnoresSegmentsOffTheImageOrNotFinite)
{
    LineRasterizer lr;
    lr.addSegment(-500, -500, 3, -400, -450, 3, 0xFF000000u);
    lr.addSegment(std::numeric_limits<float>::quiet_NaN(), 5, 3, 10, 10, 3, 0xFF000000u);
    lr.addSegment(1e9f, 1e9f, 3, 2e9f, 1e9f, 3, 0xFF000000u);
    // addSegment is not told the image size, so the two finite segments are kept and must be
    // skipped by render; the one with a NaN is not stored.
    EXPECT_EQ(lr.size(), 2u);
    QImage img = Blank();
    lr.render(img, 2);
    EXPECT_EQ(img, Blank());
}
