/*
 * Checks the HTTP download from the bottom up: request building and header reading on a
 * CHttpSocket, URL splitting, length parsing, and then DownloadMapFile against servers on the
 * local machine. PythonHttpServer serves a real folder, while ScriptedHttpServer sends a prepared
 * reply, which may be broken or missing altogether. The DownloadMapFile tests judge a fetch by its
 * DownloadResult and, depending on the case, by the files in the map folder, the recorded progress
 * or the requests the server saw. The server has to be running before LocalServer() is called,
 * since its port is known only then.
 */
#include "mapupdate/DownloadMapFile.h"

#include "mapupdate/DownloadCancel.h"
#include "mapupdate/DownloadProgress.h"
#include "mapupdate/HttpSocket.h"
#include "mapupdate/VersionCheck.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"

#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Keeps range and progress calls in one vector, so a test can also check that the range came
// before the first report. The -1 in the first place marks a range call, which no per mille value
// can be mistaken for.
class RecordingProgress : public DownloadProgress
{
public:
    void SetRange(int upper) override { calls.push_back({-1, upper}); }
    void SetProgress(int perMille, int fileIndex) override
    {
        calls.push_back({perMille, fileIndex});
    }
    std::vector<std::pair<int, int>> calls; // {-1, range} or {per mille, index}
};

MapServer LocalServer(int port, const std::string& host = "127.0.0.1")
{
    MapServer server;
    server.host = host;
    server.port = port;
    return server;
}

// Builds letters in steps of 7 through the alphabet: a, h, o, v, then 4 * 7 % 26 = 2 gives c. The
// pattern repeats every 26 bytes, and 1024 is not a multiple of 26, so a piece of 1024 bytes that
// is lost or stored twice changes the text that follows and the comparison fails.
std::string Body(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + i * 7 % 26);
    return body;
}

class DownloadMapFileTest : public ::testing::Test
{
protected:
    std::filesystem::path MapFolder() const { return folder / "map"; }
    TempFolder folder;
};

// The request is compared byte for byte: no blank follows the colons, and the doubled slash in the
// path is kept. Request() must afterwards return the same text.
TEST(HttpSocketTest, BuildsTheFixedGetRequest)
{
    CHttpSocket http;
    const std::string_view request =
        http.BuildGetRequest("maps.example", "/orvixmap2009/map//version.conf");
    EXPECT_EQ(request, "GET /orvixmap2009/map//version.conf HTTP/1.1\r\n"
                       "Host:maps.example\r\n"
                       "Accept:*/*\r\n"
                       "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n"
                       "Connection:Keep-Alive\r\n"
                       "\r\n");
    EXPECT_EQ(http.Request(), request);
}

// Each call runs on a socket that was never opened. Queries answer -1, sending and connecting
// fail, Receive gives 0 bytes, and Close still succeeds, so a caller may close without knowing how
// far it got.
TEST(HttpSocketTest, AnswersNothingBeforeAHeaderWasRead)
{
    CHttpSocket http;
    char value[8] = "x";
    EXPECT_EQ(http.GetStatusCode(), -1);
    EXPECT_EQ(http.GetHeaderValue("Content-Length", value, sizeof value), -1);
    EXPECT_FALSE(http.SendRequest());
    EXPECT_EQ(http.Receive(value, sizeof value), 0);
    EXPECT_FALSE(http.Connect(nullptr, 80));
    EXPECT_TRUE(http.Close());
}

TEST(HttpSocketTest, ReadsStatusAndHeaderValuesButNoBodyByte)
{
    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{
            HttpResponse(206, "Partial", {"X-Name: abcdefghij", "Content-Length: 4"}, "BODY"),
            nullptr, true, false};
    });
    CHttpSocket http;
    ASSERT_TRUE(http.Open());
    ASSERT_TRUE(http.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(http.Port(), server.Port());
    http.BuildGetRequest("127.0.0.1", "/a");
    // Set before SendRequest, which also waits for the response header: the header is already
    // complete on the next line without any Receive in between.
    ASSERT_TRUE(http.SetReceiveTimeout(5000));
    ASSERT_TRUE(http.SendRequest());
    EXPECT_TRUE(http.HeaderComplete());
    EXPECT_EQ(http.GetStatusCode(), 206);

    // Room for four characters and the closing zero. The return value is the full length of the
    // field, 10, not the number copied, so a caller can tell that "abcdefghij" was cut to "abcd".
    char value[5];
    EXPECT_EQ(http.GetHeaderValue("X-Name", value, sizeof value), 10);
    EXPECT_STREQ(value, "abcd");
    EXPECT_EQ(http.GetHeaderValue("x-name", value, sizeof value), 10);
    // "Name" is the tail of "X-Name"; a field matches by its whole name, though in any letter
    // case.
    EXPECT_EQ(http.GetHeaderValue("Name", value, sizeof value), -1);

    char body[16];
    // The first Receive starts at the body even if body bytes arrived together with the header.
    // The next one returns 0 because the server has closed, and from then on the socket no longer
    // counts as connected.
    ASSERT_EQ(http.Receive(body, sizeof body), 4);
    EXPECT_EQ(std::string(body, 4), "BODY");
    EXPECT_EQ(http.Receive(body, sizeof body), 0);
    EXPECT_FALSE(http.IsConnected());
}

