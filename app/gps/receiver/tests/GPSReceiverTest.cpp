/*
 * Drives a GPSReceiver end to end: a test writes NMEA text into a pseudo-terminal, the port map
 * leads COM7 to it, and the receiver's own threads read, decode and notify. The fixture owns the
 * terminal, the map, the prompts, the notification log and the round counter, which outlive the
 * receiver because it is a local of the test body. Tests wait for notifications, whole rounds or a
 * polled condition, then take the decoded fixes and satellites from the receiver.
 */
#include "gps/receiver/GPSReceiver.h"

#include "gps/nmea/testing/NmeaText.h"
#include "gps/receiver/testing/PseudoTerminal.h"
#include "gps/receiver/testing/ReceiverRounds.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

using Update = NmeaDecoder::Update;

// A short tick makes the rounds follow each other quickly; kRound is derived from it, so it stays
// right when the number of ticks per round changes.
constexpr auto kTick = 2ms;
constexpr auto kRound = kTick * GPSReceiver::kTicksPerRound;
// An upper limit only: a wait ends as soon as its condition holds, so the full time is spent only
// on a failure.
constexpr auto kPatience = 5s;

const std::string kRmc = Line("GPRMC,000309.00,A,3954.5233,N,11623.8499,E,021.6,089.7,050709,,,A");
const std::string kGga = Line("GPGGA,000309.00,3954.5233,N,11623.8499,E,1,09,0.9,45.3,M,-8.6,M,,");
// One satellite report in two parts, four satellites and then one, which together make the five
// that the tests expect.
const std::string kGsv = Line("GPGSV,2,1,05,02,67,032,44,05,41,298,41,07,12,126,33,10,55,190,46") +
                         Line("GPGSV,2,2,05,13,28,241,38");

// Collects the receiver's notifications from its threads.
class Notifications
{
public:
    // The callback keeps a pointer to this object and runs on the receiver's threads, so the
    // object must outlive the receiver it is given to.
    GPSReceiver::Notify Callback()
    {
        return [this](Update update) {
            const std::lock_guard<std::mutex> lock(lock_);
            messages_.push_back(update);
            changed_.notify_all();
        };
    }

    // Counts from the creation of the object, not from the call: messages_ is never cleared, so
    // after a restart a test must ask for the earlier total plus one.
    bool WaitFor(Update update, int count)
    {
        std::unique_lock<std::mutex> lock(lock_);
        // The predicate is tested before the first sleep, so a notification that came before the
        // call is not missed.
        return changed_.wait_for(lock, kPatience, [&] { return CountLocked(update) >= count; });
    }

    int Count(Update update)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        return CountLocked(update);
    }

private:
    // The caller holds lock_. WaitFor's predicate runs with the lock taken, so it must use this
    // and not Count, which would lock the same mutex again.
    int CountLocked(Update update) const
    {
        return static_cast<int>(std::count(messages_.begin(), messages_.end(), update));
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Update> messages_;
};

class GPSReceiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a terminal
        // that did not open.
        ASSERT_TRUE(terminal.IsOpen());
        ports.Set(7, terminal.Path());
    }

    bool Start(GPSReceiver& receiver)
    {
        // Set before Start so that the rounds are counted from the first one.
        receiver.SetRoundHook(rounds.Hook());
        return receiver.Start(notifications.Callback(), "COM7:", 4800, 8, SerialParity::None,
                              SerialStopBits::One);
    }

    // For states that raise no notification, such as HasKnownSentence: polls every millisecond,
    // and returns false once the condition still fails after kPatience.
    static bool Eventually(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    ScriptedPrompts prompts;
    PseudoTerminal terminal;
    PortMap ports;
    Notifications notifications;
    ReceiverRounds rounds;
};

