// The track part: recording the receiver's fixes, the stored tracks, overview and replay.

#include "keldamap/tracks/TrackEngine.h"

#include "keldamap/core/tests/PlaceFixture.h"

#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace places_test;
using kelda::TrackEngine;

namespace {

// Runs a real engine on a fixture map and a temporary folder. The host callbacks only note what
// they were asked, so tests can check the view without a window. The fix times are passed in and
// the replay is moved by hand, so no test has to wait.
class TrackEngineTest : public ::testing::Test
{
protected:
    FixtureMap map;
    QTemporaryDir dir;
    std::vector<std::array<double, 3>> centred;
    std::vector<std::array<double, 4>> fitted;
    // Declared last because makeEngine() uses the members above it. The engine is also destroyed
    // first, as the map data must outlive it.
    std::unique_ptr<TrackEngine> engine = makeEngine();

    std::unique_ptr<TrackEngine> makeEngine()
    {
        kelda::TrackEngineHost host;
        host.centreOn = [this](double lon, double lat, double mpp) {
            centred.push_back({lon, lat, mpp});
        };
        host.fitView = [this](double w, double s, double e, double n) {
            fitted.push_back({w, s, e, n});
        };
        return std::make_unique<TrackEngine>(map.data, dir.path(), host);
    }

    // A fix from the receiver, in its China time, `s` seconds after 12:30:00.
    void fix(double lon, double lat, int s, int record = 1)
    {
        // Seconds past 59 carry into the minutes: s = 75 gives 12:31:15. Without a carry into the
        // hour, s has to stay below 1800.
        engine->OnGpsFix(lon, lat, 0, 90, 40, 2025, 12, 18, 12, 30 + s / 60, s % 60, 5, 1, record);
    }

    // Pixels of the drawn tracks and vehicle that are clearly the given colour.
    int countColour(QColor colour)
    {
        return CountDrawnColour(
            [this](QPainter& p, const kelda::Viewport& vp) {
                engine->PaintTracks(p, vp);
                engine->PaintVehicle(p, vp);
            },
            colour);
    }
};

} // namespace

// Covers both gates of recording, the switch and the record argument of each fix, and then what a
// restart brings back.
TEST_F(TrackEngineTest, RecordingFollowsTheSwitchAndTheTrackListPersists)
{
    EXPECT_FALSE(engine->GetRecordTrack());
    fix(116.10, 39.70, 0);
    EXPECT_FALSE(engine->recorder().active());
    engine->SetRecordTrack(true);
    for (int s = 1; s <= 4; ++s)
        fix(116.10 + 0.001 * s, 39.70, s);
    fix(116.2, 39.70, 5, 0); // not to be recorded
    EXPECT_EQ(engine->recorder().points().size(), 4u);
    // Switching off ends the track, and only then does it appear in the list.
    engine->SetRecordTrack(false);
    ASSERT_EQ(engine->GetTrackCount(), 1);
    const kelda::Track* track = engine->trackStore().track(0);
    EXPECT_EQ(track->segments[0].size(), 4u);
    EXPECT_EQ(track->segments[0][0].utcMs, 1766032201000); // 12:30:01 China time

    // Colours split as the track page reads them, and survive the next start with the name.
    engine->SetTrackColor(0, 255, 128, 0);
    // Red is the high byte: 255 * 65536 + 128 * 256 + 0 = 16744448.
    EXPECT_EQ(engine->GetTrackColor(0), 16744448u);
    // One component out of range rejects the whole colour, so the earlier one stays.
    engine->SetTrackColor(0, 300, 0, 0);
    EXPECT_EQ(engine->GetTrackColor(0), 16744448u);
    engine->SetTrackName(0, Q("上班"));
    engine->SetShowTrack(false);
    // The new engine is built before the assignment destroys the old one, so everything it reads
    // must have been saved at the time of the change, not on shutdown.
    engine = makeEngine();
    ASSERT_EQ(engine->GetTrackCount(), 1);
    EXPECT_EQ(engine->GetTrackName(0), Q("上班"));
    EXPECT_EQ(engine->GetTrackColor(0), 16744448u);
    EXPECT_FALSE(engine->GetShowTrack());
    EXPECT_FALSE(engine->GetRecordTrack());
    // An index past the end gives an empty name.
    EXPECT_EQ(engine->GetTrackName(1), QString());
}

