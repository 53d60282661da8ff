/*
 * Runs version checks against local servers and looks at two results: whether the callback was
 * called and what the local version file holds afterwards. A check works in the background, so a
 * test either waits for it or destroys it before it reads these results.
 */
#include "mapupdate/VersionCheck.h"

#include "mapupdate/VersionFile.h"
#include "support/HttpTestServers.h"
#include "support/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Replaces the port only and keeps the default host.
MapServer At(int port)
{
    MapServer server;
    server.port = port;
    return server;
}

TEST(VersionCheckTest, ReplacesTheLocalCopyOnlyAfterASuccessfulFetch)
{
    TempFolder program;
    TempFolder site;
    WriteFile(VersionFilePath(program.Path()), "1 1\n");
    PythonHttpServer server(site.Path());
    ASSERT_NE(server.Port(), 0);

    // Atomic because the callback may run on another thread than the test.
    std::atomic<int> fetched{0};
    VersionCheck check(program.Path(), 5000);
    // Nothing on the server yet: 404, no reload, the old copy stays.
    ASSERT_TRUE(check.Start(At(server.Port()), [&] { ++fetched; }));
    check.Wait();
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(ReadFile(VersionFilePath(program.Path())), "1 1\n");

    WriteFile(site / "orvixmap2009/map/version.conf", "1 2\n5 1\n");
    ASSERT_TRUE(check.Start(At(server.Port()), [&] { ++fetched; }));
    check.Wait();
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(ReadFile(VersionFilePath(program.Path())), "1 2\n5 1\n");
}

TEST(VersionCheckTest, IgnoresAStartWhileACheckRunsAndStopsWhenDestroyed)
{
    TempFolder program;
    ScriptedHttpServer silent([](const std::string&) {
        return ScriptedReply{"", nullptr, false, false};
    });
    std::atomic<int> fetched{0};
    {
        VersionCheck check(program.Path()); // the product's 100 s time-out
        ASSERT_TRUE(check.Start(At(silent.Port()), [&] { ++fetched; }));
        // Once the request has arrived, the check is certain to be in the middle of waiting for an
        // answer.
        while (silent.Requests().empty())
            std::this_thread::yield();
        EXPECT_TRUE(check.IsRunning());
        EXPECT_FALSE(check.Start(At(silent.Port()), [&] { ++fetched; }));
    }
    // Leaving the block destroyed the running check, without an answer and without its callback.
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(silent.Requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(VersionFilePath(program.Path())));
}

} // namespace
