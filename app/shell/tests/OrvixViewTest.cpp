#include "shell/OrvixView.h"

#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "navigation/workflow/PlaybackKind.h"
#include "navigation/workflow/testing/FakeFrameServices.h"
#include "shell/CommandIds.h"
#include "shell/PrivateMessage.h"
#include "shell/view/MapMenuIds.h"
#include "shell/view/MapMenus.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Collects what the view hands to the system's handler.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

// What a right-click menu showed: its name and, per item, text and state.
struct ShownMenu
{
    QString name;
    QStringList items;
    QSet<int> enabled;
};

class OrvixViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        playbackKind = playback::kNothing;
        window.resize(801, 601);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        view = new COrvixView(
            dir.path() + '/',
            [this](QWidget* parent) {
                return EngineControl{new QWidget(parent), &engine};
            },
            commands, &window);
        layout->addWidget(view, 1);
        window.show();
        QApplication::processEvents();
        view->resize(801, 601);
        QApplication::processEvents();
        engine.ClearCalls();
        view->SetMenuPresenter([this](QMenu& menu, const QPoint&) {
            shown = {menu.objectName(), {}, {}};
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                shown.items << action->text();
                if (!action->isSeparator() && action->isEnabled())
                    shown.enabled << action->data().toInt();
                if (!action->isSeparator() && action->data().toInt() == choose)
                    chosen = action;
            }
            return chosen;
        });
    }
    void TearDown() override { playbackKind = playback::kNothing; }

    QWidget* EngineWidget() const { return view->findChild<QWidget*>("KeldaMap10111"); }

    void RightClick(QPoint at)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, at, EngineWidget()->mapToGlobal(at),
                            Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(EngineWidget(), &release);
    }

    void Wheel(int delta)
    {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(EngineWidget(), &wheel);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeFrameServices frame;
    RecordingKeldaMap engine;
    CommandTable commands;
    QWidget window;
    QLineEdit* field = nullptr;
    COrvixView* view = nullptr;
    ShownMenu shown;
    int choose = 0; // command the scripted menu picks; 0 = none
};

} // namespace

TEST_F(OrvixViewTest, CommandsWaitForTheEngine)
{
    CommandTable table;
    COrvixView failing(
        dir.path() + '/', [](QWidget*) { return EngineControl{}; }, table);
    failing.resize(300, 200);
    failing.show();
    QApplication::processEvents();
    EXPECT_EQ(prompts.messages, QStringList({"初始化KeldaMap控件失败!"}));
    for (int id : {cmd::NorthUp, cmd::ToolbarDay, cmd::MoveToCentre, cmd::LayerControl,
                   cmd::StartNavigation, cmd::PlaybackClear, cmd::NavigationSettings})
        EXPECT_FALSE(table.State(id).enabled) << id;
    EXPECT_TRUE(table.State(cmd::Manual).enabled);
    EXPECT_TRUE(commands.State(cmd::LayerControl).enabled);
}

TEST_F(OrvixViewTest, ViewAngleChosenTwiceIsClearedUntilTheNextMenuUpdate)
{
    commands.Execute(cmd::ToolbarNorthUp);
    EXPECT_EQ(view->northUpSelected, 1);
    commands.Execute(cmd::ToolbarNorthUp);
    EXPECT_EQ(view->northUpSelected, 0);
    EXPECT_EQ(engine.Trace({"SetViewOffset", "SetViewMode"}),
              QStringList({"SetViewOffset(0, 0, 0, 0)", "SetViewMode(1)"}));

    engine.SetResult("GetViewMode", 1);
    EXPECT_TRUE(commands.State(cmd::NorthUp).checked);
    EXPECT_EQ(view->northUpSelected, 1);

    engine.ClearCalls();
    view->SelectViewAngle(COrvixView::ViewAngle::BirdsEye);
    EXPECT_EQ(engine.Trace({"SetViewOffset", "SetViewMode"}),
              QStringList({"SetViewOffset(0, 50, 0, 0)", "SetViewMode(3)"}));
    engine.SetResult("GetViewMode", 3);
    EXPECT_TRUE(commands.State(cmd::BirdsEye).checked);
    EXPECT_FALSE(commands.State(cmd::NorthUp).checked);
    EXPECT_FALSE(commands.State(cmd::HeadingUp).checked);
    engine.SetResult("GetViewMode", 7);
    EXPECT_TRUE(commands.State(cmd::NorthUp).checked) << "any other mode reads as north-up";
    EXPECT_FALSE(commands.Action(cmd::ToolbarBirdsEye)->isCheckable());
}

