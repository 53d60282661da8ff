/*
 * Drives CMapDownloadDlg as a user would: show it, let its worker fetch the four files of sheet 77
 * from a local server, and check the status line, progress bar, dialog result and files left
 * behind. The fixture passes in a factory for a fake sheet store, whose calls land in the
 * fixture's own journal. The worker runs on its own thread and reports through messages, so
 * results appear only while the test runs the event loop, by a signal spy, qWaitFor or
 * processEvents. Several tests dismiss the dialog at a chosen moment and expect no files to
 * remain.
 */
#include "mapupdate/MapDownloadDlg.h"

#include "shell/PrivateMessage.h"
#include "support/FakeFrame.h"
#include "support/FakeSheetSync.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"
#include "widgets/testing/ShortFades.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const QString kName = QString::fromUtf8("广州市");

class MapDownloadDlgTest : public ::testing::Test
{
protected:
    // The factory captures the fixture and reads importResult when it is called, so a test sets
    // that value before the import starts. The dialog must not outlive the fixture; each test
    // holds it in a local variable. The host keeps the default of MapServer.
    std::unique_ptr<CMapDownloadDlg> Dialog(int port, int timeoutMs = 2000)
    {
        MapServer server;
        server.port = port;
        auto factory = [this]() -> std::unique_ptr<SheetSyncOperations> {
            auto fake = std::make_unique<FakeSheetSync>();
            fake->importResult = importResult;
            // The store belongs to the dialog's side once handed over, so its calls are written to
            // a vector that the test can still read later.
            fake->journal = &calls;
            return fake;
        };
        return std::make_unique<CMapDownloadDlg>(QString::fromStdString(program.Path().string()),
                                                 MapDownloadSheet{77, 1958, kName}, server, factory,
                                                 nullptr, timeoutMs);
    }
    // Lists which of the sheet's four files exist, in the order they are fetched.
    std::vector<std::string> LocalFiles() const
    {
        std::vector<std::string> names;
        for (const char* extension : {".svw", ".tod", ".tot", ".idx"})
            if (std::filesystem::exists(program / ("map/77" + std::string(extension))))
                names.push_back(std::string("77") + extension);
        return names;
    }

    TempFolder program;
    ShortFades shortFades;
    FakeFrame frame;
    // What the fake's ImportMapData answers: 1 for success, 0 for failure.
    int importResult = 1;
    std::vector<std::string> calls;
};

TEST_F(MapDownloadDlgTest, DownloadsImportsAndDeletesTheFourFiles)
{
    TempFolder site;
    for (const char* extension : {".svw", ".tod", ".tot", ".idx"})
        WriteFile(site / ("orvixmap2009/map/1958/77" + std::string(extension)),
                  std::string(5000, 'x'));
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0);

    // A failed import still closes the dialog as accepted, because the download itself worked. The
    // difference shows in the status line and in one notice on the frame; the files are deleted in
    // both rounds.
    for (int result : {1, 0}) {
        SCOPED_TRACE(result);
        importResult = result;
        // The journal and the notices belong to the fixture and would otherwise carry over from
        // the first round.
        calls.clear();
        frame.notices.clear();
        auto dialog = Dialog(server.Port());
        // Attached before show(), so that the finished signal cannot be missed.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->show();
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
        EXPECT_EQ(dialog->StatusLine(), result
                                            ? QString::fromUtf8("广州市 地图已更新")
                                            : QString::fromUtf8("待下载的 广州市 地图文件成功!"));
        EXPECT_EQ(dialog->Progress()->value(), 1000);
        EXPECT_THAT(calls,
                    ::testing::ElementsAre("SetMapSheetDirectory " + program.Path().string() + "/",
                                           "ImportMapData " + (program / "map/77.svw").string()));
        EXPECT_TRUE(LocalFiles().empty());
        if (result == 0)
            EXPECT_EQ(frame.notices,
                      QStringList{QString::fromUtf8("待导入的 广州市 地图文件失败!")});
        else
            EXPECT_TRUE(frame.notices.isEmpty());
    }
}

