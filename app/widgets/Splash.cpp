/*
 * Paints the splash picture in memory, then shows it while blocking the calling thread. The
 * QApplication must exist first, since pixmaps and widgets depend on it.
 */
#include "widgets/Splash.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QThread>

namespace {

QPixmap SplashPicture()
{
    QPixmap picture(420, 260);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(18, 60, 120));
    sky.setColorAt(1, QColor(40, 140, 190));
    // A new pixmap has undefined content, so the gradient has to cover all of it before the text
    // is drawn.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 60, picture.width(), 60), Qt::AlignCenter, QStringLiteral("Orvix"));
    // Copies the painter's current font, which is the bold 44 pixel title, so both size and weight
    // are set again.
    QFont sub = painter.font();
    sub.setPixelSize(20);
    sub.setBold(false);
    painter.setFont(sub);
    painter.drawText(QRect(0, 130, picture.width(), 40), Qt::AlignCenter,
                     QStringLiteral("车载导航系统 2009"));
    return picture;
}

} // namespace

void ShowSplash()
{
    QSplashScreen splash(SplashPicture());
    splash.setObjectName(QStringLiteral("animatesplash"));
    splash.show();
    // Paints at once instead of queuing it; the sleep below blocks this thread, so a queued paint
    // would not be handled during it.
    splash.repaint();
    QApplication::processEvents();
    QThread::msleep(40);
    splash.close();
}
