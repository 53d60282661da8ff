/*
 * Shows the satellites over a background picture that is loaded once, at construction. A
 * WM_GPS_SATELLITES message makes the page copy the current list from the frame's connection and
 * ask for a repaint; painting then works from that copy alone. Each paint picks the drawing by the
 * list's content: the plain plot, or the plot with SNR bars once another system than GPS appears.
 */
#include "gps/status/GPSHoroscopeDlg.h"

#include "gps/status/GpsConnection.h"
#include "gps/status/HoroscopeBitmap.h"
#include "gps/status/SkyPlot.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QFile>
#include <QPainter>

namespace {

// A larger file is no sky plot background.
constexpr qint64 kMaxBackgroundFileSize = 64 * 1024 * 1024;

QImage LoadBackground(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads up to the limit instead of testing the file's size. The largest accepted picture has
    // 4096 * 4096 * 3 = 50331648 bytes of pixels, which fits below it.
    const QByteArray bytes = file.read(kMaxBackgroundFileSize);
    const std::optional<HoroscopeBitmap> bitmap =
        ReadHoroscopeBitmap(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()));
    return bitmap ? BackgroundImage(*bitmap) : QImage();
}

} // namespace

CGPSHoroscopeDlg::CGPSHoroscopeDlg(const QString& programFolder, QWidget* parent)
    : QWidget(parent), background_(LoadBackground(programFolder + QLatin1String(kBackgroundFile))),
      mark_(SatelliteMark())
{
    // The drawings leave margins around the square, which this fills with the widget's background
    // colour.
    setAutoFillBackground(true);
    PublishPage(PageRole::SkyPlot, this);
}

QSize CGPSHoroscopeDlg::sizeHint() const
{
    return {240, 240};
}

void CGPSHoroscopeDlg::OnGpsSatellites()
{
    // Without a frame connection the last list stays and is painted again.
    if (const GpsConnection* frame = FrameGpsConnection())
        satellites_ = frame->Satellites();
    update();
}

bool CGPSHoroscopeDlg::event(QEvent* event)
{
    if (const PrivateMessage* message = AsPrivateMessage(event);
        message && message->Message() == WM_GPS_SATELLITES) {
        OnGpsSatellites();
        return true;
    }
    return QWidget::event(event);
}

void CGPSHoroscopeDlg::paintEvent(QPaintEvent*)
{
    if (ShowsSystems(satellites_)) {
        PaintSystems();
        return;
    }
    const QRect square = SkyPlotSquare(width(), height());
    if (square.isEmpty())
        return;
    // Drawn at the background's own size and stretched afterwards, so grid and marks grow with the
    // page.
    const QImage plot = DrawSkyPlot(background_, satellites_, mark_);
    if (plot.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, plot);
}

void CGPSHoroscopeDlg::PaintSystems()
{
    // The bars take the lower quarter; the plot the largest square above.
    const int barsHeight = height() / 4;
    // A page of 240 x 240 gives bars 60 high and a plot 180 wide, centred at x = 30. Without a
    // plot the bars are left out too.
    const QRect square = SkyPlotSquare(width(), height() - barsHeight);
    if (square.isEmpty())
        return;
    const QImage plot = DrawSystemsPlot(background_, satellites_);
    if (plot.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, plot);
    DrawSnrBars(painter, QRect(0, height() - barsHeight, width(), barsHeight), satellites_);
}