TEST_F(OrvixViewTest, ColoursToggleAndChecksFollowTheEngine)
{
    commands.Execute(cmd::ToolbarNight);
    commands.Execute(cmd::Day);
    commands.Execute(cmd::Day);
    EXPECT_EQ(engine.Trace({"SetDisplayMode"}),
              QStringList({"SetDisplayMode(1)", "SetDisplayMode(0)"}));
    EXPECT_EQ(view->daySelected, 0);
    engine.SetResult("GetDisplayMode", 1);
    EXPECT_TRUE(commands.State(cmd::Night).checked);
    EXPECT_FALSE(commands.State(cmd::Day).checked);
}

TEST_F(OrvixViewTest, MouseTools)
{
    struct Case
    {
        int before;
        int command;
        int set;
    };
    const Case cases[] = {
        {1, cmd::MoveToCentre, 0},      {0, cmd::MoveToCentre, 1},
        {2, cmd::MoveToCentre, 1},      {1, cmd::AutoRoam, 2},
        {2, cmd::AutoRoam, 1},          {3, cmd::CoordinateMeasure, 1},
        {1, cmd::CoordinateMeasure, 3}, {4, cmd::DistanceMeasure, 1},
        {3, cmd::DistanceMeasure, 4},
    };
    for (const Case& c : cases) {
        engine.ClearCalls();
        view->mouseTool = c.before;
        engine.SetResult("GetMouseTool", c.set);
        commands.Execute(c.command);
        EXPECT_EQ(engine.Trace({"SetMouseTool"}),
                  QStringList({QString("SetMouseTool(%1)").arg(c.set)}))
            << c.before << " " << c.command;
        EXPECT_EQ(view->mouseTool, c.set) << "refreshed from the engine";
    }
    view->mouseTool = 2;
    EXPECT_TRUE(commands.State(cmd::AutoRoam).checked);
    EXPECT_FALSE(commands.State(cmd::MoveToCentre).checked);
}

TEST_F(OrvixViewTest, RouteLineEditingOffForgetsTheRouteLine)
{
    engine.SetResult("GetMouseTool", 1);
    commands.Execute(cmd::RouteLineSettings);
    EXPECT_EQ(view->routeLineEditing, 1);
    EXPECT_EQ(engine.CallCount("ClearRouteLine"), 0);
    EXPECT_TRUE(commands.State(cmd::RouteLineSettings).checked);
    view->mouseTool = 3;
    EXPECT_FALSE(commands.State(cmd::RouteLineSettings).checked) << "only with the centre tool";

    view->waypoints = {{1, 41904000, 14364000, "航路点1"}};
    view->loadedRouteLine = 2;
    engine.ClearCalls();
    commands.Execute(cmd::RouteLineSettings);
    EXPECT_EQ(view->routeLineEditing, 0);
    EXPECT_TRUE(view->waypoints.empty());
    EXPECT_EQ(view->loadedRouteLine, 0);
    EXPECT_EQ(engine.Trace({"ClearRouteLine", "SetMouseTool"}),
              QStringList({"ClearRouteLine()", "SetMouseTool(1)"}));
    EXPECT_EQ(view->mouseTool, 1);

    engine.SetResult("IsRouteLineNavigating", true);
    EXPECT_FALSE(commands.State(cmd::RouteLineSettings).enabled);
}

