#include "shell/MainFrame.h"

#include "common/SetAside.h"
#include "engine/EngineHandle.h"
#include "shell/AboutDialog.h"
#include "shell/CommandIds.h"
#include "shell/MainMenu.h"
#include "shell/OrvixView.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"
#include "shell/SidePanelPages.h"
#include "shell/ToolbarIcons.h"
#include "widgets/LedClock.h"
#include "widgets/Notifier.h"
#include "widgets/Rollup.h"
#include "widgets/UserPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

namespace {

constexpr int kSidePanelWidth = 280;
constexpr int kMapOperationsHeight = 580;
constexpr int kStatusInfoHeight = 435;
constexpr int kToolbarIdleUpdateMs = 250;
constexpr int kSheetsReloadDelayMs = 1000;

const char* const kMakerCaption = "中国 · 北京 · www.orvix.example";
const char* const kMakerAddress = "http://www.orvix.example/";

QIcon ProgramIcon()
{
    return ToolbarIcon(cmd::StartNavigation);
}

// Status pane 0 names a measuring tool while it is active.
QString MouseToolStatusText(int tool)
{
    switch (tool) {
    case MouseTool::MeasureCoordinate:
        return QStringLiteral("坐标量算: 单击地图读取坐标");
    case MouseTool::MeasureDistance:
        return QStringLiteral("距离量算: 单击地图逐点量算, 双击结束");
    default:
        return QStringLiteral("Orvix2009");
    }
}

// The narrowest side-panel width from kSidePanelWidth on at which the visible
// part of the page tabs ends between two tabs: no label is cut at the scroll
// buttons.
int SidePanelWidth(const QTabWidget& tabs)
{
    const QTabBar* bar = tabs.tabBar();
    // The two scroll buttons share a border pixel.
    const int buttons =
        2 * bar->style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, bar) - 1;
    for (int i = 0; i < bar->count(); ++i) {
        const int right = bar->tabRect(i).right() + 1 - bar->tabRect(0).left();
        if (i + 1 == bar->count())
            return std::max(kSidePanelWidth, right); // all tabs fit: no scroll buttons
        if (right + buttons >= kSidePanelWidth)
            return right + buttons;
    }
    return kSidePanelWidth;
}

} // namespace

CMainFrame::CMainFrame(QString programFolder, EngineFactory engineFactory, QWidget* parent)
    : QMainWindow(parent), programFolder_(std::move(programFolder)), commands_(this),
      gps_(std::make_unique<GpsLink>(
          static_cast<GpsLinkHost&>(*this), [] { return GetEngine(); }, Prompts(), programFolder_)),
      gpsConnection_(*gps_)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(ProgramIcon());
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    view_ = new COrvixView(programFolder_, std::move(engineFactory), commands_, this);
    setCentralWidget(view_);

    RegisterFrameCommands();
    CreateToolbars();
    CreateStatusBar();
    CreateTrayIcon();
    CreateMenu();
    // The GPS status page applies its button rule as it is built, so the
    // connection must already be there.
    SetFrameGpsConnection(&gpsConnection_);
    CreateSidePanel();
    SetFrame(this);
    SetPromptParent(this);

    // The map-sheet page loads its catalogue once the frame is up.
    QTimer::singleShot(kSheetsReloadDelayMs, this, [this] {
        SendPrivateMessage(FindPage(PageRole::MapSheets), WM_SHEETS_RELOAD);
        // Stored files the engine found damaged while it loaded were kept aside.
        const std::vector<SetAsideFile> setAside = TakeSetAsideFiles();
        if (!setAside.empty())
            ShowNotifier(SetAsideNotice(setAside));
    });
}

CMainFrame::~CMainFrame()
{
    // No receiver thread may reach the frame once its destruction has begun.
    gps_->StopReceiver();
    if (FrameGpsConnection() == &gpsConnection_)
        SetFrameGpsConnection(nullptr);
    if (Frame() == this)
        SetFrame(nullptr);
    delete fullScreenToolbar.data();
    delete playbackToolbar.data();
}

