/*
 * Builds a CMainFrame in a temporary folder with a recording engine in place of the map control,
 * and checks menus, docks, status bar, toolbars and full-screen switching through the frame's
 * accessors. The frame gets its engine from a factory it is given at construction. Much of what is
 * checked depends on window events, so tests run the event loop or wait for a condition after
 * showing, resizing or switching the frame. Each test has its own folder, so stored settings do
 * not leak from one to the next.
 */
#include "shell/MainFrame.h"

#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "gps/registry/GpsDeviceRegistry.h"
#include "shell/CommandIds.h"
#include "shell/MainMenu.h"
#include "shell/OrvixView.h"
#include "widgets/Rollup.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The widget belongs to the parent the frame passes in, while the engine stays with the
        // fixture, so tests can go on reading its calls.
        frame = std::make_unique<CMainFrame>(dir.path() + '/', [this](QWidget* parent) {
            return EngineControl{new QWidget(parent), &engine};
        });
        frame->resize(1200, 800);
        frame->show();
        // Lets the pending show and layout events run before a test reads sizes or engine calls.
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    RecordingKeldaMap engine;
    // Declared last so that the frame goes first, while the engine, prompts and folder it uses
    // still exist.
    std::unique_ptr<CMainFrame> frame;
};

// A frame started with one registered receiver as the default.
class MainFrameWithDeviceTest : public MainFrameTest
{
protected:
    // The device is registered before the base SetUp builds the frame, because the test wants it
    // to be there at start-up, not added to a running frame.
    void SetUp() override
    {
        GpsDeviceRegistry registry(dir.path() + '/');
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Center")));
        registry.Add(MakeGpsDevice(3, 9600, QStringLiteral("车载接收机")), true);
        MainFrameTest::SetUp();
    }
};

// Flattens the menu bar the way the table lists it.
void CollectMenu(const QMenu* menu, CommandTable& table, std::vector<MainMenuEntry>& out,
                 std::vector<QString>& captions, std::vector<bool>& enabled)
{
    // The three lists grow in step, so one index describes the same entry in each; entries without
    // a caption get an empty one. Submenus are walked recursively and closed by a marker: a
    // submenu with two items yields Submenu, Item, Item, SubmenuEnd, four entries.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            out.push_back({MainMenuEntry::Kind::Separator, "", 0});
            captions.emplace_back();
            enabled.push_back(false);
        } else if (action->menu()) {
            out.push_back({MainMenuEntry::Kind::Submenu, "", 0});
            captions.push_back(action->text());
            enabled.push_back(true);
            CollectMenu(action->menu(), table, out, captions, enabled);
            out.push_back({MainMenuEntry::Kind::SubmenuEnd, "", 0});
            captions.emplace_back();
            enabled.push_back(false);
        } else {
            out.push_back({MainMenuEntry::Kind::Item, "", CommandTable::CommandOf(action)});
            captions.push_back(action->text());
            enabled.push_back(action->isEnabled());
        }
    }
}

} // namespace

TEST_F(MainFrameTest, MenuBarFollowsTheMenuTable)
{
    std::vector<MainMenuEntry> built;
    std::vector<QString> captions;
    std::vector<bool> enabled;
    for (QAction* top : frame->menuBar()->actions()) {
        // A top-level menu gets no end marker, unlike a submenu; the next Menu entry or the end of
        // the table closes it.
        built.push_back({MainMenuEntry::Kind::Menu, "", 0});
        captions.push_back(top->text());
        enabled.push_back(true);
        CollectMenu(top->menu(), frame->Commands(), built, captions, enabled);
    }
    const std::vector<MainMenuEntry>& table = MainMenuTable();
    // Has to hold before the loop, which indexes both lists with the same number.
    ASSERT_EQ(built.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(built[i].kind, table[i].kind) << i;
        EXPECT_EQ(built[i].command, table[i].command) << i;
        EXPECT_EQ(captions[i], QString::fromUtf8(table[i].caption)) << i;
        // Checked in one direction only: an item with a handler may still be disabled by its rule.
        if (table[i].kind == MainMenuEntry::Kind::Item &&
            !frame->Commands().HasHandler(table[i].command)) {
            EXPECT_FALSE(enabled[i]) << i;
        }
    }
    EXPECT_FALSE(frame->Commands().State(cmd::PasswordSettings).enabled);
    EXPECT_TRUE(frame->Commands().State(cmd::FullScreen).enabled);
}

TEST_F(MainFrameTest, SidePanelHoldsThePagesInOrder)
{
    QTabWidget* tabs = frame->PageTabs();
    const QStringList labels = {"地图",   "首字母查询", "分类查询",     "关键字查询", "邻域查询",
                                "地址簿", "历史航迹",   "历史规划路径", "历史航线"};
    ASSERT_EQ(tabs->count(), labels.size());
    // The order matters beyond looks, since tabs are also reached by index, as the map sheet tab
    // at 0 is below.
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabText(i), labels[i]);
    EXPECT_EQ(tabs->widget(8)->objectName(), QString("CLaneDlg"));
    Rollup* rollup = frame->InfoRollup();
    ASSERT_EQ(rollup->PageCount(), 3);
    EXPECT_EQ(rollup->PageLabel(0), QString("关于"));
    EXPECT_EQ(rollup->PageLabel(2), QString("星位图"));
    EXPECT_EQ(frame->MapOperationsBar()->windowTitle(), QString("地图操作"));
    EXPECT_EQ(frame->StatusInfoBar()->windowTitle(), QString("状态信息"));
    EXPECT_EQ(frame->dockWidgetArea(frame->StatusInfoBar()), Qt::LeftDockWidgetArea);
}