TEST_F(OrvixViewTest, WheelZoomsAroundTheCentre)
{
    Wheel(-120);
    Wheel(120);
    Wheel(0);
    EXPECT_EQ(engine.Trace({"ZoomAt"}),
              QStringList({"ZoomAt(0.75, 400, 300, 0)", "ZoomAt(1.5, 400, 300, 0)"}));
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(OrvixViewTest, ArrowKeysPanOnRelease)
{
    view->setFocus();
    QTest::keyPress(view, Qt::Key_Left);
    EXPECT_EQ(engine.CallCount("PanBy"), 0) << "nothing on the press";
    QTest::keyRelease(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(engine.Trace({"PanBy"}),
              QStringList({"PanBy(-50, 0)", "PanBy(0, -50)", "PanBy(50, 0)", "PanBy(0, 50)"}));
}

TEST_F(OrvixViewTest, MouseOverTheMapTakesTheFocusFromTextFields)
{
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), EngineWidget()->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(EngineWidget(), &move);
    EXPECT_TRUE(view->hasFocus());
}

TEST_F(OrvixViewTest, MeasuringShortcutsLeaveCtrlCToTextFields)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    engine.SetResult("GetMouseTool", 0);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(engine.CallCount("SetMouseTool"), 0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(engine.Trace({"SetMouseTool"}), QStringList({"SetMouseTool(0)", "SetMouseTool(4)"}));
}

TEST_F(OrvixViewTest, DoubleClickReturnsToTheCentreTool)
{
    view->mouseTool = 4;
    engine.SetResult("GetMouseTool", 1);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5),
                      EngineWidget()->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(EngineWidget(), &click);
    EXPECT_EQ(engine.Trace({"SetMouseTool", "RefreshOverlays", "RedrawMap"}),
              QStringList({"SetMouseTool(1)", "RefreshOverlays()", "RedrawMap()"}));
    EXPECT_EQ(view->mouseTool, 1);
}

TEST_F(OrvixViewTest, RightClickOnAViaPointOpensTheViaPointMenu)
{
    engine.SetResult("ScreenToLongitude", 116.4);
    engine.SetResult("ScreenToLatitude", 39.9);
    engine.SetResult("FindViaPoint", 2);
    engine.SetResult("DeleteViaPoint", true);
    view->savedPathNumber = 3;
    choose = cmd::DeleteViaPoint;
    RightClick({40, 30});
    EXPECT_EQ(shown.name, QString("menu233"));
    EXPECT_EQ(shown.items, QStringList({"删除途经点", "清除途经点"}));
    EXPECT_EQ(shown.enabled, QSet<int>({cmd::DeleteViaPoint, cmd::ClearViaPoints}));
    EXPECT_EQ(engine.Trace({"DeleteViaPoint"}), QStringList({"DeleteViaPoint(2)"}));
    EXPECT_EQ(view->savedPathNumber, 0);
    EXPECT_TRUE(view->hasFocus());

    choose = cmd::ClearViaPoints;
    view->savedPathNumber = 3;
    RightClick({40, 30});
    EXPECT_EQ(engine.CallCount("ClearViaPoints"), 1);
    EXPECT_EQ(view->savedPathNumber, 0);
}

TEST_F(OrvixViewTest, RightClickWhileEditingARouteLineOpensTheRouteLineMenu)
{
    int executed = 0;
    for (const MapMenuItem& item : RouteLineMenuItems()) {
        if (item.command != 0)
            commands.SetHandler(item.command, [&executed, id = item.command] { executed = id; });
    }
    engine.SetResult("ScreenToLongitude", 116.4);
    engine.SetResult("ScreenToLatitude", 39.9);
    engine.SetResult("FindViaPoint", 1);
    engine.SetResult("GetRouteLinePointCount", 0);
    view->routeLineEditing = 1;
    view->mouseTool = 1;
    choose = cmd::AddWaypoint;
    RightClick({40, 30});
    EXPECT_EQ(shown.name, QString("menu234"));
    EXPECT_EQ(shown.items,
              QStringList({"添加航路点", "删除航路点", "", "开始导航", "取消导航", "", "修改名称",
                           "上调一位", "下调一位", "", "取消航线", "保存航线"}));
    EXPECT_EQ(shown.enabled, QSet<int>({cmd::AddWaypoint}));
    EXPECT_EQ(view->clickLongitude, 116.4);
    EXPECT_EQ(view->clickLatitude, 39.9);
    EXPECT_EQ(executed, cmd::AddWaypoint) << "dispatched through the command table";
    EXPECT_EQ(engine.CallCount("FindViaPoint"), 0);

    view->mouseTool = 2;
    RightClick({40, 30});
    EXPECT_EQ(shown.name, QString("menu233")) << "other tools keep the usual menus";
}

