#pragma once

#include "engine/EngineFactory.h"
#include "shell/InstanceLock.h"

#include <memory>

class CMainFrame;
class QApplication;

// The application object: the single-instance check, the skin, the splash and
// the main window; and their release at exit.
class COrvixApp
{
public:
    COrvixApp(QApplication& app, QString programFolder, EngineFactory engineFactory,
              const QString& lockFolder = {});
    ~COrvixApp();

    // The start sequence; false ends the program.
    bool InitInstance();
    // Releases the instance lock; the exit code.
    int ExitInstance();

    CMainFrame* MainWindow() const { return frame_.get(); }

private:
    QApplication& app_;
    QString programFolder_;
    EngineFactory engineFactory_;
    InstanceLock instanceLock_;
    std::unique_ptr<CMainFrame> frame_;
};
