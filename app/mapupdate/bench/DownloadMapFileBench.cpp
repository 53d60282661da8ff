// Throughput of DownloadMapFile on a 200 MB file over loopback, measured in
// the same run as curl fetching the same file from the same server.
#include "mapupdate/DownloadMapFile.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; it hands our environment to curl.
extern char** environ;

namespace {

constexpr std::size_t kFileSize = 200u * 1024u * 1024u;
constexpr const char* kServerPath = "orvixmap2009/map/1958";
constexpr const char* kFileName = "77.svw";

// Serves one body from memory to both benchmarks. The order of members matters: the server's
// handler reads body, so body is built before the server and destroyed after it.
struct Fixture
{
    Fixture()
        : body(std::make_shared<const std::string>(MakeBody())), server([this](const std::string&) {
              return ScriptedReply{
                  "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body->size()) + "\r\n\r\n",
                  body, true, false};
          })
    {
    }
    static std::string MakeBody()
    {
        std::string data(kFileSize, '\0');
        // Puts a running number into every 4096th byte, wrapping after 256 steps; the bytes
        // between stay zero.
        for (std::size_t i = 0; i < data.size(); i += 4096)
            data[i] = static_cast<char>(i / 4096);
        return data;
    }

    std::shared_ptr<const std::string> body;
    ScriptedHttpServer server;
    TempFolder folder;
};

Fixture& Shared()
{
    // Built on first use, before the timed loop, and then shared, so the large body is made only
    // once.
    static Fixture fixture;
    return fixture;
}

// Handed from the curl benchmark to the next one; 0 means that curl gave no figure.
double g_curlSecondsPerFetch = 0.0;

bool RunCurl(const std::string& url, const std::string& output)
{
    // With -f curl exits with an error on an HTTP failure instead of saving the error page as if
    // it were the file.
    const char* argv[] = {"curl", "-s", "-f", "-o", output.c_str(), url.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A curl killed by a signal has no exit status, so WIFEXITED is tested first.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_CurlFetch(benchmark::State& state)
{
    Fixture& fixture = Shared();
    const std::string url = "http://127.0.0.1:" + std::to_string(fixture.server.Port()) + "/" +
                            kServerPath + "/" + kFileName;
    const std::string output = (fixture.folder / "curl.svw").string();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunCurl(url, output)) {
            state.SkipWithError("curl is not installed or failed");
            return;
        }
        // Summed by hand because the average is needed inside the program for the ratio. For curl
        // it includes starting the process.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_curlSecondsPerFetch = seconds / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_DownloadMapFile(benchmark::State& state)
{
    Fixture& fixture = Shared();
    MapServer server;
    server.port = fixture.server.Port();
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (DownloadMapFile(server, kServerPath, kFileName, fixture.folder / "map") != DL_OK) {
            state.SkipWithError("DownloadMapFile failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
    // Above 1 means faster than curl: 0.4 s against 0.2 s gives 2. The counter is left out when
    // curl did not run or failed, which also avoids a meaningless 0.
    if (g_curlSecondsPerFetch > 0.0)
        state.counters["speed_vs_curl"] =
            g_curlSecondsPerFetch / (seconds / static_cast<double>(state.iterations()));
}

// curl runs first so that the second benchmark can state the ratio.
BENCHMARK(BM_CurlFetch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
// Real time is what counts here, since much of the work is waiting on sockets and would not show
// up as this thread's CPU time.
BENCHMARK(BM_DownloadMapFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