TEST(SplitHttpUrlTest, SplitsServerPathAndPort)
{
    struct Case
    {
        const char* url;
        bool valid;
        const char* server;
        const char* path;
        int port;
    };
    // Without a path the object path becomes "/", and without a port it is 80. A port must be
    // digits alone and lie within 1 to 65535, so 0, 99999 and "80x" make the whole URL invalid, as
    // do another scheme and an empty host. The last three columns are not compared for invalid
    // URLs.
    const Case cases[] = {
        {"http://maps.example/orvixmap2009/map//version.conf", true, "maps.example",
         "/orvixmap2009/map//version.conf", 80},
        {"http://10.0.0.7:8009/a/b.svw", true, "10.0.0.7", "/a/b.svw", 8009},
        {"http://host", true, "host", "/", 80},
        {"https://host/a", false, "", "", 0},
        {"http:///a", false, "", "", 0},
        {"http://host:0/a", false, "", "", 0},
        {"http://host:99999/a", false, "", "", 0},
        {"http://host:80x/a", false, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto url = SplitHttpUrl(c.url);
        // Stops here on a mismatch, because the lines below dereference the optional.
        ASSERT_EQ(url.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(url->server, c.server);
        EXPECT_EQ(url->objectPath, c.path);
        EXPECT_EQ(url->port, c.port);
    }
}

TEST_F(DownloadMapFileTest, FetchesFromARealServerWithProgress)
{
    TempFolder site;
    // 5000 bytes arrive as four pieces of 1024 and a last one of 904 at the least count, which
    // gives five reports and, with the range call, the six calls expected below.
    const std::string body = Body(5000);
    WriteFile(site / "orvixmap2009/map/1958/77.svw", body);
    WriteFile(site / "orvixmap2009/map/version.conf", "77 3\n");
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0) << "python3 -m http.server did not start";

    RecordingProgress progress;
    DownloadOptions options;
    options.progress = &progress;
    // Handed back unchanged with each progress report, so the receiver knows which file of a
    // series is loading.
    options.fileIndex = 2;
    EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "orvixmap2009/map/1958", "77.svw",
                              MapFolder(), options),
              DL_OK);
    EXPECT_EQ(ReadFile(MapFolder() / "77.svw"), body);
    EXPECT_FALSE(std::filesystem::exists(PartialFilePath(MapFolder() / "77.svw")));

    // The range comes first; then one report per piece of at most 1024 bytes.
    ASSERT_EQ(progress.calls.size(), 6u);
    EXPECT_EQ(progress.calls.front(), std::make_pair(-1, 1000));
    EXPECT_EQ(progress.calls[1], std::make_pair(204, 2)); // 1024 * 1000 / 5000 = 204.8
    EXPECT_EQ(progress.calls.back(), std::make_pair(1000, 2));

    // The catalogue's server path ends in a slash; the doubled slash is sent as it is.
    EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "orvixmap2009/map/", "version.conf",
                              MapFolder()),
              DL_OK);
    EXPECT_EQ(ReadFile(MapFolder() / "version.conf"), "77 3\n");

    // The site has no 78.svw, so the server answers 404. That must give its own result code and
    // leave no empty file behind.
    EXPECT_EQ(
        DownloadMapFile(LocalServer(server.Port()), "orvixmap2009/map/1958", "78.svw", MapFolder()),
        DL_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(MapFolder() / "78.svw"));
}

// The server listens on a port other than 80, yet the Host line carries the bare name without that
// port.
TEST_F(DownloadMapFileTest, SendsTheRequestWithTheHostNameOnly)
{
    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{OkResponse("x"), nullptr, true, false};
    });
    EXPECT_EQ(DownloadMapFile(LocalServer(server.Port(), "localhost"), "orvixmap2009/map/1",
                              "5.svw", MapFolder()),
              DL_OK);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0],
                ::testing::StartsWith("GET /orvixmap2009/map/1/5.svw HTTP/1.1\r\n"
                                      "Host:localhost\r\n"));
}

