#pragma once

// Named values of CKeldaMap's mode, action and state arguments: the engine checks and the program
// passes the same ones.

// SetViewMode, GetViewMode.
namespace ViewMode {
constexpr int NorthUp = 1;
// The map turns with the vehicle's course.
constexpr int HeadingUp = 2;
constexpr int BirdsEye = 3;
} // namespace ViewMode

// SetDisplayMode, GetDisplayMode: the palette.
namespace DisplayMode {
constexpr int Day = 0;
constexpr int Night = 1;
} // namespace DisplayMode

// SetMouseTool, GetMouseTool.
namespace MouseTool {
constexpr int None = 0;
// Centres the map on the clicked point; the default.
constexpr int Centre = 1;
constexpr int AutoRoam = 2;
constexpr int MeasureCoordinate = 3;
constexpr int MeasureDistance = 4;
} // namespace MouseTool

// ControlSimulation actions; their `arg` is Reserved.
namespace SimulationAction {
constexpr int Start = 0;
constexpr int PlayPause = 1;
constexpr int Stop = 2;
constexpr int End = 3;
constexpr int Reserved = 0;
} // namespace SimulationAction

// ControlTrackReplay actions. Stop's `arg` is the time the vehicle fades over in ms; the others
// take ActionArg.
namespace ReplayAction {
constexpr int PlayPause = 1;
constexpr int Stop = 2;
constexpr int End = 3;
constexpr int ActionArg = 1;
} // namespace ReplayAction

// GetSimulationState and GetTrackReplayState.
namespace PlaybackState {
constexpr int None = 0;
constexpr int Paused = 1;
constexpr int Running = 2;
constexpr int Finished = 3;
} // namespace PlaybackState

// `mode` of ShowCategoryResult, ShowKeywordResult and ShowAddressBookEntry.
namespace ShowMode {
constexpr int RemoveMark = 0;
// Centres on the place at the current scale.
constexpr int Centre = 1;
// Centres on the place at street scale and marks it.
constexpr int CentreAndMark = 5;
} // namespace ShowMode

// `snap` of SetStartPoint and SetEndPoint.
namespace SnapMode {
constexpr int AsGiven = 0;
// Onto the nearest routable road.
constexpr int ToRoad = 1;
} // namespace SnapMode