TEST_F(MainFrameTest, MapUpdateBringsTheMapSheetTabToTheFront)
{
    // Starts from another tab, so that the switch to the first one can be seen.
    frame->PageTabs()->setCurrentIndex(3);
    frame->Commands().Execute(cmd::MapUpdate);
    EXPECT_EQ(frame->PageTabs()->currentIndex(), 0);
}

TEST_F(MainFrameTest, StatusBarNamesTheActiveMeasuringTool)
{
    EXPECT_EQ(frame->StatusPane(0)->text(), QString("Orvix2009"));
    // Tool 1 comes last to show that the plain text returns after a measuring hint.
    for (const auto& [tool, text] :
         {std::pair{3, "坐标量算: 单击地图读取坐标"},
          std::pair{4, "距离量算: 单击地图逐点量算, 双击结束"}, std::pair{1, "Orvix2009"}}) {
        // Set directly on the view, so the pane may change later; hence the wait of up to two
        // seconds.
        frame->View()->mouseTool = tool;
        // A lambda may not capture a structured binding before C++20.
        const QString expected = QString::fromUtf8(text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->StatusPane(0)->text() == expected; }, 2000))
            << tool;
    }
}

TEST_F(MainFrameTest, ViewCreatesTheEngineAndPublishesIt)
{
    EXPECT_EQ(GetEngine(), &engine);
    // The trace is filtered to these three calls and checks their order: the vehicle gets its
    // picture before it is shown, and the greeting comes last.
    EXPECT_EQ(engine.Trace({"SetVehicleBitmap", "ShowVehicle", "Speak"}),
              QStringList({QString("SetVehicleBitmap(\"%1/Arrow.bmp\")").arg(dir.path()),
                           "ShowVehicle(1)", "Speak(\"欢迎使用导航控件!\", 0)"}));
    // Another resize must not set up the engine a second time.
    frame->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(engine.CallCount("SetVehicleBitmap"), 1) << "created once";
}

TEST_F(MainFrameTest, TwoFullScreenTogglesRestoreWindowMenuAndVisibleBars)
{
    // A plain window with a known rectangle gives the restore something definite to return to.
    frame->showNormal();
    frame->setGeometry(100, 80, 1000, 700);
    // Hidden beforehand, to tell restoring the earlier state from simply showing every bar.
    frame->statusBar()->hide();
    QApplication::processEvents();
    const QRect before = frame->geometry();

    frame->ToggleFullScreen();
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_FALSE(frame->menuWidget()->isVisible());
    EXPECT_FALSE(frame->MainToolbar()->isVisible());
    EXPECT_FALSE(frame->MapOperationsBar()->isVisible());
    ASSERT_NE(frame->FullScreenToolbar(), nullptr);

    frame->ToggleFullScreen();
    // The window's return is settled by events, so they must run before the geometry is compared.
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_EQ(frame->geometry(), before);
    EXPECT_TRUE(frame->menuWidget()->isVisible());
    EXPECT_TRUE(frame->MainToolbar()->isVisible());
    EXPECT_TRUE(frame->ClockBand()->isVisible());
    EXPECT_FALSE(frame->statusBar()->isVisible()) << "only bars that were visible come back";
    EXPECT_TRUE(frame->MapOperationsBar()->isVisible());
    EXPECT_TRUE(frame->StatusInfoBar()->isVisible());
    // The toolbar exists just while the frame is full screen.
    EXPECT_EQ(frame->FullScreenToolbar(), nullptr);
}

TEST_F(MainFrameTest, FullScreenToolbarIsAToolWindowOfTheFrameWithoutCloseBox)
{
    frame->ToggleFullScreen();
    QApplication::processEvents();
    QToolBar* toolbar = frame->FullScreenToolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(toolbar->isWindow());
    EXPECT_EQ(toolbar->parentWidget(), frame.get());
    EXPECT_EQ(toolbar->windowType(), Qt::Tool);
    EXPECT_TRUE(toolbar->windowFlags() & Qt::FramelessWindowHint) << "no close box";
    // The native window must exist before its transient parent can be asked for.
    ASSERT_NE(toolbar->windowHandle(), nullptr);
    EXPECT_EQ(toolbar->windowHandle()->transientParent(), frame->windowHandle())
        << "stacked with the frame, not with a hidden window";
    EXPECT_TRUE(frame->windowState() & Qt::WindowFullScreen)
        << "the toolbar is shown once the frame is full screen";
}

