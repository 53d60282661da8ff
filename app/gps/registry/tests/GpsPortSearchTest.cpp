/*
 * Checks the search for a GPS receiver against pseudo-terminals, and the choice of a port for a
 * found device against files in a temporary folder. Direct scans pass through RunWithinLimit,
 * which moves them to a thread of their own so that a hang becomes a failure; the two task tests
 * use GpsPortSearchTask and measure the time with a clock instead. A Pty that never talks plays a
 * port that opens but stays silent, while Talk() supplies the bytes a scan may recognise. The
 * folder tests use plain files in place of devices.
 */
#include "gps/registry/GpsPortSearch.h"

#include "Pty.h"
#include "gps/receiver/PortMap.h"
#include "gps/registry/ComPortAssignment.h"
#include "gps/registry/GpsPortSearchTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* kRmc = "$GPRMC,001225,A,3954.5000,N,11624.0000,E,22.4,84.4,050709,,*1B\r\n";

GpsPortSearchPlan Plan(std::vector<std::string> devices, std::vector<int> bauds = {4800, 9600})
{
    // Short times keep the scans quick. The two default speeds let a test tell a search that
    // stopped in its first round from one that tried them all.
    GpsPortSearchPlan plan;
    plan.devices = std::move(devices);
    plan.bauds = std::move(bauds);
    plan.listenTime = 400ms;
    plan.pollInterval = 20ms;
    return plan;
}

// A scan of these plans ends within a few listen times. One that runs past the
// limit is cancelled and fails its test rather than hang the run; one that
// ignores the cancel too ends the run.
constexpr auto kScanLimit = 10s;

GpsPortSearchResult RunWithinLimit(const GpsPortSearchPlan& plan,
                                   const GpsPortSearch::RoundStarted& roundStarted = {})
{
    // The detached thread can still be unwinding after its result is ready, so it shares ownership
    // of the flag and holds its own copies of the plan and callback.
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::packaged_task<GpsPortSearchResult()> scan(
        [plan, cancel, roundStarted] { return GpsPortSearch::Run(plan, *cancel, roundStarted); });
    std::future<GpsPortSearchResult> result = scan.get_future();
    // Joining would wait without limit. The future of a packaged_task, unlike one from std::async,
    // does not block when it is destroyed.
    std::thread(std::move(scan)).detach();
    if (result.wait_for(kScanLimit) == std::future_status::ready)
        return result.get();
    // Records the failure but carries on, since the scan must still be stopped before the caller's
    // locals go away.
    ADD_FAILURE() << "the scan ran past " << kScanLimit.count() << " s";
    *cancel = true;
    if (result.wait_for(kScanLimit) != std::future_status::ready) {
        std::fputs("the scan ignored its cancel\n", stderr);
        // Returning here would leave the thread calling a callback that may refer to locals of a
        // finished test.
        std::abort();
    }
    return result.get();
}

TEST(GpsPortSearchTest, FindsTheDeviceThatSendsNmea)
{
    Pty silent;
    Pty receiver;
    ASSERT_TRUE(silent.IsOpen() && receiver.IsOpen());
    receiver.Talk(kRmc);
    std::vector<int> rounds;

    // A pseudo-terminal passes its bytes on at any line speed, so the receiver is heard in the
    // first round and 9600 is never tried.
    const GpsPortSearchResult result =
        RunWithinLimit(Plan({"/nonexistent/ttyUSB9", silent.Path(), receiver.Path()}),
                       [&rounds](int baud) { rounds.push_back(baud); });

    ASSERT_TRUE(result.device);
    EXPECT_EQ(*result.device, receiver.Path());
    EXPECT_EQ(result.baud, 4800);
    EXPECT_EQ(rounds, std::vector<int>{4800});
    // Working means that the device could be opened: the silent one counts, the nonexistent one
    // does not.
    EXPECT_EQ(result.workingDevices, (std::vector<std::string>{silent.Path(), receiver.Path()}));
    EXPECT_FALSE(result.cancelled);
}

