/*
 * Drives a GpsLink over a pseudo-terminal. A test writes NMEA sentences to the terminal, the
 * link's receiver reads and decodes them, and messages wait in the fake host until the test hands
 * them over with Deliver. The outcome is then read from the calls the engine recorded and from the
 * host's counters. Fixes reach the engine during Deliver, so a test that expects data first waits
 * for the posted count and then delivers. Watchdog ticks are called by hand, so silence can be
 * tested without waiting for the timer.
 */
#include "shell/gps/GpsLink.h"

#include "FakeGpsLinkHost.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "gps/nmea/testing/NmeaText.h"
#include "gps/receiver/testing/PseudoTerminal.h"
#include "gps/receiver/testing/ReceiverRounds.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 2ms;
constexpr auto kRound = kTick * GPSReceiver::kTicksPerRound;

const std::string kFirstRmc =
    Line("GPRMC,000309.00,A,3954.5233,N,11623.8499,E,000.0,000.0,050709,,,A");
// One second later and slightly further east, now moving, so the two fixes can be told apart by
// second, longitude, course and speed.
const std::string kSecondRmc =
    Line("GPRMC,000310.00,A,3954.5233,N,11623.8582,E,005.4,089.7,050709,,,A");
const std::string kGga = Line("GPGGA,000309.00,3954.5233,N,11623.8499,E,1,09,0.9,45.3,M,-8.6,M,,");
// One list split over two sentences: four satellites in the first, the fifth (13) in the second.
const std::string kGsv = Line("GPGSV,2,1,05,02,67,032,44,05,41,298,41,07,12,126,33,10,55,190,46") +
                         Line("GPGSV,2,2,05,13,28,241,38");

const QString kConnecting = QStringLiteral("Speak(\"正在连接GPS\", 1)");

class GpsLinkTest : public ::testing::Test
{
protected:
    // The port map leads port 7 to the terminal and port 9 to a device that does not exist, so a
    // test picks success or failure by the number it connects to.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(terminal.IsOpen());
        ASSERT_TRUE(WritePortMapFile(programFolder,
                                     "COM7 = " + terminal.Path() + "\nCOM9 = /dev/no-such-gps\n"));
        // The engine is fetched through a callback, so a test can clear engineReady after
        // construction and the link then gets a null engine.
        link = std::make_unique<GpsLink>(
            host, [this] { return engineReady ? &engine : nullptr; }, prompts, programFolder,
            kTick);
        link->SetReceiverRoundHook(rounds.Hook());
    }

    // Drops the calls made while connecting, among them the spoken announcement, so that a test
    // sees just what follows.
    void Connect()
    {
        link->ConnectSelectedDevice(7, 4800);
        ASSERT_TRUE(link->IsConnected());
        engine.ClearCalls();
    }

    QTemporaryDir folder;
    const QString programFolder = folder.path() + '/';
    PseudoTerminal terminal;
    RecordingKeldaMap engine;
    bool engineReady = true;
    ScriptedPrompts prompts;
    FakeGpsLinkHost host;
    ReceiverRounds rounds;
    // Declared last so that it is destroyed first, while the host, engine, prompts and rounds it
    // refers to still exist.
    std::unique_ptr<GpsLink> link;
};

TEST_F(GpsLinkTest, FailedConnectionIsAnnouncedAndLeavesNoReceiver)
{
    link->ConnectSelectedDevice(9, 4800);
    EXPECT_EQ(engine.Trace(), QStringList{QStringLiteral("Speak(\"连接GPS失败!\", 1)")});
    EXPECT_FALSE(link->HasReceiver());
    EXPECT_TRUE(host.timerIntervals.empty());
}

TEST_F(GpsLinkTest, ButtonConnectsThenDisconnectsAndEndsNavigation)
{
    link->ConnectSelectedDevice(7, 4800);
    EXPECT_EQ(engine.Trace(), QStringList{kConnecting});
    EXPECT_TRUE(link->IsConnected());
    EXPECT_EQ(host.timerIntervals, std::vector<int>{3000});

    engine.ClearCalls();
    // The same call on a connected link disconnects it. The trace is compared whole, so ending by
    // hand must not speak.
    link->ConnectSelectedDevice(7, 4800);
    EXPECT_EQ(engine.Trace(), (QStringList{"SetPositionRouteNavigation(0)",
                                           "SetRouteLineNavigation(0)", "SetRouteNavigation(0)"}));
    EXPECT_FALSE(link->HasReceiver());
    EXPECT_FALSE(link->IsConnected());
}

