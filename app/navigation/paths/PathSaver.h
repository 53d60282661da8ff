#pragma once

#include <QString>

class CKeldaMap;
class CommandTable;

// The map view's "保存路径": stores the engine's planned route as path file
// "Center/%d.ccj" and hands a stored one back to the engine when the
// planned-path page says so. `savedPathNumber` is the view's: the stored path
// the engine's route came from or was saved as, 0 for none.
class PathSaver
{
public:
    PathSaver(int& savedPathNumber, int& routeLineEditing, CKeldaMap& engine,
              QString programFolder);

    // "保存路径" 32895.
    void SavePath();

    // WM_PATH_LOAD and WM_PATH_DELETED from the planned-path page.
    void OnPathLoad(int number);
    void OnPathDeleted(int number);

    // Registers "保存路径"; the View menu's rules decide when it is offered.
    void RegisterCommands(CommandTable& commands);

private:
    bool MayBeSaved() const;
    QString PathFilePath(int number) const;

    int& savedPathNumber_;
    int& routeLineEditing_;
    CKeldaMap& engine_;
    QString programFolder_;
};
