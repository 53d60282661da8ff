/*
 * Keeps the main menu, the main toolbar and the toolbar's tips as plain data, apart from the code
 * that acts on the commands. The menu is one flat list whose nesting is carried by marker rows: a
 * Menu row starts a top-level menu and needs no closing row, while a Submenu row holds what
 * follows up to its SubmenuEnd. Both tables are built at the first call and handed out by
 * reference.
 */
#include "shell/MainMenu.h"

#include "shell/CommandIds.h"

namespace {

using K = MainMenuEntry::Kind;

// These helpers store the caption pointer as it is, so pass string literals or other text that
// lives as long as the table.
MainMenuEntry Menu(const char* caption)
{
    return {K::Menu, caption, 0};
}
MainMenuEntry Submenu(const char* caption)
{
    return {K::Submenu, caption, 0};
}
// Without this row the entries after a submenu would still count as its own. After 地图视角 and its
// three items, End() puts the next separator back in the parent menu.
MainMenuEntry End()
{
    return {K::SubmenuEnd, "", 0};
}
// The command must not be 0, the value that rows other than items carry.
MainMenuEntry Item(const char* caption, int command)
{
    return {K::Item, caption, command};
}
MainMenuEntry Separator()
{
    return {K::Separator, "", 0};
}

} // namespace

const std::vector<MainMenuEntry>& MainMenuTable()
{
    // An ampersand marks the mnemonic letter. The Ctrl keys in the measuring captions are only
    // text here; the map view registers the real shortcuts, so change both together.
    static const std::vector<MainMenuEntry> table = {
        Menu("地图管理(&R)"),
        Item("图层控制(&C)", cmd::LayerControl),
        Separator(),
        Submenu("地图视角"),
        Item("地图正北(&N)", cmd::NorthUp),
        Item("图随路转(&D)", cmd::HeadingUp),
        Item("鸟瞰视角(&B)", cmd::BirdsEye),
        End(),
        Separator(),
        Submenu("显示模式"),
        Item("黑夜(&H)", cmd::Night),
        Item("白天(&L)", cmd::Day),
        End(),
        Separator(),
        Item("地图更新(&Y)", cmd::MapUpdate),

        Menu("导航管理(&F)"),
        Item("路径搜索(&K)", cmd::RouteSearch),
        Separator(),
        Item("行程路书(&A)", cmd::RoadBook),
        Separator(),
        Item("模拟导航(&E)", cmd::SimulatedNavigation),
        Separator(),
        Item("开始导航(&I)", cmd::StartNavigation),
        Item("取消导航(&C)", cmd::CancelNavigation),
        Item("一键导航(&S)", cmd::OneKeyNavigation),
        Item("自动纠偏(&R)", cmd::AutoReroute),
        Separator(),
        Item("航线设置(&R)", cmd::RouteLineSettings),

        Menu("量算操作(&G)"),
        Item("移至中心(Ctrl+C)", cmd::MoveToCentre),
        Item("自动漫游(Ctrl+P)", cmd::AutoRoam),
        Item("坐标量算(Ctrl+Z)", cmd::CoordinateMeasure),
        Item("距离量算(Ctrl+D)", cmd::DistanceMeasure),

        Menu("系统设置(&X)"),
        Item("导航设置(&O)", cmd::NavigationSettings),
        Separator(),
        Submenu("信号设置(&W)"),
        Item("显示轨迹", cmd::ShowTrack),
        Item("纠正轨迹", cmd::CorrectTrack),
        Item("记录轨迹", cmd::RecordTrack),
        End(),
        Separator(),
        Item("语音设置(&Q)", cmd::VoiceSettings),
        Separator(),
        Item("密码设置", cmd::PasswordSettings),
        Separator(),
        Item("全屏", cmd::FullScreen),

        Menu("帮助(&H)"),
        Item("操作手册(&U)", cmd::Manual),
        Item("联系我们(&E)", cmd::Contact),
        Item("主页(&M)", cmd::HomePage),
        Separator(),
        Item("关于...(&A)", cmd::About),
    };
    return table;
}

const std::vector<int>& MainToolbarCommands()
{
    // Colour and angle buttons have Toolbar ids of their own, because their menu twins are
    // checkable and the buttons are not. The other buttons share the menu's ids and so the same
    // handlers and rules.
    static const std::vector<int> commands = {
        cmd::StartNavigation,
        cmd::SimulatedNavigation,
        0,
        cmd::OneKeyNavigation,
        0,
        cmd::ToolbarDay,
        cmd::ToolbarNight,
        cmd::ToolbarNorthUp,
        cmd::ToolbarHeadingUp,
        cmd::ToolbarBirdsEye,
        0,
        cmd::LayerControl,
        0,
        cmd::CoordinateMeasure,
        cmd::DistanceMeasure,
        0,
        cmd::MapUpdate,
        cmd::FullScreen,
        cmd::About,
        cmd::Exit,
    };
    return commands;
}

// Has a case for each command in MainToolbarCommands(); a new button needs one here too, or its
// tip stays empty.
const char* ToolbarToolTip(int command)
{
    switch (command) {
    case cmd::StartNavigation:
        return "开始导航";
    case cmd::SimulatedNavigation:
        return "模拟导航";
    case cmd::OneKeyNavigation:
        return "一键导航";
    case cmd::ToolbarDay:
        return "白昼";
    case cmd::ToolbarNight:
        return "黑夜";
    case cmd::ToolbarNorthUp:
        return "地图正北";
    case cmd::ToolbarBirdsEye:
        return "鸟瞰视角";
    case cmd::ToolbarHeadingUp:
        return "图随路转";
    case cmd::LayerControl:
        return "图层控制";
    case cmd::CoordinateMeasure:
        return "坐标量算";
    case cmd::DistanceMeasure:
        return "距离量算";
    case cmd::MapUpdate:
        return "地图更新";
    case cmd::FullScreen:
        return "全屏";
    case cmd::About:
        return "关于";
    case cmd::Exit:
        return "退出";
    // Covers the separator's 0 and unknown ids; callers get an empty string, not null.
    default:
        return "";
    }
}