TEST_F(GPSReceiverTest, FailsCleanlyWithoutAPort)
{
    PortMap missing;
    missing.Set(7, "/dev/no-such-receiver");
    GPSReceiver receiver(missing, prompts, kTick);
    EXPECT_FALSE(Start(receiver));
    EXPECT_FALSE(receiver.IsPortOpen());
    EXPECT_FALSE(receiver.HasKnownSentence());
    // Stop must also be harmless on a receiver whose Start failed.
    receiver.Stop();
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(GPSReceiverTest, StartingARunningReceiverOnlySaysSo)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    // The second Start reports success because the receiver is running; the single prompt is the
    // only sign that it did nothing new.
    EXPECT_TRUE(Start(receiver));
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("串口已打开!")});
    EXPECT_TRUE(receiver.IsPortOpen());
}

TEST_F(GPSReceiverTest, DeliversFixesAndSatellites)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(kRmc + kGga + kGsv));

    ASSERT_TRUE(notifications.WaitFor(Update::Fix, 1));
    std::vector<GPSFix> fixes;
    receiver.TakeFixes(fixes);
    ASSERT_EQ(fixes.size(), 1u);
    // The sentence says 00:03:09 and the fix says hour 8, so the decoder moves the time eight
    // hours ahead of UTC.
    EXPECT_EQ(fixes[0].hour, 8);
    EXPECT_EQ(fixes[0].second, 9);
    // NMEA packs degrees and minutes together: 3954.5233 is 39 degrees and 54.5233 minutes, and
    // 54.5233 / 60 = 0.908721666...
    EXPECT_NEAR(fixes[0].latitude, 39.908721666666667, 1e-12);
    EXPECT_NEAR(fixes[0].longitude, 116.397498333333333, 1e-12);

    ASSERT_TRUE(notifications.WaitFor(Update::Satellites, 1));
    std::vector<GPSSatellite> satellites;
    ASSERT_TRUE(receiver.TakeSatellites(satellites));
    EXPECT_EQ(satellites.size(), 5u);
}

TEST_F(GPSReceiverTest, SentenceSplitBetweenReadsArrivesOnce)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    // The receiver is mid-sentence when a read happens: the reader sees the
    // first half in one chunk and the rest in a later one.
    ASSERT_TRUE(terminal.Write(kRmc.substr(0, 25)));
    // Without this wait both halves could land in one read, and the test would no longer cover a
    // split sentence.
    ASSERT_TRUE(rounds.WaitUntilSettled());
    EXPECT_EQ(notifications.Count(Update::Fix), 0);
    ASSERT_TRUE(terminal.Write(kRmc.substr(25) + kRmc));
    // Two fixes are due: the sentence completed by its second half, and the whole one after it.
    ASSERT_TRUE(notifications.WaitFor(Update::Fix, 2));
    // Gives a third, duplicate fix the time to show up; checking the count at once could pass too
    // early.
    ASSERT_TRUE(rounds.WaitUntilSettled());
    EXPECT_EQ(notifications.Count(Update::Fix), 2);
    std::vector<GPSFix> fixes;
    receiver.TakeFixes(fixes);
    EXPECT_EQ(fixes.size(), 2u);
}

TEST_F(GPSReceiverTest, KnownSentenceReflectsTheLastRead)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(kGga));
    // The state lasts only until the next read finds nothing, so it has to be polled closely
    // rather than checked after a settled wait.
    ASSERT_TRUE(Eventually([&] { return receiver.HasKnownSentence(); }));
    // Nothing more arrives: the next read empties the text.
    ASSERT_TRUE(Eventually([&] { return !receiver.HasKnownSentence(); }));

    ASSERT_TRUE(terminal.Write("$GNGGA,000309.00,3954.5233,N\r\n$BDGSV,1,1,00\r\n"));
    ASSERT_TRUE(rounds.WaitUntilSettled());
    EXPECT_FALSE(receiver.HasKnownSentence()) << "other talkers do not count";

    std::string withZero = kGga;
    withZero.insert(3, 1, '\0'); // skipped, as the decoder skips it
    ASSERT_TRUE(terminal.Write(withZero));
    EXPECT_TRUE(Eventually([&] { return receiver.HasKnownSentence(); }));
    // The two GGA sentences made the receiver count as alive, yet neither raises a Fix, unlike
    // RMC.
    EXPECT_EQ(notifications.Count(Update::Fix), 0);
}

