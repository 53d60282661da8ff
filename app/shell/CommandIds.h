#pragma once

// Command identifiers shared by the main menu, the toolbars and the view.
namespace cmd {

// Map management
constexpr int LayerControl = 32791;
constexpr int NorthUp = 32799;
constexpr int HeadingUp = 32800;
constexpr int BirdsEye = 32795;
constexpr int Night = 32797;
constexpr int Day = 32798;
constexpr int MapUpdate = 32820;

// Navigation management
constexpr int RouteSearch = 32802;
constexpr int RoadBook = 32885;
constexpr int SimulatedNavigation = 32882;
constexpr int StartNavigation = 32880;
constexpr int CancelNavigation = 32881;
constexpr int OneKeyNavigation = 32806;
constexpr int AutoReroute = 32879;
constexpr int RouteLineSettings = 32894;

// Measuring
constexpr int MoveToCentre = 32813;
constexpr int AutoRoam = 32814;
constexpr int CoordinateMeasure = 32815;
constexpr int DistanceMeasure = 32816;

// System settings
constexpr int NavigationSettings = 32817;
constexpr int ShowTrack = 32876;
constexpr int CorrectTrack = 32877;
constexpr int RecordTrack = 32878;
constexpr int VoiceSettings = 32819;
constexpr int PasswordSettings = 32823;
constexpr int FullScreen = 32863;

// Help
constexpr int Manual = 32821;
constexpr int Contact = 32822;
constexpr int HomePage = 32824;
constexpr int About = 57664;

constexpr int Exit = 111;

// Main toolbar buttons that act like the view-angle and colour commands but
// carry no check marks.
constexpr int ToolbarDay = 245;
constexpr int ToolbarNight = 246;
constexpr int ToolbarNorthUp = 247;
constexpr int ToolbarBirdsEye = 248;
constexpr int ToolbarHeadingUp = 249;

// Playback toolbar
constexpr int PlaybackPlay = 32901;
constexpr int PlaybackPause = 108;
constexpr int PlaybackStop = 109;
constexpr int PlaybackClear = 32859;

} // namespace cmd
