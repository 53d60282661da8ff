#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// The notice text as shown: at most 50 GBK bytes (never ending inside a
// two-byte character), followed by "..." when it was longer.
QString CutNoticeText(const QString& text);

// A small notice that slides into view at the corner of the work area beside
// the task bar, stays four seconds and slides away, then deletes itself. A
// notice shown while `previous` is still on screen is placed against it.
class Notifier : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 115;
    static constexpr int kStepPixels = 2;
    static constexpr int kStepMs = 2;
    static constexpr int kStayMs = 4000;

    Notifier(const QString& text, const QString& background, Notifier* previous);

    // Where icon 250 lies in the notice, behind the text.
    static QRect IconRect();

    // The final rectangle of the notice on the screen.
    QRect TargetGeometry() const { return target_; }
    bool IsShowing() const { return phase_ != Phase::Gone; }
    QString Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Phase
    {
        Growing,
        Staying,
        Shrinking,
        Gone
    };
    enum class Edge
    {
        Bottom,
        Top,
        Left,
        Right
    };

    void Step();
    void ApplyExtent();
    static Edge TaskBarEdge(const QRect& screen, const QRect& work);

    QString text_;
    QPixmap background_;
    QRect target_;
    Edge edge_ = Edge::Bottom;
    int extent_ = 0;
    Phase phase_ = Phase::Growing;
    QTimer* timer_;
};
