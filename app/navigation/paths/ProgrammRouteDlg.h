#pragma once

#include "navigation/storeditems/StoredItemPage.h"

// The planned-path page, side-panel tab "历史规划路径": the stored paths of
// "Center/index.ccj". It publishes itself as PageRole::PlannedPaths, handles
// WM_PATH_SAVED and sends WM_PATH_LOAD and WM_PATH_DELETED to the map view.
class CProgrammRouteDlg : public StoredItemPage
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 248;

    explicit CProgrammRouteDlg(const QString& programFolder, QWidget* parent = nullptr);

    // The share between the planned-path page and the map view's path saver.
    static StoredItemShare& Share();
};