TEST(GpsPortSearchTest, TheFirstDeviceOfThePlanWins)
{
    Pty first;
    Pty second;
    first.Talk(kRmc);
    second.Talk(kRmc);
    // Both devices send the same sentence, so only their order in the plan can decide between
    // them.
    const GpsPortSearchResult result = RunWithinLimit(Plan({first.Path(), second.Path()}));
    ASSERT_TRUE(result.device);
    EXPECT_EQ(*result.device, first.Path());
}

TEST(GpsPortSearchTest, FindsAnIdentifierSplitBetweenTwoReads)
{
    // Every write ends in "$GP" and the next begins with "GGA".
    Pty receiver;
    // "$GPGGA" is whole only where one write meets the next. A search that matched each read on
    // its own could miss it.
    receiver.Talk("GGA,001225,3954.5,N*00\r\n$GP");
    const GpsPortSearchResult result = RunWithinLimit(Plan({receiver.Path()}));
    ASSERT_TRUE(result.device);
    EXPECT_EQ(*result.device, receiver.Path());
}

TEST(GpsPortSearchTest, ReportsNothingWhenNoKnownSentenceArrives)
{
    Pty noise;
    noise.Talk("\x7f\x13garbage $GNRMC,other talker\r\n");
    std::vector<int> rounds;
    const GpsPortSearchResult result =
        RunWithinLimit(Plan({noise.Path()}), [&rounds](int baud) { rounds.push_back(baud); });
    // Running out of speeds is an ordinary end: both rounds are counted, no device is set and the
    // result is not marked as cancelled.
    EXPECT_FALSE(result.device);
    EXPECT_EQ(rounds, (std::vector<int>{4800, 9600}));
    EXPECT_FALSE(result.cancelled);
}

TEST(GpsPortSearchTest, PutsEveryLineSettingBackAfterListening)
{
    Pty console;
    // This descriptor stays open across the scan to set the line up and read it back. O_NOCTTY
    // keeps the terminal from becoming the controlling one of the test process.
    const int fd = ::open(console.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    // Line editing, echo and 38400 differ from what listening would leave behind: the plan uses
    // only 4800 and 115200, so a speed that was not put back shows up.
    before.c_lflag |= ICANON | ECHO;
    ::cfsetspeed(&before, B38400);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &before), 0);

    RunWithinLimit(Plan({console.Path()}, {4800, 115200}));

    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(::cfgetispeed(&after), static_cast<speed_t>(B38400));
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
    ::close(fd);
}