void CMainFrame::RegisterFrameCommands()
{
    commands_.SetHandler(cmd::FullScreen, [this] { ToggleFullScreen(); });
    auto* toggleFullScreen = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(toggleFullScreen, &QShortcut::activated, this, [this] { ToggleFullScreen(); });
    commands_.SetHandler(cmd::MapUpdate, [this] {
        // The answer shows in the map-sheet tree: bring it to the front.
        if (QWidget* sheets = qobject_cast<QWidget*>(FindPage(PageRole::MapSheets))) {
            if (pageTabs->indexOf(sheets) >= 0)
                pageTabs->setCurrentWidget(sheets);
        }
        mapOperationsBar->raise();
        SendPrivateMessage(FindPage(PageRole::MapSheets), WM_SHEETS_CHECK);
    });
    commands_.SetHandler(cmd::About, [this] {
        AboutDialog about(this);
        about.exec();
    });
    commands_.SetHandler(cmd::Exit, [this] {
        closingDirectly_ = true;
        close();
    });
}

void CMainFrame::CreateMenu()
{
    QMenuBar* bar = menuBar();
    QMenu* top = nullptr;
    QMenu* current = nullptr;
    for (const MainMenuEntry& entry : MainMenuTable()) {
        const QString caption = QString::fromUtf8(entry.caption);
        switch (entry.kind) {
        case MainMenuEntry::Kind::Menu:
            top = bar->addMenu(caption);
            current = top;
            commands_.UpdateOnShow(top);
            break;
        case MainMenuEntry::Kind::Submenu:
            current = top->addMenu(caption);
            commands_.UpdateOnShow(current);
            break;
        case MainMenuEntry::Kind::SubmenuEnd:
            current = top;
            break;
        case MainMenuEntry::Kind::Item: {
            QAction* action = commands_.Action(entry.command, caption);
            action->setText(caption);
            current->addAction(action);
            break;
        }
        case MainMenuEntry::Kind::Separator:
            current->addSeparator();
            break;
        }
    }
    // Items of commands nobody handles are disabled before any menu opens.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        commands_.UpdateMenu(menu);
}

void CMainFrame::CreateToolbars()
{
    mainToolbar_ = new QToolBar(QStringLiteral("工具栏"), this);
    mainToolbar_->setObjectName(QStringLiteral("mainToolbar"));
    mainToolbar_->setIconSize(QSize(32, 32));
    mainToolbar_->setMovable(true);
    for (int id : MainToolbarCommands()) {
        if (id == 0) {
            mainToolbar_->addSeparator();
            continue;
        }
        // The toolbar shares the menu's action where the command is the same.
        QAction* action = commands_.Action(id, QString::fromUtf8(ToolbarToolTip(id)));
        action->setIcon(ToolbarIcon(id));
        action->setToolTip(QString::fromUtf8(ToolbarToolTip(id)));
        mainToolbar_->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, mainToolbar_);

    clockBand_ = new QToolBar(QStringLiteral("时钟"), this);
    clockBand_->setObjectName(QStringLiteral("clockBand"));
    clockBand_->setMovable(false);
    clock_ = new LedClock(clockBand_);
    clockBand_->addWidget(clock_);
    addToolBar(Qt::TopToolBarArea, clockBand_);

    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] {
        commands_.UpdateActions(mainToolbar_->actions());
        if (playbackToolbar)
            commands_.UpdateActions(playbackToolbar->actions());
        statusPanes_[0]->setText(MouseToolStatusText(view_->mouseTool));
    });
    idle->start(kToolbarIdleUpdateMs);
}

