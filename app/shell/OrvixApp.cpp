/*
 * Runs the program's start and end: translations come first, then the single-instance lock, the
 * skin, the splash and the main window, and ExitInstance takes the window down again.
 */
#include "shell/OrvixApp.h"

#include "shell/MainFrame.h"
#include "widgets/QtTranslations.h"
#include "widgets/Skin.h"
#include "widgets/Splash.h"
#include "widgets/UserPrompts.h"

#include <QApplication>

COrvixApp::COrvixApp(QApplication& app, QString programFolder, EngineFactory engineFactory,
                     const QString& lockFolder)
    : app_(app), programFolder_(std::move(programFolder)), engineFactory_(std::move(engineFactory)),
      instanceLock_(lockFolder)
{
}

// Defaulted here because the header only forward-declares CMainFrame, and unique_ptr needs the
// full type to delete it.
COrvixApp::~COrvixApp() = default;

bool COrvixApp::InitInstance()
{
    // Before the first message box, so its buttons already read Chinese.
    InstallQtChineseTranslations(app_, programFolder_);
    if (!instanceLock_.TryAcquire()) {
        Prompts().Message(QStringLiteral("应用程序已经在运行!"), UserPrompts::Icon::Exclamation);
        return false;
    }
    QApplication::setApplicationName(QStringLiteral("Orvix"));
    QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
    InitSkin(app_);
    ShowSplash();

    frame_ = std::make_unique<CMainFrame>(programFolder_, engineFactory_);
    frame_->show();
    frame_->setWindowTitle(QStringLiteral("Orvix2009"));
    frame_->showMaximized();
    return true;
}

int COrvixApp::ExitInstance()
{
    // The window goes while the lock is still held, so a second copy cannot start during the
    // teardown.
    frame_.reset();
    instanceLock_.Release();
    return 0;
}
