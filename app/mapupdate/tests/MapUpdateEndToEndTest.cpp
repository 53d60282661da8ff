// A whole map update against the real sheet store and a real HTTP server:
// version check, catalogue, download, import, and the sheet shown as current.
#include "mapupdate/MapDownloadDlg.h"
#include "mapupdate/MapSelectDlg.h"
#include "mapupdate/MapServer.h"
#include "mapupdate/MapTreeImages.h"
#include "mapupdate/SheetSyncAdapter.h"
#include "sheet/testing/FixtureSheets.h"
#include "shell/PrivateMessage.h"
#include "support/FakeFrame.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"
#include "widgets/testing/ShortFades.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using kelda::fixtures::kFixtureBeijing;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Reduces the catalogue to sheet number and current flag, so that one comparison covers every
// listed sheet and would also reveal an unexpected one.
std::map<int, bool> CurrentBySheet(const MapSheetCatalogue& catalogue)
{
    std::map<int, bool> current;
    for (const auto& [region, sheets] : catalogue.SheetsByRegion())
        for (const auto& [sheet, entry] : sheets)
            current[sheet] = entry.current;
    return current;
}

TEST(MapUpdateEndToEndTest, ANewerSheetIsFetchedImportedAndThenCurrent)
{
    const ShortFades shortFades;
    TempFolder program;
    TempFolder site;
    kelda::fixtures::WriteFixtureStore(program.Path(), 1, 1); // 101 and 202 installed, 303 listed
    std::string error;
    ASSERT_TRUE(kelda::fixtures::MakeFixtureSheet(kFixtureBeijing)
                    .write(site / "orvixmap2009/map/1", 2, "北京市", &error))
        << error;
    // 101 is offered newer than the installed copy, 202 at a version that is already met, and 303
    // has no installed copy at all. Only 101 will be downloaded here, so the other two must come
    // out unchanged.
    WriteFile(site / "orvixmap2009/map/version.conf", "101 2\n202 1\n303 1\n");
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0);
    WriteFile(MapServerSettingPath(program.Path()),
              "host=127.0.0.1\nport=" + std::to_string(server.Port()) + "\n");

    // Registers itself as the frame on construction, so it exists before the page can raise a
    // notice.
    FakeFrame frame;
    const QString folder = QString::fromStdString(program.Path().string());
    std::vector<MapSheetEntry> offered;
    CMapSelectDlg page(folder);
    page.SetDownloadOpener([&](const MapSheetEntry& entry) { offered.push_back(entry); });

    SendPrivateMessage(&page, WM_SHEETS_CHECK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Tree()->topLevelItemCount() == 1; }, 5000));
    EXPECT_THAT(CurrentBySheet(page.Catalogue()),
                ElementsAre(Pair(101, false), Pair(202, true), Pair(303, false)));
    EXPECT_EQ(frame.notices, QStringList{QString::fromUtf8("存在可下载的地图!")});

    // Points into the page's own catalogue, so it is used for the dialog now and not again after
    // the reload further down.
    const MapSheetEntry* beijing = page.Catalogue().FindSheet(101);
    ASSERT_NE(beijing, nullptr);
    CMapDownloadDlg dialog(folder, {beijing->sheet, beijing->region, beijing->name},
                           ReadMapServerSetting(program.Path()), &MakeSheetSync);
    // Set up before the dialog is shown, so that even a very quick finish is recorded.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    // The one notice is still the announcement from the version check.
    EXPECT_EQ(frame.notices.size(), 1) << "no import failure notice";
    // The download places its files directly in map/, and a finished import must not leave them
    // there.
    for (const char* extension : {".svw", ".tod", ".tot", ".idx"})
        EXPECT_FALSE(std::filesystem::exists(program / ("map/101" + std::string(extension))));

    // The tree changes on the next reload only.
    SendPrivateMessage(&page, WM_SHEETS_RELOAD);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsCatalogueReloading(); }, 5000));
    // 101 has changed to current; 303 is still waiting, as nothing was fetched for it.
    EXPECT_THAT(CurrentBySheet(page.Catalogue()),
                ElementsAre(Pair(101, true), Pair(202, true), Pair(303, false)));
    // Regions ascend by district code, so region 1 is first, with 101 as its first sheet.
    QTreeWidgetItem* beijingRegion = page.Tree()->topLevelItem(0)->child(0);
    EXPECT_EQ(beijingRegion->text(0), QString::fromUtf8("北京市"));
    EXPECT_EQ(beijingRegion->child(0)->data(0, CMapSelectDlg::kStateImageRole).toInt(),
              kSheetCurrent);
}

} // namespace