void CMainFrame::CreateStatusBar()
{
    const char* const texts[3] = {"Orvix2009", kMakerCaption, kMakerAddress};
    for (int pane = 0; pane < 3; ++pane) {
        statusPanes_[pane] = new QLabel(QString::fromUtf8(texts[pane]), this);
        statusBar()->addWidget(statusPanes_[pane]);
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Each pane is half as wide as the client area; the bar clips the rest.
    for (QLabel* pane : statusPanes_)
        pane->setFixedWidth(width() / 2);
    ApplyDefaultSplitOnceMaximised();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ApplyDefaultSplitOnceMaximised();
}

void CMainFrame::ApplyDefaultSplitOnceMaximised()
{
    // The side panel's split is meant for the window as the user first sees
    // it, maximised: set at the smaller start size it is squeezed out of
    // proportion, and the status panel would hide the GPS page's buttons.
    // The window manager reports the new size and the new state in either order.
    if (defaultSplitApplied_ || !isMaximized())
        return;
    defaultSplitApplied_ = true;
    QTimer::singleShot(0, this, [this] { ApplyDefaultSplit(); });
}

void CMainFrame::ApplyDefaultSplit()
{
    resizeDocks({mapOperationsBar, statusInfoBar}, {kMapOperationsHeight, kStatusInfoHeight},
                Qt::Vertical);
}

void CMainFrame::CreateTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon_ = new QSystemTrayIcon(ProgramIcon(), this);
    trayIcon_->setToolTip(QStringLiteral("Orvix2009"));
    trayIcon_->show();
}

void CMainFrame::CreateSidePanel()
{
    mapOperationsBar = new QDockWidget(QStringLiteral("地图操作"), this);
    mapOperationsBar->setObjectName(QStringLiteral("mapOperationsBar"));
    statusInfoBar = new QDockWidget(QStringLiteral("状态信息"), this);
    statusInfoBar->setObjectName(QStringLiteral("statusInfoBar"));
    for (QDockWidget* bar : {mapOperationsBar, statusInfoBar}) {
        bar->setAllowedAreas(Qt::AllDockWidgetAreas);
        bar->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    }

    pageTabs = new QTabWidget(mapOperationsBar);
    pageTabs->setObjectName(QStringLiteral("pageTabs"));
    pageTabs->setUsesScrollButtons(true);
    for (const SidePanelPage& page : MapOperationsPages(programFolder_)) {
        QWidget* widget = page.create(pageTabs);
        widget->setObjectName(QString::fromLatin1(page.className));
        pageTabs->addTab(widget, QString::fromUtf8(page.label));
    }
    mapOperationsBar->setWidget(pageTabs);

    infoRollup = new Rollup(statusInfoBar);
    infoRollup->setObjectName(QStringLiteral("infoRollup"));
    for (const SidePanelPage& page : StatusInfoPages(programFolder_)) {
        QWidget* widget = page.create(infoRollup);
        widget->setObjectName(QString::fromLatin1(page.className));
        infoRollup->AddPage(QString::fromUtf8(page.label), widget);
    }
    statusInfoBar->setWidget(infoRollup);

    addDockWidget(Qt::LeftDockWidgetArea, mapOperationsBar);
    splitDockWidget(mapOperationsBar, statusInfoBar, Qt::Vertical);
    const int width = SidePanelWidth(*pageTabs);
    resizeDocks({mapOperationsBar, statusInfoBar}, {width, width}, Qt::Horizontal);
    clock_->setFixedWidth(width - 5);
    ApplyDefaultSplit();
}

QToolBar* CMainFrame::CreateFloatingToolbar(const QString& title, const std::vector<int>& commands,
                                            const QPoint& position, Qt::WindowFlags frame)
{
    // A tool window of the frame stays above it and leaves it the keys. It is
    // not in the frame's layout, so it has no handle to drag it there.
    auto* toolbar = new QToolBar(title, this);
    toolbar->setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus | frame);
    toolbar->setMovable(false);
    toolbar->setWindowTitle(title);
    toolbar->setIconSize(QSize(32, 32));
    for (int id : commands) {
        QAction* action = commands_.Action(id, QString::fromUtf8(ToolbarToolTip(id)));
        action->setIcon(ToolbarIcon(id));
        toolbar->addAction(action);
    }
    commands_.UpdateActions(toolbar->actions());
    toolbar->move(position);
    toolbar->show();
    return toolbar;
}