TEST_F(MapDownloadDlgTest, ShowsTheFailureForTwoSecondsThenCloses)
{
    // The third file is missing on the server, so .svw and .tod have already been stored when the
    // failure comes and must be removed again.
    ScriptedHttpServer server([](const std::string& path) {
        if (path.find(".tot") != std::string::npos)
            return ScriptedReply{HttpResponse(404, "Not Found", {"Content-Length: 0"}, ""), nullptr,
                                 true, false};
        return ScriptedReply{OkResponse(std::string(3000, 'y')), nullptr, true, false};
    });
    auto dialog = Dialog(server.Port());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    const QString failure = QString::fromUtf8("待下载的 广州市 地图文件失败:文件不存在于服务器!");
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->StatusLine() == failure; }, 5000));
    EXPECT_TRUE(LocalFiles().empty());
    // The text stays up while the user interface goes on; then the dialog closes.
    QTest::qWait(200);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dialog->StatusLine(), failure);
    EXPECT_LT(dialog->Progress()->value(), dialog->Progress()->maximum()) << "not shown full";
    EXPECT_TRUE(dialog->Progress()->property("failed").toBool());
    // A second of slack on top of the closing delay, which has been running since the failure text
    // appeared.
    ASSERT_TRUE(finished.wait(CMapDownloadDlg::kFailureCloseDelayMs + 1000));
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MapDownloadDlgTest, HasNoTitleBarAndWrapsALongStatusLine)
{
    auto dialog = Dialog(1);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowTitleHint);
    dialog->show();
    auto* line =
        dialog->findChild<QLabel*>(QString("static%1").arg(CMapDownloadDlg::kStatusLineId));
    ASSERT_NE(line, nullptr);
    // A longer place name with the longest failure text. The label must wrap it and offer at least
    // the height the wrapped text needs at the current width.
    line->setText(QString::fromUtf8("待下载的 乌鲁木齐市城区 地图文件失败:文件不存在于服务器!"));
    EXPECT_TRUE(line->wordWrap());
    EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "the end of the text is lost";
}

TEST_F(MapDownloadDlgTest, ProgressMessagesRewriteTheStatusLine)
{
    auto dialog = Dialog(1);
    SendPrivateMessage(dialog.get(), WM_DOWNLOAD_RANGE, 0, 1000);
    EXPECT_EQ(dialog->StatusLine(), QString()); // the dialog's status text, still empty
    EXPECT_EQ(dialog->Progress()->maximum(), 1000);
    // 456 per mille is shown as 45%, rounded down, while the bar keeps the finer value. The 2 is
    // the file's number out of four.
    SendPrivateMessage(dialog.get(), WM_DOWNLOAD_PROGRESS, 456, 2);
    EXPECT_EQ(dialog->StatusLine(), QString::fromUtf8("广州市 已完成下载 45% 地图数据 2/4"));
    EXPECT_EQ(dialog->Progress()->value(), 456);
}

TEST_F(MapDownloadDlgTest, DismissingStopsTheWorkerAndLeavesNoFiles)
{
    ScriptedHttpServer silent([](const std::string& path) {
        if (path.find(".svw") != std::string::npos)
            return ScriptedReply{OkResponse("svw"), nullptr, true, false};
        return ScriptedReply{"", nullptr, false, false};
    });
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        // Both rounds share one server, so requests are counted from here. The first file is
        // answered and the second is not; two new requests therefore mean the worker is blocked on
        // .tod with .svw already on disk.
        const std::size_t before = silent.Requests().size();
        auto dialog = Dialog(silent.Port(), 100000); // the product's time-out
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.Requests().size() == before + 2; }, 5000));
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        // Checked without running the event loop again: dismissing must stop the worker and delete
        // the files before it returns, far sooner than the 100 s time-out.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(dialog->IsWorkerRunning());
        EXPECT_TRUE(LocalFiles().empty());
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(MapDownloadDlgTest, DismissedBeforeTheImportLeavesNoFiles)
{
    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{OkResponse("data"), nullptr, true, false};
    });
    auto dialog = Dialog(server.Port());
    dialog->show();
    // All four files arrive while the done message still waits in the queue.
    while (dialog->IsWorkerRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(LocalFiles().size(), 4u);
    dialog->reject();
    // Gives the message that was still queued its chance to arrive; after the dismissal it must
    // not start an import.
    QCoreApplication::processEvents();
    EXPECT_TRUE(LocalFiles().empty());
    EXPECT_TRUE(calls.empty());
}

} // namespace
