/*
 * Drives the map selection page the way the program does, through private messages and
 * double-clicks, and reads the results back from its tree, the frame's notices and the recorded
 * engine calls. The fixture keeps one table of sheets, and every sheet library the page asks for
 * is a copy of that table at that moment, so a test fills the table first and triggers a reload
 * afterwards. Reloads and version checks end later than the message that starts them, so the tests
 * wait before they look. The last test needs no page and checks the tree's images alone.
 */
#include "mapupdate/MapSelectDlg.h"

#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "mapupdate/MapServer.h"
#include "mapupdate/MapTreeImages.h"
#include "mapupdate/VersionFile.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"
#include "support/FakeFrame.h"
#include "support/FakeSheetSync.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"

#include <QTest>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// A search page that keeps the private messages it receives.
class RecordingPage : public QObject
{
public:
    // Notes the message and still hands the event to QObject, so recording does not change how the
    // event is handled. Events of other kinds give a null pointer and leave the list as it was.
    bool event(QEvent* event) override
    {
        if (const PrivateMessage* message = AsPrivateMessage(event))
            messages.push_back(message->Message());
        return QObject::event(event);
    }
    std::vector<int> messages;
};

struct ItemView
{
    QString text;
    int data;
    int state;
};

// The data role holds a district code on a region's item and a sheet number on a sheet's item, so
// one view serves both levels of the tree.
ItemView View(const QTreeWidgetItem* item)
{
    return {item->text(0), item->data(0, CMapSelectDlg::kItemDataRole).toInt(),
            item->data(0, CMapSelectDlg::kStateImageRole).toInt()};
}

class MapSelectDlgTest : public ::testing::Test
{
protected:
    MapSelectDlgTest() : page(QString::fromStdString(program.Path().string()))
    {
        // The copy is taken when the page calls the factory: later changes to the table reach the
        // page with its next reload only. Calls logged by a copy stay in that copy and do not show
        // up in the fixture's own object.
        page.SetSheetSyncFactory([this] { return std::make_unique<FakeSheetSync>(sync); });
        page.SetDownloadOpener([this](const MapSheetEntry& entry) { opened.push_back(entry); });
        page.resize(300, 400);
        SetEngine(&engine);
    }
    // This body runs before the members are destroyed, so the engine is unregistered while it
    // still exists.
    ~MapSelectDlgTest() override { SetEngine(nullptr); }

