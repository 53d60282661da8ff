// The whole program on the sample map: the real engine in the main frame, driven
// through the engine interface the pages use.
#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "search/QuickQueryDlg.h"
#include "shell/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/OrvixView.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// A copy of the built program folder, so the test never changes the build's.
QString CopyProgramFolder(const QString& to)
{
    const QString from = QStringLiteral(ORVIX_PROGRAM_DIR);
    // The lambda receives itself as `self` because it cannot name its own `auto` variable inside
    // its initialiser. The target folder is made first, since QFile::copy does not create folders.
    const auto copy = [](const QString& src, const QString& dst, const auto& self) -> void {
        QDir().mkpath(dst);
        const QDir dir(src);
        for (const QString& file : dir.entryList(QDir::Files))
            QFile::copy(dir.filePath(file), dst + '/' + file);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            self(dir.filePath(sub), dst + '/' + sub, self);
    };
    copy(from + "/map", to + "/map", copy);
    copy(from + "/Conf", to + "/Conf", copy);
    // The trailing slash matters: code such as ReadMakerContact appends its relative file name
    // directly to the program folder.
    return to + '/';
}

// Gives each test its own program folder, main frame and engine. The declaration order matters:
// members are destroyed in reverse, so the frame goes while the prompts and the temporary folder
// still exist. `engine` is only a borrowed pointer, fetched once the frame is up.
class SampleMapEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString folder = CopyProgramFolder(dir.path());
        frame = std::make_unique<CMainFrame>(folder, MapEngineFactory(folder));
        frame->resize(1280, 800);
        frame->show();
        // Lets the events queued by resizing and showing run before the engine is fetched.
        QApplication::processEvents();
        engine = GetEngine();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `engine`
        // without checking it again.
        ASSERT_NE(engine, nullptr) << "the view made no engine";
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<CMainFrame> frame;
    CKeldaMap* engine = nullptr;
};

} // namespace

// Walks the route functions by direct engine calls, in the order they build on each other: sheet,
// both end points, plan, road book, route data, simulation. Steps that the rest depends on use
// ASSERT, so a failed plan stops the test instead of causing a string of follow-up failures.
TEST_F(SampleMapEndToEnd, PlansARouteAcrossBeijingAndSimulatesIt)
{
    ASSERT_TRUE(engine->ShowMapSheet(1101));
    EXPECT_EQ(engine->FindRegionAt(116.3975, 39.9087, 200), 1);
    // Tiananmen to near the northern third ring.
    ASSERT_TRUE(engine->SetStartPoint(116.3975, 39.9087, 0, 1, "起点"));
    ASSERT_TRUE(engine->SetEndPoint(116.43, 39.965, 0, 1, "终点"));
    ASSERT_TRUE(engine->PlanRoute());
    EXPECT_TRUE(engine->HasRoute());

    const int rows = engine->GetRoadBookCount();
    EXPECT_GE(rows, 3);
    int turn = 0;
    int distance = 0;
    int total = 0;
    // `turn` is overwritten by each row and so ends as the last row's manoeuvre, while the
    // distances add up in `total`.
    for (int row = 0; row < rows; ++row) {
        engine->GetRoadBookItem(row, turn, distance);
        total += distance;
    }
    EXPECT_EQ(turn, 16) << "the last manoeuvre is the destination";
    // The points lie about 6.3 km apart north to south and 2.8 km east to west, roughly 6.8 km in
    // a straight line, so 6000 leaves some tolerance below the shortest possible route.
    EXPECT_GT(total, 6000) << "at least the straight-line distance";
    engine->ReleaseRoadBook();

    int length = 0;
    ASSERT_NE(engine->GetRouteData(length), nullptr);
    EXPECT_GT(length, 0);
    engine->ReleaseRouteData();

    // The two controls must lead to different states: 2 after control 0, then 1 after control 1.
    // The closing control 3 is sent without checking its outcome.
    ASSERT_TRUE(engine->ControlSimulation(0, 0));
    EXPECT_EQ(engine->GetSimulationState(), 2);
    ASSERT_TRUE(engine->ControlSimulation(1, 0));
    EXPECT_EQ(engine->GetSimulationState(), 1);
    engine->ControlSimulation(3, 0);
}

