// orvix-screenshot: starts the main window on a program folder, reports when its
// first frame was drawn and saves a picture of it.
//
//   orvix-screenshot <program folder> <out.png> [settle ms]
//
// Prints "first-frame-epoch-ns <n>" when the first paint of the main window has
// finished, so a script can time the start-up from before the process began.
#include "engine/EngineFactory.h"
#include "shell/MainFrame.h"
#include "widgets/Skin.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaintProbe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!reported_ && event->type() == QEvent::UpdateRequest) {
            reported_ = true;
            // The update request paints the whole window before it returns.
            QTimer::singleShot(0, [] {
                std::printf("first-frame-epoch-ns %lld\n",
                            static_cast<long long>(QDateTime::currentMSecsSinceEpoch()) * 1000000);
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <program folder> <out.png> [settle ms]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + '/';
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int settleMs = argc > 3 ? std::atoi(argv[3]) : 1500;

    InitSkin(app);
    CMainFrame frame(folder, MapEngineFactory(folder));
    FirstPaintProbe probe;
    frame.installEventFilter(&probe);
    frame.setWindowTitle(QStringLiteral("Orvix2009"));
    frame.resize(1600, 1000);
    frame.show();

    int result = 1;
    QTimer::singleShot(settleMs, [&] {
        result = frame.grab().save(out) ? 0 : 1;
        app.quit();
    });
    QApplication::exec();
    return result;
}
