#pragma once

#include "gps/nmea/GPSFix.h"
#include "gps/status/HoroscopeBitmap.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

class QPainter;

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

// Satellites of systems beyond GPS (multi-GNSS) are drawn the systems' way:
// each system in its colour, every satellite a dot with its PRN, and an SNR bar
// list under the plot.
bool ShowsSystems(const std::vector<GPSSatellite>& satellites);
QColor SystemColour(const NmeaTalker& system);

// The plot of several systems at the background's size: the circles and the
// cross as above, then the dots and their PRNs. A null image as above.
QImage DrawSystemsPlot(const QImage& background, const std::vector<GPSSatellite>& satellites);

// One bar per satellite across `area`, as high as its SNR (60 dB fills it), in
// its system's colour, with its PRN below.
void DrawSnrBars(QPainter& painter, const QRect& area, const std::vector<GPSSatellite>& satellites);