TEST(GpsPortSearchTest, TheTaskReportsOnItsThreadAndStopsWhenCancelled)
{
    Pty silent;
    GpsPortSearchPlan plan = Plan({silent.Path()});
    // Far longer than the 5 s limits below, so a task that sat out its listening time instead of
    // obeying the cancel would fail.
    plan.listenTime = 20s;
    GpsPortSearchTask task;
    std::optional<GpsPortSearchResult> finished;
    QEventLoop loop;
    QObject::connect(&task, &GpsPortSearchTask::Finished, &loop,
                     [&](const GpsPortSearchResult& result) {
                         finished = result;
                         loop.quit();
                     });
    // Connected before Start() so that the first round cannot be missed; that round cancels the
    // task.
    QObject::connect(&task, &GpsPortSearchTask::RoundStarted, &task, [&task] { task.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    task.Start(plan);
    // Ends the loop if Finished never comes. The result then stays empty and the first assertion
    // below fails instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->cancelled);
    EXPECT_FALSE(finished->device);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(GpsPortSearchTest, DestroyingARunningTaskWaitsForItsWorker)
{
    Pty silent;
    GpsPortSearchPlan plan = Plan({silent.Path()});
    plan.listenTime = 20s;
    auto task = std::make_unique<GpsPortSearchTask>();
    QElapsedTimer clock;
    clock.start();
    task->Start(plan);
    // Destroys the task straight after its start, with up to 20 s of listening ahead, so the
    // destructor itself has to stop the worker.
    task.reset();
    EXPECT_LT(clock.elapsed(), 5000) << "the worker stops within a poll interval";
    // Delivers events still waiting in the queue, so that a late report to the destroyed task
    // would surface in this test.
    QCoreApplication::processEvents();
}

// Each test gets a fresh fixture and so an empty folder, which QTemporaryDir removes with its
// contents afterwards.
class SerialDeviceFolderTest : public ::testing::Test
{
protected:
    void Touch(const QString& name) const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::string Path(const char* name) const
    {
        return dir.filePath(QLatin1String(name)).toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(SerialDeviceFolderTest, CandidatesComeInTheOrderAReceiverIsLikelyOn)
{
    // "ttySX" and "tty0" must not be listed, and "pts7" gets in only through the map. The mapped
    // devices come first in port order, then the USB, ACM and S groups, each by number.
    for (const char* name :
         {"ttyS1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyUSB2", "ttySX", "tty0", "ttyUSB1", "pts7"})
        Touch(QLatin1String(name));
    PortMap ports;
    ports.Set(7, Path("pts7"));
    ports.Set(8, Path("ttyUSB2"));        // named by the map and found again: listed once
    ports.Set(9, "/nonexistent/ttyUSB0"); // missing: left out

    EXPECT_EQ(
        SerialDeviceCandidates(ports, dir.path()),
        (std::vector<std::string>{Path("pts7"), Path("ttyUSB2"), Path("ttyUSB1"), Path("ttyUSB10"),
                                  Path("ttyACM0"), Path("ttyS0"), Path("ttyS1")}));
}

TEST_F(SerialDeviceFolderTest, AFoundDeviceGetsAFreeWizardPort)
{
    // The trailing slash matters, because file names are appended to the folder directly.
    const QString folder = dir.path() + QStringLiteral("/program/");
    QDir().mkpath(folder + QStringLiteral("Conf"));
    std::string lines = "# receivers\n";
    std::vector<std::string> working;
    for (int port = 1; port <= kWizardPortCount; ++port) {
        const QString device = QStringLiteral("dev%1").arg(port);
        Touch(device);
        lines += "COM" + std::to_string(port) + " = " + dir.filePath(device).toStdString() + "\n";
        // COM7 keeps its line and its file but is left out of the working list, which makes it the
        // one port to give away.
        if (port != 7)
            working.push_back(dir.filePath(device).toStdString());
    }
    QFile file(folder + QLatin1String(PortMap::kFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.c_str());
    // Closing flushes the lines, so the loads below see the whole map.
    file.close();

    const std::string usb = "/dev/ttyUSB4";
    EXPECT_EQ(WizardPortOf(PortMap::Load(folder), Path("dev5")), 5);
    EXPECT_FALSE(WizardPortOf(PortMap::Load(folder), usb));

    // Every port leads to a working device but COM7, whose device failed to open.
    EXPECT_EQ(AssignWizardPort(folder, usb, {3}, working), 7);
    EXPECT_EQ(PortMap::Load(folder).DevicePath("COM7:"), usb);
    EXPECT_EQ(PortMap::Load(folder).DevicePath("COM6:"), Path("dev6"));

    // Now every port leads to a working device or a registered one.
    working.push_back(usb);
    // The bytes are kept to show that a refused assignment leaves the map file exactly as it was.
    const QByteArray before = [&] {
        QFile f(folder + QLatin1String(PortMap::kFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(AssignWizardPort(folder, "/dev/ttyACM0", {7}, working));
    QFile after(folder + QLatin1String(PortMap::kFileName));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // A port whose device is gone comes first; a path that would break the file never goes in.
    QFile::remove(dir.filePath(QStringLiteral("dev2")));
    EXPECT_EQ(AssignWizardPort(folder, "/dev/ttyACM0", {7}, working), 2);
    EXPECT_FALSE(AssignWizardPort(folder, "/dev/tty\nCOM1 = /etc/passwd", {}, {}));
}

} // namespace