void CMainFrame::ToggleFullScreen()
{
    if (fullScreen) {
        RestoreFromFullScreen();
        return;
    }
    toolbarWasVisible = mainToolbar_->isVisible();
    statusBarWasVisible = statusBar()->isVisible();
    rebarWasVisible = clockBand_->isVisible();
    mainToolbar_->hide();
    statusBar()->hide();
    clockBand_->hide();
    mapOperationsBar->hide();
    statusInfoBar->hide();

    savedMaximized = isMaximized();
    savedRect = savedMaximized ? normalGeometry() : geometry();
    savedMenu = menuWidget();
    savedMenu->hide();
    showFullScreen();
    fullScreen = true;
    // Esc belongs to the pages while windowed (even a disabled shortcut would
    // take it), so it is bound only while full screen.
    leaveFullScreenShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leaveFullScreenShortcut_, &QShortcut::activated, this, [this] { ToggleFullScreen(); });

    // Created once the frame covers the screen, so the toolbar is stacked above it.
    // Without a frame there is no close box: the user can never lose the only
    // way out on screen.
    fullScreenToolbar = CreateFloatingToolbar(QStringLiteral("全屏"), {cmd::FullScreen}, {30, 20},
                                              Qt::FramelessWindowHint);
}

void CMainFrame::RestoreFromFullScreen()
{
    savedMenu->show();
    delete fullScreenToolbar.data();
    showNormal();
    mainToolbar_->setVisible(toolbarWasVisible);
    statusBar()->setVisible(statusBarWasVisible);
    clockBand_->setVisible(rebarWasVisible);
    mapOperationsBar->show();
    statusInfoBar->show();
    setGeometry(savedRect);
    if (savedMaximized)
        showMaximized();
    // The toolbar window is gone; the frame takes the keys back.
    activateWindow();
    fullScreen = false;
    leaveFullScreenShortcut_->deleteLater();
}

void CMainFrame::ShowNotifier(const QString& text)
{
    if (text.isEmpty())
        return;
    auto* notice = new Notifier(CutNoticeText(text), programFolder_ + QStringLiteral("MSGBKG.bmp"),
                                lastNotifier.data());
    lastNotifier = notice;
}

void CMainFrame::ShowPlaybackToolbar()
{
    if (playbackToolbar) {
        playbackToolbar->show();
        return;
    }
    playbackToolbar = CreateFloatingToolbar(
        QStringLiteral("回放"),
        {cmd::PlaybackPlay, cmd::PlaybackPause, cmd::PlaybackStop, cmd::PlaybackClear}, {100, 150});
}

void CMainFrame::HidePlaybackToolbar()
{
    if (playbackToolbar)
        playbackToolbar->hide();
}

bool CMainFrame::IsGpsConnected() const
{
    return gps_->IsConnected();
}

void CMainFrame::CurrentFixPosition(double& longitude, double& latitude) const
{
    const GPSFix fix = gps_->CurrentFix();
    longitude = fix.longitude;
    latitude = fix.latitude;
}

void CMainFrame::PostGpsMessage(int message)
{
    PostPrivateMessage(this, message);
}

void CMainFrame::StartWatchdogTimer(int intervalMs)
{
    watchdogTimer_.start(intervalMs, this);
}

void CMainFrame::KillWatchdogTimer()
{
    watchdogTimer_.stop();
}

void CMainFrame::FixUpdated()
{
    SendPrivateMessage(FindPage(PageRole::GpsStatus), WM_GPS_FIX);
    view_->setFocus();
}

void CMainFrame::SatellitesUpdated()
{
    SendPrivateMessage(FindPage(PageRole::SkyPlot), WM_GPS_SATELLITES);
}

bool CMainFrame::event(QEvent* event)
{
    if (const PrivateMessage* message = AsPrivateMessage(event)) {
        if (message->Message() == WM_GPS_FIX) {
            gps_->OnGpsFix();
            return true;
        }
        if (message->Message() == WM_GPS_SATELLITES) {
            gps_->OnGpsSatellites();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == watchdogTimer_.timerId()) {
        const bool hadReceiver = gps_->HasReceiver();
        gps_->OnWatchdogTimer();
        // A dropped receiver changes the status page's button.
        if (hadReceiver && !gps_->HasReceiver())
            SendPrivateMessage(FindPage(PageRole::GpsStatus), WM_GPS_FIX);
        return;
    }
    QMainWindow::timerEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!closingDirectly_) {
        gps_->StopReceiver();
        if (fullScreen)
            RestoreFromFullScreen();
    }
    QMainWindow::closeEvent(event);
}
