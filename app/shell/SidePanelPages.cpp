/*
 * Describes the side panel's pages as two tables of label, dialog number, class name and factory.
 * Building a table creates no page: a widget comes into being when the caller runs an entry's
 * create function with the tab or rollup control as parent. Some factories also pass the program
 * folder on to their page.
 */
#include "shell/SidePanelPages.h"

#include "gps/status/GPSHoroscopeDlg.h"
#include "gps/status/UI_GlobalPositionSystemStateDlg.h"
#include "mapupdate/MapSelectDlg.h"
#include "navigation/paths/ProgrammRouteDlg.h"
#include "navigation/routelines/LaneDlg.h"
#include "navigation/tracks/TrochiodDlg.h"
#include "search/ClassQuery.h"
#include "search/DirectoryDlg.h"
#include "search/KeyWordQueryDlg.h"
#include "search/QuickQueryDlg.h"
#include "search/ScopeQueryDlg.h"
#include "shell/ShowProducts.h"

// Factories that need the folder capture it by value, because create may run after the caller's
// string is gone and a reference would then dangle. The other pages get nothing but their parent.
std::vector<SidePanelPage> MapOperationsPages(const QString& programFolder)
{
    return {
        {"地图", 214, "CMapSelectDlg",
         [programFolder](QWidget* parent) { return new CMapSelectDlg(programFolder, parent); }},
        {"首字母查询", 215, "CQuickQueryDlg",
         [](QWidget* parent) { return new CQuickQueryDlg(parent); }},
        {"分类查询", 216, "CClassQuery", [](QWidget* parent) { return new CClassQuery(parent); }},
        {"关键字查询", 217, "CKeyWordQueryDlg",
         [](QWidget* parent) { return new CKeyWordQueryDlg(parent); }},
        {"邻域查询", 218, "CScopeQueryDlg",
         [](QWidget* parent) { return new CScopeQueryDlg(parent); }},
        {"地址簿", 220, "CDirectoryDlg", [](QWidget* parent) { return new CDirectoryDlg(parent); }},
        {"历史航迹", 221, "CTrochiodDlg",
         [programFolder](QWidget* parent) { return new CTrochiodDlg(programFolder, parent); }},
        {"历史规划路径", 248, "CProgrammRouteDlg",
         [programFolder](QWidget* parent) { return new CProgrammRouteDlg(programFolder, parent); }},
        {"历史航线", 249, "CLaneDlg",
         [programFolder](QWidget* parent) { return new CLaneDlg(programFolder, parent); }},
    };
}

// Follows the same pattern as the tab pages, but here all three factories carry a copy of the
// folder path.
std::vector<SidePanelPage> StatusInfoPages(const QString& programFolder)
{
    return {
        {"关于", 257, "CShowProducts",
         [programFolder](QWidget* parent) { return new CShowProducts(programFolder, parent); }},
        {"GPS", 263, "CUI_GlobalPositionSystemStateDlg",
         [programFolder](QWidget* parent) {
             return new CUI_GlobalPositionSystemStateDlg(programFolder, parent);
         }},
        {"星位图", 240, "CGPSHoroscopeDlg",
         [programFolder](QWidget* parent) { return new CGPSHoroscopeDlg(programFolder, parent); }},
    };
}