TEST_F(GpsLinkTest, FixesReachTheEngineAndTheLatestBecomesCurrent)
{
    Connect();
    ASSERT_TRUE(terminal.Write(kFirstRmc + kGga + kSecondRmc));
    // Waiting for both posts makes sure both fixes are in before the first message is handled,
    // which the single update below relies on.
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_FIX, 2));
    host.Deliver(*link);

    // The first message took both fixes, the second found nothing left; the
    // engine got each fix once, in order.
    ASSERT_EQ(engine.CallCount("SetGpsFix"), 2);
    const QVariantList first = engine.Calls()[0].args;
    const QVariantList second = engine.Calls()[1].args;
    ASSERT_EQ(second.size(), 14);
    // Arguments 0 to 4 are longitude, latitude, altitude, course and speed; date and time start at
    // index 5. The sentence's 00:03:09 UTC arrives as 08:03:09, eight hours ahead.
    EXPECT_EQ(first.mid(5), (QVariantList{2009, 7, 5, 8, 3, 9, 5, 1, 1}));
    EXPECT_NEAR(second[0].toDouble(), 116.39763666666667, 1e-12);
    EXPECT_NEAR(second[1].toDouble(), 39.908721666666667, 1e-12);
    EXPECT_EQ(first[2].toDouble(), 0.0) << "no GGA before the first fix";
    EXPECT_EQ(second[2].toDouble(), 45.0) << "the altitude of the GGA before it";
    EXPECT_DOUBLE_EQ(second[3].toDouble(), 89.7);
    // Knots become km/h: 5.4 * 1.852 = 10.0008.
    EXPECT_NEAR(second[4].toDouble(), 5.4 * 1.852, 1e-12);
    EXPECT_EQ(second.mid(5), (QVariantList{2009, 7, 5, 8, 3, 10, 5, 1, 1}));
    // Two messages but one update: the message that found no new fix must not refresh the display.
    EXPECT_EQ(host.fixUpdates, 1);

    const GPSFix current = link->CurrentFix();
    EXPECT_EQ(current.second, 10);
    EXPECT_NEAR(current.longitude, 116.39763666666667, 1e-12);
}

TEST_F(GpsLinkTest, FixesArriveBeforeTheEngineExists)
{
    engineReady = false;
    link->ConnectSelectedDevice(7, 4800);
    ASSERT_TRUE(link->IsConnected());
    ASSERT_TRUE(terminal.Write(kFirstRmc));
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_FIX, 1));
    host.Deliver(*link);
    // Without an engine the fix still becomes current and the host is still told.
    EXPECT_EQ(link->CurrentFix().second, 9);
    EXPECT_EQ(host.fixUpdates, 1);
    EXPECT_TRUE(engine.Calls().empty());
}

TEST_F(GpsLinkTest, SatellitesReachTheSkyPlotOnce)
{
    Connect();
    ASSERT_TRUE(terminal.Write(kGsv));
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_SATELLITES, 1));
    host.Deliver(*link);
    EXPECT_EQ(host.satelliteUpdates, 1);
    ASSERT_EQ(link->Satellites().size(), 5u);
    EXPECT_EQ(link->Satellites()[4].prn, 13);

    link->OnGpsSatellites(); // a second message for the same list
    EXPECT_EQ(host.satelliteUpdates, 1);
    EXPECT_EQ(link->Satellites().size(), 5u) << "the copy keeps the last list";
}

