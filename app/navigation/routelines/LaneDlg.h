#pragma once

#include "navigation/storeditems/StoredItemPage.h"

// The route-line page, side-panel tab "历史航线": the stored route lines of
// "Center/index.fci". It publishes itself as PageRole::RouteLines, handles
// WM_ROUTELINE_SAVED and sends WM_ROUTELINE_LOAD and WM_ROUTELINE_DELETED to
// the map view.
class CLaneDlg : public StoredItemPage
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 249;

    explicit CLaneDlg(const QString& programFolder, QWidget* parent = nullptr);

    // The share between the route-line page and the map view's route-line editor.
    static StoredItemShare& Share();
};