TEST_F(MainFrameTest, KeysEnterAndLeaveFullScreenRestoringTheMaximisedWindow)
{
    frame->showMaximized();
    QApplication::processEvents();
    // The frame must be active before key presses can be expected to work as shortcuts.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const QRect maximised = frame->geometry();

    // Keys go to the window and not to a widget, so the test need not pick one that has the focus.
    QTest::keyClick(frame->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(frame->IsFullScreen()) << "Esc does nothing while windowed";

    QTest::keyClick(frame->windowHandle(), Qt::Key_F11);
    ASSERT_TRUE(frame->IsFullScreen());
    QTest::keyClick(frame->windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->geometry(), maximised);

    // F11 works both ways, while Esc only leaves full screen.
    QTest::keyClick(frame->windowHandle(), Qt::Key_F11);
    ASSERT_TRUE(frame->IsFullScreen());
    QTest::keyClick(frame->windowHandle(), Qt::Key_F11);
    EXPECT_FALSE(frame->IsFullScreen());
}

TEST_F(MainFrameTest, ClosingInFullScreenRestoresFirst)
{
    frame->ToggleFullScreen();
    frame->close();
    EXPECT_FALSE(frame->IsFullScreen());
    // isHidden, not isVisible: the children of a closed window are not visible in any case,
    // whereas isHidden tells whether the menu itself was left hidden.
    EXPECT_FALSE(frame->menuWidget()->isHidden());
}

TEST_F(MainFrameTest, PlaybackToolbarIsCreatedOnceAndKept)
{
    // Null until it is first asked for; after that, hiding keeps the same object.
    EXPECT_EQ(frame->PlaybackToolbar(), nullptr);
    frame->ShowPlaybackToolbar();
    QToolBar* toolbar = frame->PlaybackToolbar();
    ASSERT_NE(toolbar, nullptr);
    frame->HidePlaybackToolbar();
    EXPECT_FALSE(toolbar->isVisible());
    frame->ShowPlaybackToolbar();
    EXPECT_EQ(frame->PlaybackToolbar(), toolbar);
    EXPECT_TRUE(toolbar->isVisible());
    // Reads the command numbers back from the actions, which checks the buttons and their order at
    // once.
    QStringList ids;
    for (QAction* a : toolbar->actions())
        ids << QString::number(CommandTable::CommandOf(a));
    EXPECT_EQ(ids, QStringList({"32901", "108", "109", "32859"}));
}

TEST_F(MainFrameWithDeviceTest, ConnectIsUsableRightAfterStartUp)
{
    // Both widgets are found by object name, so renaming them breaks this test.
    auto* connect = frame->findChild<QPushButton*>(QStringLiteral("connectButton"));
    auto* devices = frame->findChild<QComboBox*>(QStringLiteral("deviceList"));
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->currentText(), QString("车载接收机"));
    // Usable without the user choosing a device first, because the default one is already
    // selected.
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_EQ(connect->text(), QString("连接"));
}

// The maximised frame on a 1920 x 1080 screen.
TEST_F(MainFrameTest, SidePanelShowsWholeTabLabelsAndTheGpsButtons)
{
    frame->resize(1920, 1061);
    QApplication::processEvents();

    QTabBar* tabs = frame->PageTabs()->tabBar();
    // When the tabs do not fit, the bar shows scroll buttons over its right end. The usable width
    // then ends at the leftmost visible one.
    int visibleRight = tabs->width();
    for (const QToolButton* scroll : tabs->findChildren<QToolButton*>())
        if (scroll->isVisible())
            visibleRight = std::min(visibleRight, scroll->x());
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab = tabs->tabRect(i);
        // A tab must end before the edge or start at or beyond it. With the edge at 300, a tab
        // from 280 to 340 fails, and one starting at 300 passes as it is wholly out of sight.
        EXPECT_TRUE(tab.right() < visibleRight || tab.left() >= visibleRight)
            << tabs->tabText(i).toStdString() << " is cut";
    }
    EXPECT_EQ(frame->ClockBand()->widgetForAction(frame->ClockBand()->actions().first())->width(),
              frame->MapOperationsBar()->width() - 5);

    const auto* scroll = frame->InfoRollup()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const char* name : {"connectButton", "wizardButton"}) {
        const auto* button = frame->InfoRollup()->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        // The button's rectangle in viewport coordinates; one that needs scrolling to be seen,
        // even in part, falls outside.
        const QRect inViewport(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport)) << name;
    }
}
// Started at its default size and then maximised, as the program does.
TEST(MainFrameSplitTest, MaximisedFrameKeepsTheDefaultSidePanelSplit)
{
    // Builds its own frame, because the fixture resizes its frame and the split must come from the
    // default size.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    RecordingKeldaMap engine;
    CMainFrame frame(dir.path() + '/', [&engine](QWidget* parent) {
        return EngineControl{new QWidget(parent), &engine};
    });
    frame.show();
    QApplication::processEvents();
    frame.showMaximized();
    const auto ratio = [&frame] {
        return double(frame.StatusInfoBar()->height()) / frame.MapOperationsBar()->height();
    };
    // 435 / 580 is 0.75, so ratios between 0.70 and 0.80 pass. The wait gives the maximised layout
    // up to a second to settle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(ratio() - 435.0 / 580.0) < 0.05; }, 1000))
        << ratio();
}