TEST_F(GPSReceiverTest, MultiGnssReceiverIsAliveAndGivesFixes)
{
    GPSReceiver receiver(ports, prompts, kTick);
    receiver.SetMultiGnss(true);
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(
        Line("GNRMC,000309.00,A,3954.5233,N,11623.8499,E,021.6,089.7,050709,,,A,V")));
    // Polled before waiting for the fix, because this state passes with the next empty read while
    // the notification stays recorded.
    EXPECT_TRUE(Eventually([&] { return receiver.HasKnownSentence(); }));
    ASSERT_TRUE(notifications.WaitFor(Update::Fix, 1));
    std::vector<GPSFix> fixes;
    receiver.TakeFixes(fixes);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].talker, (NmeaTalker{'G', 'N'}));
}

TEST_F(GPSReceiverTest, StopDropsFixesAndKeepsSatellites)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(kRmc + kGsv));
    ASSERT_TRUE(notifications.WaitFor(Update::Fix, 1));
    ASSERT_TRUE(notifications.WaitFor(Update::Satellites, 1));
    receiver.Stop();
    EXPECT_FALSE(receiver.IsPortOpen());
    EXPECT_FALSE(receiver.HasKnownSentence());
    std::vector<GPSFix> fixes;
    // TakeFixes empties the result here: fixes not taken before Stop are gone, while the last
    // satellites can still be fetched.
    receiver.TakeFixes(fixes);
    EXPECT_TRUE(fixes.empty());
    std::vector<GPSSatellite> satellites;
    EXPECT_TRUE(receiver.TakeSatellites(satellites));
    EXPECT_EQ(satellites.size(), 5u);

    // And it starts again on the same object.
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(kRmc));
    // The first run already recorded one Fix, so the second one proves that the restarted receiver
    // delivers.
    EXPECT_TRUE(notifications.WaitFor(Update::Fix, 2));
}

// A receiver streaming fixes while the owner stops it, again and again: Stop
// never hangs and no notification follows its return.
TEST_F(GPSReceiverTest, StopWithNotificationsInFlight)
{
    // The writer thread runs through all five start and stop cycles, so text keeps arriving while
    // Stop is at work. A failed write backs off for a millisecond instead of spinning.
    std::atomic<bool> writing{true};
    std::thread receiverSide([&] {
        while (writing)
            if (!terminal.Write(kRmc + kGsv))
                std::this_thread::sleep_for(1ms);
    });

    // Declared before the receiver, so these are destroyed after it and the callback's references
    // stay valid for as long as the receiver lives.
    std::atomic<bool> stopped{false};
    std::atomic<int> lateNotifications{0};
    std::atomic<int> delivered{0};
    GPSReceiver receiver(ports, prompts, kTick);
    for (int round = 0; round < 5; ++round) {
        stopped = false;
        ASSERT_TRUE(receiver.Start(
            [&](Update) {
                // A slow owner widens the window in which Stop meets a notification.
                std::this_thread::sleep_for(50us);
                ++delivered;
                if (stopped)
                    ++lateNotifications;
            },
            "COM7:", 4800, 8, SerialParity::None, SerialStopBits::One));
        // Taken after Start, so the wait below needs a fresh notification and Stop is called while
        // the stream is flowing.
        const int before = delivered;
        ASSERT_TRUE(Eventually([&] { return delivered > before; }));
        receiver.Stop();
        // Set only after Stop has returned: a callback that finishes during Stop is allowed, one
        // that sees the flag is late.
        stopped = true;
        // Leaves a whole round in which a late notification could still show itself.
        std::this_thread::sleep_for(kRound);
    }
    writing = false;
    receiverSide.join();
    EXPECT_EQ(lateNotifications, 0);
}

