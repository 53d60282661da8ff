#pragma once

#include "gps/GPSFix.h"
#include "gps/status/HoroscopeBitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

// The geometry and drawing of the sky plot: the satellites in view over the
// background picture, north at the top and east to the right.

// The largest square centred in a page of w x h; empty when either is 0.
QRect SkyPlotSquare(int width, int height);

// Where a satellite's mark goes on a plot of radius R centred at (R, R): the
// zenith at the centre, the horizon on the circle of radius R, at
// x = R + R cos(elevation) sin(azimuth), y = R - R cos(elevation) cos(azimuth),
// each cut toward zero.
QPoint SatellitePosition(int radius, const GPSSatellite& satellite);

// The background as an image (top row first); a null image for none.
QImage BackgroundImage(const HoroscopeBitmap& bitmap);

// The 16 x 16 satellite mark: dark on white, so that white leaves the plot as it is.
QImage SatelliteMark();

// The plot at the background's size: blue circles of radius R, 2(R/3) and R/4
// and a blue cross through the centre over the background, then every
// satellite's mark, shrunk to 8 x 8, combined with the plot by bitwise AND
// with its top-left corner at the satellite's position. A null image when the
// background is missing or not square.
QImage DrawSkyPlot(const QImage& background, const std::vector<GPSSatellite>& satellites,
                   const QImage& mark);