// Region, city and category are prepared before the searches, whose own arguments name only the
// city and the text, or the city, position and radius.
TEST_F(SampleMapEndToEnd, FindsPlacesOfBeijing)
{
    ASSERT_TRUE(engine->ShowMapSheet(1101));
    engine->SetSearchRegion(1);
    ASSERT_GT(engine->GetCityCount(), 0);
    const int city = engine->GetCurrentCityIndex();
    // Medical care, all subcategories.
    engine->SetSearchCategory(8, 0);
    EXPECT_GT(engine->SearchByKeyword(city, "医院"), 0);
    const int nearby = engine->SearchNearby(city, 116.3975, 39.9087, 2000);
    // At least two results are required because the next line compares entries 0 and 1.
    ASSERT_GT(nearby, 1);
    EXPECT_LE(engine->GetNearbyResultDistance(0), engine->GetNearbyResultDistance(1));
    // Results are indexed from 0, so with five of them this reads entry 4. Together with the
    // comparison above it checks nearest-first order at the start and the 2000 radius at the end.
    EXPECT_LE(engine->GetNearbyResultDistance(nearby - 1), 2000.0);
}

// The first-letter page searches every category until the user picks one.
TEST_F(SampleMapEndToEnd, FirstLettersFindAPlaceOfAnyCategory)
{
    auto* page = frame->findChild<CQuickQueryDlg*>();
    ASSERT_NE(page, nullptr);
    auto* majors = page->findChild<QComboBox*>(QStringLiteral("majorBox"));
    ASSERT_NE(majors, nullptr);
    EXPECT_EQ(majors->currentText(), QString::fromUtf8("全部"));
    // "tam" are the pinyin initials of 天安门 (tian an men), the start of the name expected below.
    page->findChild<QLineEdit*>(QStringLiteral("textEdit"))->setText(QStringLiteral("tam"));
    page->findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
    // click() runs directly connected slots before it returns, so the table is read without
    // spinning the event loop.
    const auto* results = page->findChild<QTableWidget*>();
    ASSERT_NE(results, nullptr);
    QStringList names;
    for (int row = 0; row < results->rowCount(); ++row)
        names << results->item(row, 0)->text();
    // On failure the joined names are printed, which shows what the search did find.
    EXPECT_TRUE(names.contains(QString::fromUtf8("天安门广场"))) << names.join(' ').toStdString();
    // Finding the place must not have raised a message on the way.
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// The user's way: points from the map's View menu, then the menu commands.
TEST_F(SampleMapEndToEnd, ViewMenuPointsPlanAndSimulateThroughTheCommands)
{
    COrvixView* view = frame->View();
    CommandTable& commands = frame->Commands();
    const QPoint centre(view->width() / 2, view->height() / 2);
    // Centre the map on a point, then "click" the centre.
    const auto clickAt = [&](double longitude, double latitude, int command) {
        // The point commands take no coordinates. The map is therefore centred on the wanted
        // position first, and `clickPoint` is set to the middle of the view before the command
        // runs; executing first would use the previous click.
        engine->ZoomAt(1.0, longitude, latitude, 1);
        view->clickPoint = centre;
        commands.Execute(command);
    };
    clickAt(116.3975, 39.9087, cmd::StartPoint);
    clickAt(116.43, 39.965, cmd::EndPoint);
    EXPECT_TRUE(engine->HasStartPoint());
    EXPECT_TRUE(engine->HasDestination());

    // The simulation below needs this route, hence the ASSERT. The road book command is checked
    // here as enabled so that its later disabling is a real change.
    commands.Execute(cmd::RouteSearch);
    ASSERT_TRUE(engine->HasRoute());
    EXPECT_TRUE(commands.State(cmd::RoadBook).enabled);

    commands.Execute(cmd::SimulatedNavigation);
    EXPECT_EQ(engine->GetSimulationState(), 2);
    ASSERT_NE(frame->PlaybackToolbar(), nullptr);
    EXPECT_TRUE(frame->PlaybackToolbar()->isVisible());
    EXPECT_FALSE(commands.State(cmd::RoadBook).enabled) << "not while the simulation runs";

    // One command has to undo everything built up above: route, start point, toolbar and the saved
    // path number.
    commands.Execute(cmd::PlaybackClear);
    EXPECT_FALSE(engine->HasRoute());
    EXPECT_FALSE(engine->HasStartPoint());
    EXPECT_FALSE(frame->PlaybackToolbar()->isVisible());
    EXPECT_EQ(view->savedPathNumber, 0);
}