TEST_F(GpsLinkTest, WatchdogDropsTheReceiverOnTheSeventeenthSilentTick)
{
    const QString noData = QStringLiteral("Speak(\"未收到GPS数据，请检查设备和波特率\", 1)");
    Connect();
    // Nothing is written to the terminal, so each call counts as a silent tick. The loop stops one
    // tick short to pin the notice to exactly tick kSilentNoticeTicks.
    for (int tick = 1; tick < GpsLink::kSilentNoticeTicks; ++tick)
        link->OnWatchdogTimer();
    EXPECT_TRUE(engine.Calls().empty());
    link->OnWatchdogTimer();
    EXPECT_EQ(engine.Trace(), QStringList{noData}) << "a port that never sent anything says so";
    for (int tick = GpsLink::kSilentNoticeTicks + 1; tick <= 16; ++tick)
        link->OnWatchdogTimer();
    EXPECT_TRUE(link->IsConnected());
    EXPECT_EQ(engine.Calls().size(), 1u) << "once";
    EXPECT_EQ(host.timerKills, 0);

    // Tick 17. At the 3000 ms interval the link asks for, that is about 51 seconds of silence.
    link->OnWatchdogTimer();
    EXPECT_FALSE(link->HasReceiver());
    EXPECT_EQ(host.timerKills, 1);
    EXPECT_EQ(engine.Trace(), QStringList({noData, QStringLiteral("Speak(\"GPS已断开!\", 1)")}));

    // A tick that finds no receiver only stops the timer.
    link->OnWatchdogTimer();
    EXPECT_EQ(host.timerKills, 2);
    EXPECT_EQ(engine.Calls().size(), 2u);

    // Reconnecting starts a fresh count.
    Connect();
    // Had the old count survived, the first of these ticks would already drop the new receiver.
    for (int tick = 1; tick <= 16; ++tick)
        link->OnWatchdogTimer();
    EXPECT_TRUE(link->IsConnected());
}

TEST_F(GpsLinkTest, GgaOnlyKeepsTheLinkButYieldsNoFix)
{
    Connect();
    std::atomic<bool> sending{true};
    std::thread receiverSide([&] {
        while (sending) {
            terminal.Write(kGga);
            std::this_thread::sleep_for(2ms);
        }
    });
    // Forty ticks are more than twice the 17 that drop a silent receiver, so the link survives
    // here just because data keeps coming.
    for (int tick = 0; tick < 40; ++tick) {
        ASSERT_TRUE(rounds.WaitForReads());
        link->OnWatchdogTimer();
    }
    sending = false;
    receiverSide.join();
    EXPECT_TRUE(link->IsConnected());
    // A GGA sentence carries no date, course or speed, so it cannot make a fix by itself.
    EXPECT_EQ(host.Posted(WM_GPS_FIX), 0);
    EXPECT_EQ(engine.CallCount("SetGpsFix"), 0);

    // A receiver heard before that falls silent is left to the watchdog.
    for (int tick = 0; tick < 2 * GpsLink::kSilentNoticeTicks; ++tick) {
        ASSERT_TRUE(rounds.WaitForReads(2));
        link->OnWatchdogTimer();
    }
    // The notice is for ports that never sent anything. The loop must also end before the drop,
    // which speaks as well.
    EXPECT_EQ(engine.CallCount("Speak"), 0);
}

TEST_F(GpsLinkTest, MessageOfAReceiverAlreadyGoneIsIgnored)
{
    Connect();
    ASSERT_TRUE(terminal.Write(kFirstRmc + kGsv));
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_FIX, 1));
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_SATELLITES, 1));
    // Disconnects while both messages still lie in the host's queue, so Deliver hands them to a
    // link without a receiver.
    link->ConnectSelectedDevice(7, 4800);
    engine.ClearCalls();
    host.Deliver(*link);
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(host.fixUpdates, 0);
    EXPECT_EQ(host.satelliteUpdates, 0);
}

TEST_F(GpsLinkTest, ClosingWhileFixesStreamStopsTheThreads)
{
    Connect();
    std::atomic<bool> sending{true};
    std::thread receiverSide([&] {
        while (sending) {
            terminal.Write(kFirstRmc + kGsv);
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(host.WaitForPosted(WM_GPS_FIX, 3));
    // Destroying the link has to stop its threads before it returns: a post after this point would
    // change the count taken next.
    link.reset();
    const int posted = host.Posted(WM_GPS_FIX) + host.Posted(WM_GPS_SATELLITES);
    // The sender keeps writing during these three rounds, so an unchanged count cannot be put down
    // to a lack of data.
    std::this_thread::sleep_for(kRound * 3);
    EXPECT_EQ(host.Posted(WM_GPS_FIX) + host.Posted(WM_GPS_SATELLITES), posted);
    sending = false;
    receiverSide.join();
}

} // namespace