TEST_F(TrackEngineTest, RecordingEndsWhenTheReceiverGoesQuiet)
{
    engine->SetRecordTrack(true);
    fix(116.10, 39.70, 0);
    fix(116.11, 39.70, 1);
    // Passes a time 61 s ahead, past the 60 s limit, instead of waiting for the quiet timer.
    engine->CheckReceiverQuiet(engine->monotonicMs() + kelda::TrackRecorder::kQuietMs + 1000);
    EXPECT_EQ(engine->GetTrackCount(), 1);
    EXPECT_TRUE(engine->GetRecordTrack()); // still on: the next fix starts a new track
    fix(116.12, 39.70, 10);
    EXPECT_TRUE(engine->recorder().active());
}

// The correction shows in the recorder's own points. The near fix moves to the road's latitude and
// keeps its longitude; the far one stays as received.
TEST_F(TrackEngineTest, CorrectedTracksLieOnTheRoad)
{
    engine->SetRecordTrack(true);
    engine->SetCorrectTrack(true);
    fix(116.10, 39.6001, 0); // 11 m north of 长安街
    fix(116.11, 39.6010, 1); // 111 m: too far to be on it
    const auto& points = engine->recorder().points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].latitude, 39.6, 1e-7);
    EXPECT_NEAR(points[0].longitude, 116.10, 1e-7);
    EXPECT_NEAR(points[1].latitude, 39.601, 1e-9);
}

// Walks one track through its whole life, from recording over overview and replay to deletion. The
// steps build on each other, so their order matters.
TEST_F(TrackEngineTest, OverviewAndReplayDriveTheViewAndTheVehicle)
{
    engine->SetRecordTrack(true);
    for (int s = 0; s < 5; ++s)
        fix(116.10 + 0.001 * s, 39.70 + 0.0005 * s, s);
    engine->SetRecordTrack(false);
    ASSERT_EQ(engine->GetTrackCount(), 1);

    // Preparing alone already hides the vehicle, before a track has been chosen.
    engine->PrepareOverview();
    EXPECT_TRUE(engine->HidesVehicle());
    engine->SetTrackOverview(0, 1, 1);
    // The box runs from the first to the last of the five fixes: 4 * 0.001 degrees east and 4 *
    // 0.0005 north.
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_NEAR(fitted[0][0], 116.10, 1e-9);
    EXPECT_NEAR(fitted[0][1], 39.70, 1e-9);
    EXPECT_NEAR(fitted[0][2], 116.104, 1e-9);
    EXPECT_NEAR(fitted[0][3], 39.702, 1e-9);
    engine->SetTrackOverview(0, 0, 0);
    EXPECT_FALSE(engine->HidesVehicle());

    // Only track 0 exists, so the call is refused and the state stays at none.
    EXPECT_FALSE(engine->StartTrackReplay(3, 1, 1));
    EXPECT_EQ(engine->GetTrackReplayState(), 0);
    ASSERT_TRUE(engine->StartTrackReplay(0, 1, 1));
    EXPECT_EQ(engine->GetTrackReplayState(), 2);
    EXPECT_EQ(centred.back()[2], TrackEngine::kReplayMetresPerPixel);
    engine->AdvanceReplay(1500);
    // The fixes are one second apart, so 1500 ms at speed 1 is halfway between 116.101 and
    // 116.102.
    EXPECT_NEAR(centred.back()[0], 116.1015, 1e-9); // the view follows the vehicle
    EXPECT_GT(countColour(QColor(0xF5, 0x7C, 0x00)), 20);
    ASSERT_TRUE(engine->ControlTrackReplay(1, 1));
    EXPECT_EQ(engine->GetTrackReplayState(), 1);
    // Stopping works from paused too. The state is finished straight away, while the 500 ms fade
    // has yet to run.
    ASSERT_TRUE(engine->ControlTrackReplay(2, 500));
    EXPECT_EQ(engine->GetTrackReplayState(), 3);
    ASSERT_TRUE(engine->ControlTrackReplay(3, 1));
    EXPECT_EQ(engine->GetTrackReplayState(), 0);
    EXPECT_FALSE(engine->HidesVehicle());

    // Deleting the overviewed track ends the overview.
    engine->SetTrackOverview(0, 1, 0);
    ASSERT_TRUE(engine->DeleteTrack(0));
    EXPECT_FALSE(engine->HidesVehicle());
    // The list is empty now, so the same index is refused.
    EXPECT_FALSE(engine->DeleteTrack(0));
}
