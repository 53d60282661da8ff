/*
 * Tests the download worker without a dialog: Run() fetches the four files of one sheet and
 * reports through a MapDownloadEvents object, here one that writes a log. Importing is a separate
 * step, ImportDownloadedSheet, which the caller takes after a successful run and which deletes the
 * files. The tests compare the log, the requests and the files on disk for success, failure and
 * cancelling. The status texts and the removal of leftovers from earlier downloads are checked on
 * their own.
 */
#include "mapupdate/MapDownloadWorker.h"

#include "mapupdate/DownloadCancel.h"
#include "support/FakeSheetSync.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"

#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const QString kName = QString::fromUtf8("广州市");
constexpr int kSheet = 77;
constexpr int kRegion = 1958;

// Keeps what the worker reports, with the status line as the user would see it.
class RecordingEvents : public MapDownloadEvents
{
public:
    void WriteStatusLine(const QString& text) override
    {
        log.push_back("status " + text.toStdString());
    }
    void SetRange(int upper) override { log.push_back("range " + std::to_string(upper)); }
    void SetProgress(int perMille, int fileIndex) override
    {
        lastProgress = {perMille, fileIndex};
        // Logs a file once, when it is complete. The number of reports in between depends on how
        // the data arrives, so logging them would make the expected order unpredictable.
        if (perMille == 1000)
            log.push_back("file " + std::to_string(fileIndex) + " complete");
    }
    void Failed() override { log.push_back("failed"); }
    void Done() override { log.push_back("done"); }

    std::vector<std::string> log;
    std::pair<int, int> lastProgress{-1, -1};
};

std::string Status(const QString& text)
{
    return "status " + text.toStdString();
}

class MapDownloadWorkerTest : public ::testing::Test
{
protected:
    // Builds a worker for sheet 77 of region 1958 that keeps the default host of MapServer and
    // stores its files under the program folder.
    MapDownloadWorker Worker(int port, int timeoutMs = 1000) const
    {
        MapServer server;
        server.port = port;
        return MapDownloadWorker(server, program.Path(), {kSheet, kRegion, kName}, timeoutMs);
    }
    std::filesystem::path Local(const char* extension) const
    {
        return program / ("map/" + std::to_string(kSheet) + extension);
    }
    std::vector<std::string> LocalFiles() const
    {
        std::vector<std::string> names;
        for (const char* extension : {".svw", ".tod", ".tot", ".idx"})
            if (std::filesystem::exists(Local(extension)))
                names.push_back(std::to_string(kSheet) + extension);
        return names;
    }

    TempFolder program;
};

TEST(MapDownloadTextTest, FormatsTheStatusTexts)
{
    EXPECT_EQ(MapDownloadProgressText(kName, 456, 2),
              QString::fromUtf8("广州市 已完成下载 45% 地图数据 2/4"));
    // A name that itself looks like a placeholder must come out as it is; filling in the text one
    // argument at a time would replace its %2 with a later value.
    EXPECT_EQ(MapDownloadProgressText(QStringLiteral("%2"), 1000, 4),
              QStringLiteral("%2 已完成下载 100% 地图数据 4/4"));
    EXPECT_EQ(MapDownloadSuccessText(kName), QString::fromUtf8("待下载的 广州市 地图文件成功!"));
    // A value outside the known results falls back to the general text, the same as DL_FAILED.
    const std::pair<DownloadResult, const char*> failures[] = {
        {DL_NOT_FOUND, "待下载的 广州市 地图文件失败:文件不存在于服务器!"},
        {DL_SERVER_CLOSED, "待下载的 广州市 地图文件失败:服务器已关闭!"},
        {DL_RECEIVE_FAILED, "待下载的 广州市 地图文件失败:接收数据超时!"},
        {DL_FAILED, "待下载的 广州市 地图文件失败!"},
        {static_cast<DownloadResult>(9), "待下载的 广州市 地图文件失败!"},
    };
    for (const auto& [result, text] : failures)
        EXPECT_EQ(MapDownloadFailureText(result, kName), QString::fromUtf8(text)) << result;
    EXPECT_EQ(SheetServerPath(1958), "orvixmap2009/map/1958");
}

TEST_F(MapDownloadWorkerTest, FetchesTheFourFilesInOrderThenImportsAndDeletesThem)
{
    TempFolder site;
    // Each file is filled with the letter after the dot of its extension, so 77.tot holds 3000
    // times 't'.
    for (const char* extension : {".svw", ".tod", ".tot", ".idx"})
        WriteFile(site / ("orvixmap2009/map/1958/77" + std::string(extension)),
                  std::string(3000, extension[1]));
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0);

    RecordingEvents events;
    EXPECT_EQ(Worker(server.Port()).Run(events), DL_OK);
    const std::string connecting = Status(MapDownloadConnectingText());
    EXPECT_THAT(events.log,
                ElementsAre(connecting, "range 1000", "file 1 complete", connecting, "range 1000",
                            "file 2 complete", connecting, "range 1000", "file 3 complete",
                            connecting, "range 1000", "file 4 complete",
                            Status(MapDownloadSuccessText(kName)), "done"));
    // After a successful run the files must still be there, since the import reads them next.
    EXPECT_THAT(LocalFiles(), ElementsAre("77.svw", "77.tod", "77.tot", "77.idx"));
    EXPECT_EQ(ReadFile(Local(".tot")), std::string(3000, 't'));

    // The files go even when the import fails; the failure is reported.
    FakeSheetSync sync;
    sync.importResult = 0;
    EXPECT_FALSE(ImportDownloadedSheet(sync, program.Path(), kSheet));
    EXPECT_THAT(sync.calls, ElementsAre("SetMapSheetDirectory " + program.Path().string() + "/",
                                        "ImportMapData " + Local(".svw").string()));
    EXPECT_THAT(LocalFiles(), IsEmpty());
}