TEST_F(GPSReceiverTest, UnpluggedReceiverGoesQuiet)
{
    GPSReceiver receiver(ports, prompts, kTick);
    ASSERT_TRUE(Start(receiver));
    ASSERT_TRUE(terminal.Write(kGga));
    ASSERT_TRUE(Eventually([&] { return receiver.HasKnownSentence(); }));
    terminal.Close();
    ASSERT_TRUE(Eventually([&] { return !receiver.HasKnownSentence(); }));
    // HasKnownSentence going false is the only sign of the unplugged device; IsPortOpen does not
    // change by itself.
    EXPECT_TRUE(receiver.IsPortOpen()) << "the port stays open until the owner gives up on it";
    receiver.Stop();
    EXPECT_FALSE(receiver.IsPortOpen());
}

} // namespace

// A 10 Hz receiver sending 4 kB/s, with time running ten times faster (ticks of
// 10 ms, the log written at 40 kB/s): the fixes stay within the two rounds of
// reading and decoding plus 2 s of the log, and none is lost.
TEST_F(GPSReceiverTest, KeepsUpWithATenHertzReceiver)
{
    constexpr int kScale = 10;
    constexpr int kEpochs = 600; // one minute of the log
    constexpr auto kEpochInterval = 100ms / kScale;
    // An epoch is 0.1 s of the log and lasts 10 ms here, the same as a tick. Two rounds are
    // therefore 2 * kTicksPerRound epochs, and 2 s of the log are the other 20.
    constexpr int kAllowedLagEpochs = 2 * GPSReceiver::kTicksPerRound + 20;

    GPSReceiver receiver(ports, prompts, GPSReceiver::kDefaultTick / kScale);
    ASSERT_TRUE(Start(receiver));
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        for (int epoch = 0; epoch < kEpochs; ++epoch) {
            // Measured from the common start, so a late wake-up does not push back the epochs that
            // follow.
            std::this_thread::sleep_until(start + epoch * kEpochInterval);
            char time[32];
            // The epoch number is hidden in the time field: epoch 123 becomes 000012.3, and 600
            // epochs end at 59.9 s, just before the seconds would wrap.
            std::snprintf(time, sizeof time, "0000%02d.%d", epoch / 10, epoch % 10);
            const std::string t(time);
            terminal.Write(
                Line("GPRMC," + t + ",A,3954.5233,N,11623.8499,E,021.6,089.7,050709,,,A") +
                Line("GPGGA," + t + ",3954.5233,N,11623.8499,E,1,09,0.9,45.3,M,-8.6,M,,") +
                Line("GPGSA,A,3,02,05,07,10,13,16,21,26,30,,,,1.6,0.9,1.3") + kGsv +
                Line("GPGSV,2,2,05,13,28,241,38") + Line("GPVTG,089.7,T,,M,021.6,N,040.0,K,A"));
        }
    });

    int decoded = 0;
    int lastEpoch = -1;
    int worstLag = 0;
    std::vector<GPSFix> fixes;
    // The log takes 600 * 10 ms = 6 s, and 2 s more are left for the last fixes to come through.
    const auto end = start + kEpochs * kEpochInterval + 2s;
    while (decoded < kEpochs && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
        receiver.TakeFixes(fixes);
        // The sum is right only because each call leaves just the newly taken fixes in the vector.
        decoded += static_cast<int>(fixes.size());
        // Turns the time back into the epoch: 12 s and 300 ms give 12 * 10 + 3 = 123.
        if (!fixes.empty())
            lastEpoch = fixes.back().second * 10 + fixes.back().millisecond / 100;
        const auto sent = (std::chrono::steady_clock::now() - start) / kEpochInterval;
        // After the last epoch the clock runs on while no new fix can come, so the lag is measured
        // only while the log is being sent.
        if (sent < kEpochs)
            worstLag = std::max(worstLag, static_cast<int>(sent) - lastEpoch);
    }
    writer.join();
    EXPECT_EQ(decoded, kEpochs);
    EXPECT_LE(worstLag, kAllowedLagEpochs) << "epochs of 0.1 s behind the log";
}
