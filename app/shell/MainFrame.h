/*
 * Declares the main window, which owns the command table, the GPS link and the toolbars, docks and
 * panes around the map view. Other code reaches the frame through the public FrameServices base.
 * GpsLinkHost is a private base, so only the frame itself can pass that interface on, and GPS
 * events come back in through its overrides. The Create and Register methods are private steps,
 * while the getters expose what those steps leave in the pointers below.
 */
#pragma once

#include "engine/EngineFactory.h"
#include "shell/CommandTable.h"
#include "shell/FrameServices.h"
#include "shell/GpsLinkConnection.h"
#include "shell/gps/GpsLink.h"
#include "widgets/Notifier.h"

#include <QBasicTimer>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QToolBar>
#include <memory>

// Pointers need no full definition, so a file that calls into COrvixView, LedClock or Rollup
// through a getter must include that class's header itself.
class COrvixView;
class LedClock;
class Notifier;
class QDockWidget;
class QLabel;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class Rollup;

// The main window: menu, toolbars, status bar, tray icon, clock and the side
// panel with its pages around the map view.
class CMainFrame : public QMainWindow, public FrameServices, private GpsLinkHost
{
    Q_OBJECT
public:
    CMainFrame(QString programFolder, EngineFactory engineFactory, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Null until the frame has set view_, as with the other plain pointers behind the getters.
    COrvixView* View() const { return view_; }
    CommandTable& Commands() { return commands_; }
    // The frame's GPS state: receiver, current fix, satellites, watchdog.
    GpsLink& Gps() { return *gps_; }

    void ToggleFullScreen();
    bool IsFullScreen() const { return fullScreen; }

    // FrameServices
    void ShowNotifier(const QString& text) override;
    void ShowPlaybackToolbar() override;
    void HidePlaybackToolbar() override;
    bool IsGpsConnected() const override;
    void CurrentFixPosition(double& longitude, double& latitude) const override;

    // The decorations, for the pages and the tests.
    QToolBar* MainToolbar() const { return mainToolbar_; }
    QToolBar* ClockBand() const { return clockBand_; }
    QToolBar* PlaybackToolbar() const { return playbackToolbar; }
    QToolBar* FullScreenToolbar() const { return fullScreenToolbar; }
    QDockWidget* MapOperationsBar() const { return mapOperationsBar; }
    QDockWidget* StatusInfoBar() const { return statusInfoBar; }
    QTabWidget* PageTabs() const { return pageTabs; }
    Rollup* InfoRollup() const { return infoRollup; }
    // The index is not checked: pane must be 0, 1 or 2, the three entries of statusPanes_.
    QLabel* StatusPane(int pane) const { return statusPanes_[pane]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void CreateMenu();
    void CreateToolbars();
    void CreateStatusBar();
    void CreateTrayIcon();
    void CreateSidePanel();
    void RegisterFrameCommands();
    QToolBar* CreateFloatingToolbar(const QString& title, const std::vector<int>& commands,
                                    const QPoint& position, Qt::WindowFlags frame = {});
    void RestoreFromFullScreen();
    void ApplyDefaultSplit();
    void ApplyDefaultSplitOnceMaximised();

    // GpsLinkHost
    void PostGpsMessage(int message) override;
    void StartWatchdogTimer(int intervalMs) override;
    void KillWatchdogTimer() override;
    void FixUpdated() override;
    void SatellitesUpdated() override;

    QString programFolder_;
    CommandTable commands_;
    // Gps() dereferences this unchecked, so it must be filled before the first call. Members are
    // destroyed in reverse order, so gpsConnection_ goes before the link, and the link before
    // commands_.
    std::unique_ptr<GpsLink> gps_;
    GpsLinkConnection gpsConnection_;
    // A QBasicTimer has no signal; its ticks arrive in the timerEvent of the object it was started
    // for.
    QBasicTimer watchdogTimer_; // timer 1
    COrvixView* view_ = nullptr;

    bool fullScreen = false;
    QRect savedRect;
    bool savedMaximized = false;
    QWidget* savedMenu = nullptr;
    bool toolbarWasVisible = true;
    bool statusBarWasVisible = true;
    bool rebarWasVisible = true;
    // A QPointer turns null by itself when its object is deleted, so these may be tested at any
    // time without a dangling pointer.
    QPointer<QToolBar> fullScreenToolbar;
    QPointer<QToolBar> playbackToolbar;
    QPointer<Notifier> lastNotifier;
    bool closingDirectly_ = false;
    bool defaultSplitApplied_ = false;
    QPointer<QShortcut> leaveFullScreenShortcut_;

    QToolBar* mainToolbar_ = nullptr;
    QToolBar* clockBand_ = nullptr;
    LedClock* clock_ = nullptr;
    QLabel* statusPanes_[3] = {};
    QSystemTrayIcon* trayIcon_ = nullptr;
    QDockWidget* mapOperationsBar = nullptr;
    QDockWidget* statusInfoBar = nullptr;
    QTabWidget* pageTabs = nullptr;
    Rollup* infoRollup = nullptr;
};