// A failure removes the files this run fetched or began, but not an older copy of a file it never
// reached. The run stops at the first failure, so the list of requests ends with the failing file.
TEST_F(MapDownloadWorkerTest, FailureDeletesWhatWasFetchedForTheSheet)
{
    struct Case
    {
        const char* name;
        const char* failingExtension;
        ScriptedReply failure;
        DownloadResult expected;
        std::vector<std::string> requested;
    };
    const std::string body(2500, 'b');
    const Case cases[] = {
        {"third file 404",
         ".tot",
         {HttpResponse(404, "Not Found", {"Content-Length: 3"}, "404"), nullptr, true, false},
         DL_NOT_FOUND,
         {"77.svw", "77.tod", "77.tot"}},
        {"first file 500",
         ".svw",
         {HttpResponse(500, "Error", {"Content-Length: 3"}, "500"), nullptr, true, false},
         DL_FAILED,
         {"77.svw"}},
        {"closed in the middle of S.idx",
         ".idx",
         {HttpResponse(200, "OK", {"Content-Length: 2500"}, body.substr(0, 1800)), nullptr, true,
          false},
         DL_SERVER_CLOSED,
         {"77.svw", "77.tod", "77.tot", "77.idx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old copy of a file that is not fetched before the failure stays.
        WriteFile(Local(".idx"), "old idx");
        // Fails for the one extension of the case and serves a complete body for the others.
        ScriptedHttpServer server([&](const std::string& path) {
            if (path == "/orvixmap2009/map/1958/77" + std::string(c.failingExtension))
                return c.failure;
            return ScriptedReply{OkResponse(body), nullptr, true, false};
        });
        RecordingEvents events;
        EXPECT_EQ(Worker(server.Port()).Run(events), c.expected);
        // Stops the test if the log is too short, since the next check reads the last entry but
        // one.
        ASSERT_GE(events.log.size(), 2u);
        EXPECT_EQ(events.log[events.log.size() - 2],
                  Status(MapDownloadFailureText(c.expected, kName)));
        EXPECT_EQ(events.log.back(), "failed");

        std::vector<std::string> requested;
        for (const std::string& request : server.Requests())
            requested.push_back(request.substr(request.find("/77") + 1, 6));
        EXPECT_EQ(requested, c.requested);
        // Four requests mean the worker had reached .idx, so the old copy is gone as well; with
        // fewer, it is the one file left.
        const bool idxFetched = c.requested.size() == 4;
        EXPECT_EQ(LocalFiles(),
                  idxFetched ? std::vector<std::string>{} : std::vector<std::string>{"77.idx"});
        // Clears the old copy before the next case; removing a file that is already gone is no
        // error here.
        std::filesystem::remove(Local(".idx"));
    }
}

TEST_F(MapDownloadWorkerTest, CancelledRunCleansUpAndReportsNothing)
{
    ScriptedHttpServer server([](const std::string& path) {
        if (path.find(".tod") != std::string::npos)
            return ScriptedReply{"", nullptr, false, false}; // stalls the second file
        return ScriptedReply{OkResponse("svw"), nullptr, true, false};
    });
    DownloadCancel cancel;
    RecordingEvents events;
    auto run = std::async(std::launch::async,
                          [&] { return Worker(server.Port(), 100000).Run(events, &cancel); });
    // The second request shows that the first file is finished and that the worker now waits on
    // .tod, so the cancel has one stored file to clean up.
    while (server.Requests().size() < 2)
        std::this_thread::yield();
    cancel.Cancel();
    // Waits for the worker to end before the log is read, because the worker's thread writes to it
    // without a lock.
    run.get();
    EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "failed"), 0);
    EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "done"), 0);
    EXPECT_THAT(LocalFiles(), IsEmpty());
}

} // namespace

TEST(DownloadLeftoversTest, RemovesOnlyWhatADownloadWrites)
{
    TempFolder program;
    const std::filesystem::path map = program / "map";
    const std::vector<std::string> leftovers = {"101.svw", "101.tod", "101.tot.part", "7.idx",
                                                "version.conf.part"};
    // Near misses that must stay: the finished catalogue, another ending after a known one, a name
    // that is not a plain number, an empty number, a file in a subfolder, and a partial file whose
    // inner extension is not one of the four.
    const std::vector<std::string> kept = {"version.conf", "sheets.lst",  "101.svw.bak",
                                           "x101.svw",     "101.chk",     "1/101.svw",
                                           ".svw",         "101.txt.part"};
    for (const std::string& name : leftovers)
        WriteFile(map / name, "x");
    for (const std::string& name : kept)
        WriteFile(map / name, "x");

    RemoveDownloadLeftovers(program.Path());

    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(map / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(map / name)) << name;
    // A program folder that does not exist must be accepted quietly; an exception here would fail
    // the test.
    RemoveDownloadLeftovers(program / "missing");
}
