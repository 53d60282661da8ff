#pragma once

#include "gps/nmea/GPSFix.h"

#include <QImage>
#include <QWidget>
#include <vector>

// The page "星位图" of the status panel: the satellites in view over the
// picture "Conf/gpsHoroscope.bmp" of the program folder. Told of every new
// satellite list by WM_GPS_SATELLITES; published as PageRole::SkyPlot. Without
// a usable square picture the page stays blank.
class CGPSHoroscopeDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kBackgroundFile = "Conf/gpsHoroscope.bmp";

    CGPSHoroscopeDlg(const QString& programFolder, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

    // Copies the frame's satellite list and repaints (WM_GPS_SATELLITES).
    void OnGpsSatellites();

    const std::vector<GPSSatellite>& Satellites() const { return satellites_; }
    const QImage& Background() const { return background_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The multi-GNSS drawing: the plot over the SNR bars.
    void PaintSystems();
    QImage background_;
    QImage mark_;
    std::vector<GPSSatellite> satellites_;
};
