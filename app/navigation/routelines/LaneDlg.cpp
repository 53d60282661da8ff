/*
 * Sets up the common stored-item page for route lines: the constructor hands StoredItemPage the
 * file names, messages and texts, together with the share that RouteLineEditor also uses.
 */
#include "navigation/routelines/LaneDlg.h"

#include "shell/PrivateMessage.h"

namespace {
StoredItemPage::Setup RouteLinePageSetup()
{
    // The values go by position: saved, load and deleted messages must keep this order, as a swap
    // would still compile.
    StoredItemPage::Setup setup{PageRole::RouteLines,
                                QStringLiteral("index.fci"),
                                QStringLiteral(".fci"),
                                WM_ROUTELINE_SAVED,
                                WM_ROUTELINE_LOAD,
                                WM_ROUTELINE_DELETED,
                                {QStringLiteral("更改名称"), QStringLiteral("设置路径"),
                                 QStringLiteral("删除路径"), QStringLiteral("清空路径")},
                                QStringLiteral("存储航线成功!"),
                                QStringLiteral("存储航线失败!"),
                                QStringLiteral("更改名称失败!"),
                                QStringLiteral("删除航线失败!"),
                                QStringLiteral("清空航线失败!"),
                                QStringLiteral("无法读取航线索引!")};
    return setup;
}
} // namespace

CLaneDlg::CLaneDlg(const QString& programFolder, QWidget* parent)
    : StoredItemPage(programFolder, RouteLinePageSetup(), Share(), parent)
{
}

StoredItemShare& CLaneDlg::Share()
{
    // Created on the first call and kept until the program ends, so page and editor see the same
    // index and current name.
    static StoredItemShare share;
    return share;
}