TEST_F(OrvixViewTest, EmptyRouteLineMenuOffersOnlyAddingAWaypoint)
{
    engine.SetResult("GetRouteLinePointCount", 0);
    view->routeLineEditing = 1;
    engine.SetResult("GetMouseTool", 1);
    view->mouseTool = 1;
    RightClick({1, 1});
    EXPECT_EQ(shown.enabled, QSet<int>{cmd::AddWaypoint});
}

TEST(RouteLineMenu, EnableRulesInOrder)
{
    using namespace cmd;
    struct Case
    {
        const char* name;
        bool connected;
        int count;
        bool navigating;
        int waypoint;
        QSet<int> enabled;
    };
    const Case cases[] = {
        {"no waypoints", true, 0, false, 0, {AddWaypoint}},
        {"navigating", true, 3, true, 2, {RouteLineCancelNavigation}},
        {"navigating, not connected", false, 3, true, 2, {}},
        {"first waypoint",
         true,
         3,
         false,
         1,
         {DeleteWaypoint, RouteLineStartNavigation, RenameWaypoint, WaypointDown, CancelRouteLine,
          SaveRouteLine}},
        {"last waypoint",
         true,
         3,
         false,
         3,
         {DeleteWaypoint, RouteLineStartNavigation, RenameWaypoint, WaypointUp, CancelRouteLine,
          SaveRouteLine}},
        {"middle waypoint",
         true,
         3,
         false,
         2,
         {DeleteWaypoint, RouteLineStartNavigation, RenameWaypoint, WaypointUp, WaypointDown,
          CancelRouteLine, SaveRouteLine}},
        {"the only waypoint",
         true,
         1,
         false,
         1,
         {DeleteWaypoint, RouteLineStartNavigation, RenameWaypoint, CancelRouteLine,
          SaveRouteLine}},
        {"off any waypoint",
         true,
         3,
         false,
         0,
         {AddWaypoint, RouteLineStartNavigation, CancelRouteLine, SaveRouteLine}},
        {"off any waypoint, not connected",
         false,
         3,
         false,
         -1,
         {AddWaypoint, CancelRouteLine, SaveRouteLine}},
    };
    for (const Case& c : cases) {
        RecordingKeldaMap engine;
        engine.SetResult("GetRouteLinePointCount", c.count);
        engine.SetResult("IsRouteLineNavigating", c.navigating);
        engine.SetResult("FindRouteLinePoint", c.waypoint);
        const QSet<int> disabled = RouteLineMenuDisabled(engine, c.connected, 116.4, 39.9);
        QSet<int> enabled;
        for (const MapMenuItem& item : RouteLineMenuItems()) {
            if (item.command != 0 && !disabled.contains(item.command))
                enabled << item.command;
        }
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
}

TEST_F(OrvixViewTest, ViewMenuDecidesOnceWithItsOwnRules)
{
    engine.SetResult("ScreenToLongitude", 116.5);
    engine.SetResult("ScreenToLatitude", 39.5);
    engine.SetResult("GetRouteLinePointCount", 2);
    frame.connected = true;
    view->savedPathNumber = 6;
    choose = cmd::StartPoint;
    RightClick({120, 90});
    EXPECT_EQ(shown.name, QString("menu237"));
    EXPECT_EQ(shown.items,
              QStringList({"起点", "途经点", "终点", "", "路径规划", "保存路径", "模拟导航", "",
                           "一键导航", "开始导航", "取消导航", "", "存入地址簿", "", "清除"}));
    EXPECT_FALSE(shown.enabled.contains(cmd::StartNavigation))
        << "the View menu ignores route lines";
    EXPECT_TRUE(commands.State(cmd::StartNavigation).enabled) << "the toolbar does not";
    EXPECT_TRUE(shown.enabled.contains(cmd::OneKeyNavigation)) << "offered whenever connected";
    EXPECT_FALSE(commands.State(cmd::OneKeyNavigation).enabled);
    EXPECT_FALSE(shown.enabled.contains(cmd::SavePath)) << "nobody handles it here";

    EXPECT_EQ(view->clickPoint, QPoint(120, 90));
    EXPECT_EQ(engine.Trace({"SetStartPoint"}),
              QStringList({"SetStartPoint(116.5, 39.5, 0, 1, \"起点\")"}));
    EXPECT_EQ(view->savedPathNumber, 0);
}

TEST_F(OrvixViewTest, SavingTheClickedPointUsesTheWiredEntryDialog)
{
    engine.SetResult("AddAddressBookEntry", true);
    view->SetAddressBookEntryEditor([](AddressBookEntry& entry) {
        entry.name = "家";
        entry.type = 3;
        return true;
    });
    choose = cmd::SaveToAddressBook;
    RightClick({120, 90});
    EXPECT_EQ(engine.Trace({"AddAddressBookEntry", "AddMapLabel", "ReleaseAddressBook"}),
              QStringList({"AddAddressBookEntry(120, 90, 1, 3, \"\", \"\", \"家\", \"\")",
                           "AddMapLabel(120, 90, \"家\", 5, 1, 0)", "ReleaseAddressBook()"}));
}

TEST_F(OrvixViewTest, PlaybackButtonsAreDisabledAfterClearing)
{
    engine.SetResult("GetSimulationState", 0);
    engine.SetResult("HasRoute", true);
    engine.SetResult("ControlSimulation", true);
    commands.Execute(cmd::SimulatedNavigation);
    EXPECT_EQ(frame.toolbarCalls, QStringList({"show"}));
    EXPECT_TRUE(commands.State(cmd::PlaybackPlay).enabled);
    commands.Execute(cmd::PlaybackClear);
    EXPECT_EQ(frame.toolbarCalls, QStringList({"show", "hide"}));
    for (int id : {cmd::PlaybackPlay, cmd::PlaybackPause, cmd::PlaybackStop})
        EXPECT_FALSE(commands.State(id).enabled) << id;
    EXPECT_TRUE(commands.State(cmd::PlaybackClear).enabled);
}

TEST_F(OrvixViewTest, AutoRerouteShowsTheEnginesSwitch)
{
    engine.SetResult("GetAutoReroute", true);
    EXPECT_TRUE(commands.State(cmd::AutoReroute).checked);
    commands.Execute(cmd::AutoReroute);
    EXPECT_EQ(engine.Trace({"SetAutoReroute"}), QStringList({"SetAutoReroute(false)"}));
}

TEST_F(OrvixViewTest, HelpOpensManualHomePageAndMail)
{
    UrlSink sink;
    for (const char* scheme : {"file", "http", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &sink, "Open");
    commands.Execute(cmd::Manual);
    EXPECT_TRUE(sink.opened.isEmpty()) << "no manual, nothing happens";
    QFile manual(dir.path() + "/Orvix2009.html");
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    commands.Execute(cmd::Manual);
    commands.Execute(cmd::HomePage);
    commands.Execute(cmd::Contact);
    for (const char* scheme : {"file", "http", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
    ASSERT_EQ(sink.opened.size(), 3);
    EXPECT_EQ(sink.opened[0], QUrl::fromLocalFile(dir.path() + "/Orvix2009.html"));
    EXPECT_EQ(sink.opened[1], QUrl("http://www.orvix.example/"));
    EXPECT_EQ(sink.opened[2], QUrl("mailto:support@orvix.example"));
}

TEST_F(OrvixViewTest, PrivateMessagesReachTheirHandlers)
{
    qintptr got = 0;
    view->SetMessageHandler(WM_ROUTELINE_LOAD, [&](const PrivateMessage& m) { got = m.WParam(); });
    SendPrivateMessage(view, WM_ROUTELINE_LOAD, 4);
    SendPrivateMessage(view, WM_PATH_LOAD, 5);
    EXPECT_EQ(got, 4);
}

#include "OrvixViewTest.moc"
