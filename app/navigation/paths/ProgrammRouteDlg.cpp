/*
 * Sets up the common stored-item page for planned paths: the constructor hands StoredItemPage the
 * file names, messages and texts, together with the share that PathSaver also uses.
 */
#include "navigation/paths/ProgrammRouteDlg.h"

#include "shell/PrivateMessage.h"

namespace {
StoredItemPage::Setup PlannedPathPageSetup()
{
    // The values go by position: two messages or two texts swapped would still compile.
    StoredItemPage::Setup setup{PageRole::PlannedPaths,
                                QStringLiteral("index.ccj"),
                                QStringLiteral(".ccj"),
                                WM_PATH_SAVED,
                                WM_PATH_LOAD,
                                WM_PATH_DELETED,
                                {QStringLiteral("更改名称"), QStringLiteral("设置航线"),
                                 QStringLiteral("删除航线"), QStringLiteral("清空航线")},
                                QStringLiteral("存储路径成功!"),
                                QStringLiteral("存储路径失败!"),
                                QStringLiteral("更改名称失败!"),
                                QStringLiteral("删除路径失败!"),
                                QStringLiteral("清空路径失败!"),
                                QStringLiteral("无法读取路径索引!")};
    return setup;
}
} // namespace

CProgrammRouteDlg::CProgrammRouteDlg(const QString& programFolder, QWidget* parent)
    : StoredItemPage(programFolder, PlannedPathPageSetup(), Share(), parent)
{
}

StoredItemShare& CProgrammRouteDlg::Share()
{
    // Created on the first call and kept until the program ends, so page and saver get one object
    // whichever asks first.
    static StoredItemShare share;
    return share;
}
