#pragma once

class CKeldaMap;
class CommandTable;

// The three track switches of the main menu's "信号设置(&W)": show, correct and
// record the driven track. The engine holds them; each menu item's check mark
// is what the engine reports.
class TrackSwitches
{
public:
    enum class Switch
    {
        Show,    // "显示轨迹" 32876
        Correct, // "纠正轨迹" 32877
        Record   // "记录轨迹" 32878
    };

    explicit TrackSwitches(CKeldaMap& engine);

    bool IsOn(Switch which) const;
    // Turns the switch off when the engine reports it on, else on.
    void Toggle(Switch which);

    // Registers the three commands with their check marks.
    void RegisterCommands(CommandTable& commands);

private:
    CKeldaMap& engine_;
};