// Each case puts an old version.conf in place, lets the server send one faulty reply, and expects
// three things: the right result code, the old copy unchanged, and no partial file left over.
TEST_F(DownloadMapFileTest, BrokenResponsesNeverReplaceTheLocalFile)
{
    // 11 + 1100 = 1111 bytes, so this line alone exceeds the 1024 bytes kept for a header,
    // whatever stands before it.
    const std::string longHeader = "X-Padding: " + std::string(1100, 'p');
    struct Case
    {
        const char* name;
        ScriptedReply reply;
        DownloadResult expected;
    };
    // The two flags at the end of a reply decide what happens around the text. With true, false
    // the connection ends after it, so a short body gives DL_SERVER_CLOSED; with true, true it
    // stays open and the same body runs into the time-out, DL_RECEIVE_FAILED. With false, false
    // nothing is answered. A failure before the body starts, even a time-out, is plain DL_FAILED,
    // apart from 404.
    const Case cases[] = {
        {"404 with a body",
         {HttpResponse(404, "Not Found", {"Content-Length: 9"}, "not found"), nullptr, true, false},
         DL_NOT_FOUND},
        {"500 with a length",
         {HttpResponse(500, "Error", {"Content-Length: 5"}, "oops!"), nullptr, true, false},
         DL_FAILED},
        {"302 redirect",
         {HttpResponse(302, "Found", {"Location: /x", "Content-Length: 3"}, "abc"), nullptr, true,
          false},
         DL_FAILED},
        {"chunked",
         {HttpResponse(200, "OK", {"Transfer-Encoding: chunked"}, "3\r\nabc\r\n0\r\n\r\n"), nullptr,
          true, false},
         DL_FAILED},
        {"length inside another field",
         {HttpResponse(200, "OK", {"X-Note: Content-Length: 3"}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"length with trailing junk",
         {HttpResponse(200, "OK", {"Content-Length: 3abc"}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"length with a sign",
         {HttpResponse(200, "OK", {"Content-Length: +3"}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"two numbers",
         {HttpResponse(200, "OK", {"Content-Length: 3 3"}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"length too long to read",
         {HttpResponse(200, "OK", {"Content-Length: 000000000000000000000000000000003"}, "abc"),
          nullptr, true, false},
         DL_FAILED},
        {"length overflows",
         {HttpResponse(200, "OK", {"Content-Length: 99999999999999999999"}, "abc"), nullptr, true,
          false},
         DL_FAILED},
        {"length above the catalogue limit",
         {HttpResponse(200, "OK", {"Content-Length: 1048577"}, "abc"), nullptr, true, true},
         DL_FAILED},
        {"zero length",
         {HttpResponse(200, "OK", {"Content-Length: 0"}, ""), nullptr, true, false},
         DL_FAILED},
        {"negative length",
         {HttpResponse(200, "OK", {"Content-Length: -5"}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"header over 1024 bytes",
         {HttpResponse(200, "OK", {"Content-Length: 3", longHeader}, "abc"), nullptr, true, false},
         DL_FAILED},
        {"closed mid body",
         {HttpResponse(200, "OK", {"Content-Length: 3000"}, Body(1500)), nullptr, true, false},
         DL_SERVER_CLOSED},
        {"body stalls",
         {HttpResponse(200, "OK", {"Content-Length: 3000"}, Body(1500)), nullptr, true, true},
         DL_RECEIVE_FAILED},
        {"never answers", {"", nullptr, false, false}, DL_FAILED},
        {"closes at once", {"", nullptr, true, false}, DL_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(MapFolder() / "version.conf", "old copy\n");
        ScriptedHttpServer server([&c](const std::string&) { return c.reply; });
        DownloadOptions options;
        // The cases that stall have to wait this time out, so it is kept short.
        options.receiveTimeoutMs = 300;
        // Lowers the limit to 1048576 bytes, which makes the announced 1048577 one too many; the
        // fetch is refused on the header alone.
        options.maxBytes = VersionCheck::kMaxFileBytes;
        EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "orvixmap2009/map/", "version.conf",
                                  MapFolder(), options),
                  c.expected);
        EXPECT_EQ(ReadFile(MapFolder() / "version.conf"), "old copy\n");
        EXPECT_FALSE(std::filesystem::exists(PartialFilePath(MapFolder() / "version.conf")));
    }
}

TEST_F(DownloadMapFileTest, FindsContentLengthAsAFieldInAnyLetterCase)
{
    // Blanks and tabs around the number are dropped. In the last case the field name also occurs
    // inside the value of X-Note; taking 99 from there would make the fetch wait for 95 bytes that
    // never come.
    const std::vector<std::string> headers[] = {
        {"content-length: 4"},
        {"CONTENT-LENGTH:4"},
        {"Content-Length: \t4 "},
        {"X-Note: Content-Length: 99", "Content-Length: 4"},
    };
    for (const std::vector<std::string>& lines : headers) {
        SCOPED_TRACE(lines.front());
        ScriptedHttpServer server([&lines](const std::string&) {
            return ScriptedReply{HttpResponse(200, "OK", lines, "ABCD"), nullptr, true, false};
        });
        EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "p", "f.tod", MapFolder()), DL_OK);
        EXPECT_EQ(ReadFile(MapFolder() / "f.tod"), "ABCD");
    }
}

// The limit itself is still accepted and one more is refused, for both the catalogue limit and the
// larger one for map files. Zero counts as invalid, so a parsed length is always at least 1.
TEST(ContentLengthTest, RefusesAnythingButDigitsWithinTheLimit)
{
    EXPECT_EQ(ParseContentLength("1048576", VersionCheck::kMaxFileBytes), 1048576);
    EXPECT_EQ(ParseContentLength("1048577", VersionCheck::kMaxFileBytes), std::nullopt);
    EXPECT_EQ(ParseContentLength("1073741824", kMaxMapFileBytes), 1073741824);
    EXPECT_EQ(ParseContentLength("1073741825", kMaxMapFileBytes), std::nullopt);
    EXPECT_EQ(ParseContentLength("1000abc", kMaxMapFileBytes), std::nullopt);
    EXPECT_EQ(ParseContentLength("", kMaxMapFileBytes), std::nullopt);
    EXPECT_EQ(ParseContentLength("0", kMaxMapFileBytes), std::nullopt);
}

// The server sends more than it announced; the surplus must not reach the file.
TEST_F(DownloadMapFileTest, StoresExactlyContentLengthBytes)
{
    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{HttpResponse(200, "OK", {"Content-Length: 4"}, "ABCDtrailing junk"),
                             nullptr, true, false};
    });
    EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "p", "f.tod", MapFolder()), DL_OK);
    EXPECT_EQ(ReadFile(MapFolder() / "f.tod"), "ABCD");
}

TEST_F(DownloadMapFileTest, FailsWithoutAServerOrWithAnUnsafeName)
{
    int port = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port number that was
        // just in use and on which nothing listens now.
        ScriptedHttpServer closed([](const std::string&) { return ScriptedReply{}; });
        port = closed.Port();
    }
    EXPECT_EQ(DownloadMapFile(LocalServer(port), "p", "f.svw", MapFolder()), DL_FAILED);

    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{OkResponse("x"), nullptr, true, false};
    });
    // These names would lead out of the map folder, into a subfolder, or name no file. They are
    // refused before anything is sent, which the empty request list below confirms.
    for (const char* name : {"../f.svw", "a/b", "..", ""})
        EXPECT_EQ(DownloadMapFile(LocalServer(server.Port()), "p", name, MapFolder()), DL_FAILED)
            << name;
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadMapFileTest, CancelWakesAFetchBlockedOnASilentServer)
{
    ScriptedHttpServer server([](const std::string&) {
        return ScriptedReply{"", nullptr, false, false};
    });
    DownloadCancel cancel;
    DownloadOptions options;
    options.cancel = &cancel; // the product's 100 s time-out stays in force
    // The fetch blocks its thread, so it runs on another one while the test cancels it.
    auto fetch = std::async(std::launch::async, [&] {
        return DownloadMapFile(LocalServer(server.Port()), "p", "f.svw", MapFolder(), options);
    });
    // Waits until the request has arrived, so that Cancel() meets a fetch already waiting for the
    // answer rather than one that has not yet connected.
    while (server.Requests().empty())
        std::this_thread::yield();
    cancel.Cancel();
    // If Cancel() did not wake the receive, this would hang until the long time-out ran out.
    EXPECT_EQ(fetch.get(), DL_FAILED);
    EXPECT_FALSE(std::filesystem::exists(MapFolder() / "f.svw"));
}

} // namespace
