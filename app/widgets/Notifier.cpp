/*
 * Shows a small notice that emerges at the task bar's edge, stays a while, withdraws and closes
 * itself. One timer drives its whole life: a tick advances the phase and the visible extent, and
 * the window's geometry is derived from that extent and a final place fixed at construction.
 * Notices stack by taking the previous one's place as anchor. A separate helper shortens texts by
 * their GBK length.
 */
#include "widgets/Notifier.h"

#include "common/Gbk.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

// The limit counts GBK bytes, not characters: 26 Chinese characters take 52 bytes and are cut to
// 25, with the dots added on top of the limit. Text that fits is returned untouched, so characters
// GBK cannot represent survive in it.
QString CutNoticeText(const QString& text)
{
    constexpr int kMaxBytes = 50;
    const QByteArray gbk = ToGbk(text);
    if (gbk.size() <= kMaxBytes)
        return text;
    return FromGbk(CutGbk(gbk, kMaxBytes)) + QStringLiteral("...");
}

namespace {

constexpr int kIconSize = 32;
const QColor kIconColour(255, 190, 40);

// Icon 250: a round notice mark, drawn behind the text.
QPixmap NoticeIcon()
{
    QPixmap icon(kIconSize, kIconSize);
    // A new pixmap has undefined content; without this fill the corners around the circle could
    // show garbage.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 100, 0), 2));
    painter.setBrush(kIconColour);
    painter.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 8), QPointF(16, 18));
    // With the round cap and width 4, a single point comes out as the dot of the exclamation mark.
    painter.drawPoint(QPointF(16, 24));
    return icon;
}

} // namespace

QRect Notifier::IconRect()
{
    return QRect(kWidth - kIconSize - 4, kHeight - kIconSize - 4, kIconSize, kIconSize);
}

Notifier::Notifier(const QString& text, const QString& background, Notifier* previous)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      text_(text), background_(background), timer_(new QTimer(this))
{
    // Closing deletes the object, so it must be created with `new`, and a pointer to it must not
    // be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen both rectangles are equal, which makes TaskBarEdge answer Bottom.
    const QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect work = screen ? screen->availableGeometry() : full;
    edge_ = TaskBarEdge(full, work);

    // Against the previous notice while it is on screen, else at the corner.
    const QRect anchor = previous && previous->IsShowing() ? previous->TargetGeometry() : QRect();
    QRect rect(0, 0, kWidth, kHeight);
    // Notices stack away from a top or bottom bar vertically and from a side bar horizontally.
    // QRect's corners are inclusive, so the one-pixel offset makes neighbours touch without
    // overlapping: above a notice whose top row is 500, the new one ends at row 499.
    switch (edge_) {
    case Edge::Bottom:
        rect.moveBottomRight(anchor.isValid() ? anchor.topRight() - QPoint(0, 1)
                                              : work.bottomRight());
        break;
    case Edge::Top:
        rect.moveTopRight(anchor.isValid() ? anchor.bottomRight() + QPoint(0, 1) : work.topRight());
        break;
    case Edge::Left:
        rect.moveBottomLeft(anchor.isValid() ? anchor.bottomRight() + QPoint(1, 0)
                                             : work.bottomLeft());
        break;
    case Edge::Right:
        rect.moveBottomRight(anchor.isValid() ? anchor.bottomLeft() - QPoint(1, 0)
                                              : work.bottomRight());
        break;
    }
    target_ = rect;
    connect(timer_, &QTimer::timeout, this, &Notifier::Step);
    // The timer starts here and ApplyExtent shows the window as soon as there is something to see,
    // so the creator need not call show().
    timer_->start(kStepMs);
    ApplyExtent();
}

// The task bar is found by which side of the work area is inset. The first match wins, in the
// order top, left, right; if none is inset, as with a hidden bar, the answer is Bottom.
Notifier::Edge Notifier::TaskBarEdge(const QRect& screen, const QRect& work)
{
    if (work.top() > screen.top())
        return Edge::Top;
    if (work.left() > screen.left())
        return Edge::Left;
    if (work.right() < screen.right())
        return Edge::Right;
    return Edge::Bottom;
}

void Notifier::Step()
{
    const bool vertical = edge_ == Edge::Bottom || edge_ == Edge::Top;
    const int full = vertical ? kHeight : kWidth;
    switch (phase_) {
    case Phase::Growing:
        // Clamping makes the last step land exactly on the full size, which the equality test
        // relies on: with size 100 and step 30 the extent goes 30, 60, 90, 100.
        extent_ = std::min(full, extent_ + kStepPixels);
        if (extent_ == full) {
            phase_ = Phase::Staying;
            // Restarting the same timer changes its interval, so the next tick arrives only after
            // the whole stay. That tick merely switches the phase and restores the short interval;
            // shrinking starts with the one after.
            timer_->start(kStayMs);
        }
        break;
    case Phase::Staying:
        phase_ = Phase::Shrinking;
        timer_->start(kStepMs);
        break;
    case Phase::Shrinking:
        extent_ = std::max(0, extent_ - kStepPixels);
        if (extent_ == 0) {
            phase_ = Phase::Gone;
            timer_->stop();
            // close() takes the window off the screen and triggers its deletion, so the method
            // returns without applying the extent again.
            close();
            return;
        }
        break;
    case Phase::Gone:
        return;
    }
    ApplyExtent();
}

void Notifier::ApplyExtent()
{
    // The notice slides out of the task bar's edge: only `extent_` pixels show.
    QRect visible = target_;
    // The side at the task bar stays fixed and the opposite one moves. The ones correct for
    // inclusive edges: with bottom 767 and extent 10, the top becomes 758, and rows 758 to 767 are
    // ten.
    switch (edge_) {
    case Edge::Bottom:
        visible.setTop(target_.bottom() - extent_ + 1);
        break;
    case Edge::Top:
        visible.setBottom(target_.top() + extent_ - 1);
        break;
    case Edge::Left:
        visible.setRight(target_.left() + extent_ - 1);
        break;
    case Edge::Right:
        visible.setLeft(target_.right() - extent_ + 1);
        break;
    }
    // An extent of 0 would give an empty rectangle, so the window is hidden instead.
    if (extent_ <= 0) {
        hide();
        return;
    }
    setGeometry(visible);
    if (!isVisible())
        show();
    update();
}

// The painter is shifted by the distance between the final place and the current window, so the
// picture stands still on the screen while the window uncovers it. With a bottom task bar, the
// lowest rows therefore appear first.
void Notifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draw the whole notice at its final place; the window shows a slice of it.
    painter.translate(target_.topLeft() - geometry().topLeft());
    // White lies beneath the background picture and shows wherever that is transparent.
    painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
    if (!background_.isNull())
        painter.drawPixmap(QRect(0, 0, kWidth, kHeight), background_);
    else
        painter.fillRect(QRect(0, 0, kWidth, kHeight), QColor(40, 70, 130));
    painter.drawPixmap(IconRect(), NoticeIcon());
    painter.setPen(QColor(225, 225, 255));
    painter.drawText(QRect(QPoint(1, 10), QPoint(128, 93)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
}
