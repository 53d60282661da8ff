/*
 * Ties three menu commands to the track flags held by the map engine. RegisterCommands gives each
 * command a handler that inverts its flag and an update rule that reads it back, so no copy of the
 * state is kept here that could drift from the engine's.
 */
#include "navigation/tracks/TrackSwitches.h"

#include "interface/KeldaMap.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"

TrackSwitches::TrackSwitches(CKeldaMap& engine) : engine_(engine) {}

bool TrackSwitches::IsOn(Switch which) const
{
    switch (which) {
    case Switch::Show:
        return engine_.GetShowTrack();
    case Switch::Correct:
        return engine_.GetCorrectTrack();
    case Switch::Record:
        return engine_.GetRecordTrack();
    }
    // Reached only with a value outside the enumeration, which reads as off.
    return false;
}

void TrackSwitches::Toggle(Switch which)
{
    const bool on = !IsOn(which);
    switch (which) {
    case Switch::Show:
        engine_.SetShowTrack(on);
        break;
    case Switch::Correct:
        engine_.SetCorrectTrack(on);
        break;
    case Switch::Record:
        engine_.SetRecordTrack(on);
        break;
    }
}

void TrackSwitches::RegisterCommands(CommandTable& commands)
{
    const std::pair<int, Switch> switches[] = {
        {cmd::ShowTrack, Switch::Show},
        {cmd::CorrectTrack, Switch::Correct},
        {cmd::RecordTrack, Switch::Record},
    };
    for (const auto& [id, which] : switches) {
        // The handlers hold this object's address, so it must outlive their use by the command
        // table.
        commands.SetHandler(id, [this, which = which] { Toggle(which); });
        commands.SetUpdateRule(
            id, [this, which = which](CommandState& state) { state.checked = IsOn(which); });
        commands.SetCheckable(id);
    }
}
