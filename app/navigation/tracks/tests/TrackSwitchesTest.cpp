/*
 * Checks that each track command in the table sends the engine the opposite of the state it
 * reports, and that the command's check mark is read back from the engine. The same steps run per
 * command against a fresh engine, switch object and command table, so no call or result carries
 * over from one case to the next.
 */
#include "navigation/tracks/TrackSwitches.h"

#include "engine/testing/RecordingKeldaMap.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"

#include <QAction>
#include <gtest/gtest.h>

TEST(TrackSwitches, EachSwitchFlipsTheEngineAndItsCheckMarkFollowsTheEngine)
{
    struct Case
    {
        int command;
        const char* get;
        const char* set;
    };
    const Case cases[] = {
        {cmd::ShowTrack, "GetShowTrack", "SetShowTrack"},
        {cmd::CorrectTrack, "GetCorrectTrack", "SetCorrectTrack"},
        {cmd::RecordTrack, "GetRecordTrack", "SetRecordTrack"},
    };
    for (const Case& c : cases) {
        RecordingKeldaMap engine;
        TrackSwitches switches(engine);
        CommandTable commands;
        switches.RegisterCommands(commands);

        // Chosen twice: on, then back off, as the engine reports each time.
        engine.SetResult(c.get, false);
        commands.Execute(c.command);
        engine.SetResult(c.get, true);
        commands.Execute(c.command);
        EXPECT_EQ(engine.Trace({c.set}),
                  (QStringList{QString("%1(true)").arg(c.set), QString("%1(false)").arg(c.set)}));

        // No command runs between these two reads, so the mark can only change if State asks the
        // engine's getter again rather than remembering the last toggle.
        engine.SetResult(c.get, true);
        EXPECT_TRUE(commands.State(c.command).checked) << c.get;
        engine.SetResult(c.get, false);
        EXPECT_FALSE(commands.State(c.command).checked) << c.get;
        EXPECT_TRUE(commands.Action(c.command)->isCheckable());
    }
}