    // The region doubles as the folder under map/. The small .svw file has to exist, because a
    // sheet without one counts as still to be downloaded, whatever its version.
    void Installed(int sheet, long region, const char* name, const char* version)
    {
        sync.sheets[sheet] = {region, QString::fromUtf8(name), true, region, version};
        WriteFile(InstalledSheetPath(program.Path(), region, sheet), "svw");
    }
    // The library can name this sheet but has no installed copy, so it appears in the tree as one
    // to download.
    void Known(int sheet, long region, const char* name)
    {
        sync.sheets[sheet] = {region, QString::fromUtf8(name), false, 0, ""};
    }
    void Reload()
    {
        SendPrivateMessage(&page, WM_SHEETS_RELOAD);
        WaitForReload();
    }
    // The catalogue is read on a thread of its own and reaches the tree later.
    void WaitForReload()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page.IsCatalogueReloading(); }, 5000));
    }
    // Null as long as the tree has no root item.
    QTreeWidgetItem* Root() const { return page.Tree()->topLevelItem(0); }
    void DoubleClick(QTreeWidgetItem* item)
    {
        // The item's rectangle is in viewport coordinates, so the item must be scrolled into view
        // first and the clicks must go to the viewport, not to the tree widget.
        page.Tree()->scrollToItem(item);
        const QPoint centre = page.Tree()->visualItemRect(item).center();
        // A user's double-click begins with a plain click, which QTest's leaves out.
        QTest::mouseClick(page.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(page.Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    void FillCatalogue()
    {
        // Against the list written below, 10 (3 against 3) and 40 (1 against 1) are current, 30 (1
        // against 2) is outdated, and 11 and 20 are not installed. The list is out of order on
        // purpose of the checks: regions and sheets must still come out ascending.
        Installed(10, 1958, "广州市", "3");
        Known(11, 1958, "深圳市");
        Known(20, 3243, "上海城区");
        Installed(30, 1, "北京城区", "1");
        Installed(40, 9999, "未知区", "1");
        WriteFile(VersionFilePath(program.Path()), "20 1\n11 2\n10 3\n30 2\n40 1\n");
    }

    // The page comes last, so it is built after the folder whose path it takes and destroyed
    // before the table, the engine and the list that its callbacks use.
    TempFolder program;
    FakeFrame frame;
    FakeSheetSync sync;
    RecordingKeldaMap engine;
    std::vector<MapSheetEntry> opened;
    CMapSelectDlg page;
};

TEST_F(MapSelectDlgTest, BuildsTheTreeOfRegionsAndSheets)
{
    FillCatalogue();
    page.show();
    Reload();

    ASSERT_EQ(page.Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = Root();
    EXPECT_EQ(root->text(0), QString::fromUtf8("地图"));
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->data(0, CMapSelectDlg::kStateImageRole).toInt(), kNoStateImage);

    // Ascending district code; 30's installed version 1 is older than the server's 2.
    std::vector<std::tuple<QString, int, int>> regions;
    for (int i = 0; i < root->childCount(); ++i) {
        const ItemView region = View(root->child(i));
        regions.emplace_back(region.text, region.data, region.state);
        EXPECT_FALSE(root->child(i)->isExpanded());
    }
    // One current sheet is enough to mark a region: 1958 has 10 current beside the missing 11,
    // while 3243 holds only 20, which is not installed. Region 9999 has no label, yet it is listed
    // with an empty text.
    EXPECT_THAT(
        regions,
        ElementsAre(std::make_tuple(QString::fromUtf8("北京市"), 1, kRegionNothingCurrent),
                    std::make_tuple(QString::fromUtf8("广东省"), 1958, kRegionSomethingCurrent),
                    std::make_tuple(QString::fromUtf8("上海市"), 3243, kRegionNothingCurrent),
                    std::make_tuple(QString(), 9999, kRegionSomethingCurrent)));
    QTreeWidgetItem* guangdong = root->child(1);
    ASSERT_EQ(guangdong->childCount(), 2);
    const ItemView first = View(guangdong->child(0));
    const ItemView second = View(guangdong->child(1));
    EXPECT_EQ(first.text, QString::fromUtf8("广州市"));
    EXPECT_EQ(first.data, 10);
    EXPECT_EQ(first.state, kSheetCurrent);
    EXPECT_EQ(second.data, 11);
    EXPECT_EQ(second.state, kSheetToDownload);
    EXPECT_FALSE(guangdong->child(0)->icon(0).isNull());

    // Three sheets are pending (11, 20 and 30), but there is one notice for the whole reload.
    EXPECT_EQ(frame.notices, QStringList{QString::fromUtf8("存在可下载的地图!")});
    // The 300 x 400 page leaves a tree of 284 x 384 inside a margin of 8 on each side. Qt holds
    // back the resize event of a hidden widget until it is shown, hence the show() before the
    // reload.
    EXPECT_EQ(page.Tree()->geometry(), page.rect().adjusted(8, 8, -8, -8));
}

TEST_F(MapSelectDlgTest, WithoutAVersionFileShowsOnlyTheRootAndNoNotice)
{
    Reload();
    ASSERT_EQ(page.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_TRUE(frame.notices.isEmpty());
    DoubleClick(Root());
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(engine.CallCount("ShowMapSheet"), 0);
}

TEST_F(MapSelectDlgTest, DoubleClickShowsACurrentSheetAndOffersTheOthersForDownload)
{
    // One page for each search role; a shown sheet must be announced to all four, exactly once.
    RecordingPage searchPages[4];
    const PageRole roles[] = {PageRole::CategorySearch, PageRole::KeywordSearch,
                              PageRole::InitialsSearch, PageRole::NearbySearch};
    for (int i = 0; i < 4; ++i)
        PublishPage(roles[i], &searchPages[i]);
    FillCatalogue();
    page.show();
    Reload();
    page.Tree()->expandAll();
    QTreeWidgetItem* guangdong = Root()->child(1);

    // The root and the regions stand for no sheet, so a double-click on them reaches neither the
    // engine nor the download opener.
    DoubleClick(Root());
    DoubleClick(guangdong);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(engine.CallCount("ShowMapSheet"), 0);

    page.Tree()->expandAll();         // the double-clicks above toggled the branches
    DoubleClick(guangdong->child(0)); // current
    EXPECT_EQ(engine.Trace({"ShowMapSheet"}), QStringList{"ShowMapSheet(10)"});
    for (const RecordingPage& searchPage : searchPages)
        EXPECT_THAT(searchPage.messages, ElementsAre(WM_MAP_SHEET_SHOWN));
    EXPECT_TRUE(opened.empty());

    DoubleClick(guangdong->child(1)); // to download
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].sheet, 11);
    EXPECT_EQ(opened[0].region, 1958);
    EXPECT_EQ(opened[0].name, QString::fromUtf8("深圳市"));
    // Still the one call from sheet 10: a sheet that is not current is offered for download
    // without being shown.
    EXPECT_EQ(engine.CallCount("ShowMapSheet"), 1);
    // The pages are locals of this test, so their pointers are withdrawn before they go out of
    // scope.
    for (PageRole role : roles)
        PublishPage(role, nullptr);
}

TEST_F(MapSelectDlgTest, VersionCheckFetchesTheCatalogueAndReloads)
{
    TempFolder site;
    Known(11, 1958, "深圳市");
    WriteFile(site / "orvixmap2009/map/version.conf", "11 2\n");
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0);
    WriteFile(MapServerSettingPath(program.Path()),
              "host=127.0.0.1\nport=" + std::to_string(server.Port()) + "\n");

    SendPrivateMessage(&page, WM_SHEETS_CHECK);
    // The tree starts empty, so the appearance of the root shows that the fetch and the reload
    // after it have both reached the page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.Tree()->topLevelItemCount() == 1; }, 5000));
    ASSERT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(View(Root()->child(0)->child(0)).data, 11);
    EXPECT_EQ(ReadFile(VersionFilePath(program.Path())), "11 2\n");
}

