// The replay tool plays a fixture log into a pseudo-terminal; a real receiver
// reads it through its serial port; the frame's GPS link feeds the recording
// engine. Every fix of the log must arrive once, in order, with its values.

#include "FakeGpsLinkHost.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "gps/nmea/NmeaDecoder.h"
#include "gps/receiver/testing/PseudoTerminal.h"
#include "shell/gps/GpsLink.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this; it is passed on so that the tool inherits the
// environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The replay tool as a child process whose first line of output is read.
class ReplayTool
{
public:
    // Starts the tool with its standard output on a pipe. When the pipe or the spawn fails, pid_
    // stays or becomes -1, which Running() reports.
    explicit ReplayTool(const std::vector<std::string>& arguments)
    {
        int output[2];
        if (::pipe(output) != 0)
            return;
        std::vector<std::string> words{NMEA_REPLAY_TOOL};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // These pointers lead into the strings of `words`, which must therefore stay unchanged
        // until the spawn has returned. The closing null ends the list.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The pipe's write end becomes the tool's standard output. The parent closes its own copy
        // after the spawn; if that stayed open, ReadLine would wait out its timeout instead of
        // seeing the end of output when the tool exits.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        output_ = output[0];
    }

    // Ends a tool that is still running and collects it, so no zombie is left. The test for a
    // positive pid matters, because kill with -1 would signal every process it may reach.
    ~ReplayTool()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }

    // The terminal's path, the tool's first line; empty when none came in time.
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        while (true) {
            // Reading one byte at a time leaves whatever follows the newline in the pipe. The five
            // seconds apply to each byte, not to the whole line.
            pollfd entry{output_, POLLIN, 0};
            // Timeout, error and end of output all give an empty string; a partly read line is
            // discarded.
            if (::poll(&entry, 1, 5000) <= 0 || ::read(output_, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            line += c;
        }
    }

    // Polls every 5 ms without blocking. Gives the exit code, -1 when a signal ended the tool, or
    // nothing when it still runs at the deadline.
    std::optional<int> WaitForExit(std::chrono::milliseconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // Once collected, the pid may be given to another process, so the destructor must
                // not signal it.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(5ms);
        }
        return std::nullopt;
    }

    // True from a successful spawn until WaitForExit has collected the tool, so one that has ended
    // by itself still counts as running.
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
};

// The fixes of the whole log decoded at once.
std::vector<GPSFix> FixesOfLog(const std::string& path)
{
    std::ifstream log(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    NmeaDecoder decoder(nullptr);
    // The added line end closes the last sentence even when the log stops without one.
    decoder.RunFixPass(text + "\r\n");
    std::vector<GPSFix> fixes;
    decoder.TakeFixes(fixes);
    return fixes;
}

// Doubles are compared exactly, since the values must arrive unrounded. The order is the engine's:
// longitude before latitude, then altitude, course, speed, date and time, and three fixed values.
bool SameFix(const QVariantList& args, const GPSFix& fix)
{
    return args.size() == 14 && args[0].toDouble() == fix.longitude &&
           args[1].toDouble() == fix.latitude && args[2].toDouble() == fix.altitude &&
           args[3].toDouble() == fix.course && args[4].toDouble() == fix.speed &&
           args.mid(5) == QVariantList{fix.year,   fix.month, fix.day, fix.hour, fix.minute,
                                       fix.second, 5,         1,       1};
}

class ReplayEndToEnd : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ReplayEndToEnd, EveryFixOfTheLogReachesTheEngineOnceInOrder)
{
    const std::string log = std::string(NMEA_FIXTURE_DIR) + "/" + GetParam();
    const std::vector<GPSFix> expected = FixesOfLog(log);
    // Also makes expected.back() valid in the loop below.
    ASSERT_GE(expected.size(), 3u);

    ReplayTool tool({"--baud", "115200", "--rate", "10", "--wait", log});
    ASSERT_TRUE(tool.Running());
    // The path must be known before the port map can be written, and the map must exist before the
    // link connects to port 3.
    const std::string terminal = tool.ReadLine();
    ASSERT_FALSE(terminal.empty());

    QTemporaryDir folder;
    const QString programFolder = folder.path() + '/';
    ASSERT_TRUE(WritePortMapFile(programFolder, "COM3 = " + terminal + "\n"));
    RecordingKeldaMap engine;
    ScriptedPrompts prompts;
    FakeGpsLinkHost host;
    GpsLink link(
        host, [&] { return &engine; }, prompts, programFolder, 5ms);

    link.ConnectSelectedDevice(3, 115200);
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(engine.Trace(), QStringList{QStringLiteral("Speak(\"正在连接GPS\", 1)")});

    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::vector<QVariantList> received;
    while (std::chrono::steady_clock::now() < deadline) {
        host.Deliver(link);
        for (const RecordingKeldaMap::Call& call : engine.Calls())
            if (call.name == "SetGpsFix")
                received.push_back(call.args);
        // Cleared after collecting, so the next pass does not take the same calls again.
        engine.ClearCalls();
        // Stopping at the last fix, not at a count, lets a fix that was lost or doubled on the way
        // show up as a wrong size below.
        if (!received.empty() && SameFix(received.back(), expected.back()))
            break;
        std::this_thread::sleep_for(1ms);
    }

    ASSERT_EQ(received.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(SameFix(received[i], expected[i])) << "fix " << i;
    EXPECT_EQ(link.CurrentFix().second, expected.back().second);

    // The log's satellites, with the untracked ones kept at SNR 0.
    host.Deliver(link);
    const std::vector<GPSSatellite> satellites = link.Satellites();
    EXPECT_GE(satellites.size(), 6u);

    // Disconnecting closes the terminal, and the tool, done with its log, ends.
    link.ConnectSelectedDevice(3, 115200);
    EXPECT_FALSE(link.HasReceiver());
    EXPECT_EQ(tool.WaitForExit(5s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(FixtureLogs, ReplayEndToEnd,
                         ::testing::Values("changan-drive.nmea", "cold-start.nmea"));

// Pins the tool's exit codes: 2 for arguments it refuses, here a missing log or a rate of zero,
// and 1 for a log that does not exist.
TEST(ReplayTool, RefusesBadArguments)
{
    ReplayTool noLog({"--baud", "4800"});
    EXPECT_EQ(noLog.WaitForExit(5s), std::optional<int>(2));
    ReplayTool badRate({"--rate", "0", std::string(NMEA_FIXTURE_DIR) + "/cold-start.nmea"});
    EXPECT_EQ(badRate.WaitForExit(5s), std::optional<int>(2));
    ReplayTool missing({"/no/such/log.nmea"});
    EXPECT_EQ(missing.WaitForExit(5s), std::optional<int>(1));
}

} // namespace