TEST_F(MapSelectDlgTest, AFailedVersionCheckSaysSoAndKeepsTheCatalogue)
{
    // Builds a script that gives the same status and an empty body for whatever path is asked.
    const auto failing = [](int status) {
        return [status](const std::string&) {
            return ScriptedReply{HttpResponse(status, "Failed", {"Content-Length: 0"}, ""), nullptr,
                                 true, false};
        };
    };
    ScriptedHttpServer notFound(failing(404));
    ScriptedHttpServer serverError(failing(500));
    int closedPort = 0;
    {
        // Opens a server only to learn a port number; once the block ends nothing listens there,
        // which gives the "server down" case.
        ScriptedHttpServer gone(failing(404));
        closedPort = gone.Port();
    }
    FillCatalogue();
    Reload();
    const std::string before = ReadFile(VersionFilePath(program.Path()));

    for (const auto& [name, port] :
         {std::pair{"404", notFound.Port()}, std::pair{"500", serverError.Port()},
          std::pair{"server down", closedPort}}) {
        SCOPED_TRACE(name);
        // The reload above has already announced pending sheets, and that notice would end the
        // wait below too early.
        frame.notices.clear();
        WriteFile(MapServerSettingPath(program.Path()),
                  "host=127.0.0.1\nport=" + std::to_string(port) + "\n");
        SendPrivateMessage(&page, WM_SHEETS_CHECK);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.notices.isEmpty(); }, 5000));
        EXPECT_EQ(frame.notices, QStringList{QString::fromUtf8("连接地图服务器失败!")});
        EXPECT_EQ(ReadFile(VersionFilePath(program.Path())), before);
        EXPECT_EQ(Root()->childCount(), 4);
        // The notice can arrive before the check has ended, and a start during a running check is
        // ignored, so the next round must wait for the end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsVersionCheckRunning(); }, 5000));
    }
}

TEST_F(MapSelectDlgTest, TreeShowsADownloadAtOnceAndKeepsOpenRegionsOpen)
{
    FillCatalogue();
    page.show();
    Reload();
    frame.notices.clear();
    QTreeWidgetItem* guangdong = Root()->child(1);
    guangdong->setExpanded(true);
    // Plays a download that is complete when the opener returns: the table and the file are
    // updated here. No reload message follows, so the page has to reload by itself.
    page.SetDownloadOpener([this](const MapSheetEntry& entry) {
        opened.push_back(entry);
        Installed(entry.sheet, entry.region, "深圳市", "2");
    });

    DoubleClick(guangdong->child(1));
    ASSERT_EQ(opened.size(), 1u);
    WaitForReload();
    // Looked up again after the reload instead of relying on the item found before it.
    guangdong = Root()->child(1);
    EXPECT_TRUE(guangdong->isExpanded());
    EXPECT_FALSE(Root()->child(0)->isExpanded());
    EXPECT_EQ(View(guangdong->child(1)).state, kSheetCurrent);
    EXPECT_TRUE(frame.notices.isEmpty()) << "pending sheets were announced already";

    Reload();
    EXPECT_TRUE(Root()->child(1)->isExpanded());
}

TEST(MapTreeImagesTest, DrawsEveryCellOfBothLists)
{
    for (int cell : {kRootImage, kLayersImage, kLayersSelectedImage})
        EXPECT_EQ(MapTreeNormalPixmap(cell).size(), QSize(16, 16)) << cell;
    for (int cell :
         {kRegionNothingCurrent, kRegionSomethingCurrent, kSheetToDownload, kSheetCurrent})
        EXPECT_EQ(MapTreeStatePixmap(cell).size(), QSize(16, 16)) << cell;
    // The "no state" value has no picture, so a null pixmap is the right answer here and not a
    // failed load.
    EXPECT_TRUE(MapTreeStatePixmap(kNoStateImage).isNull());
    EXPECT_NE(MapTreeStatePixmap(kSheetCurrent).toImage(),
              MapTreeStatePixmap(kSheetToDownload).toImage());
}

} // namespace
