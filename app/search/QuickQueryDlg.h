#pragma once

#include "search/TextSearchPage.h"

// The first-letter page (tab "首字母查询"): finds places whose names start
// with the typed letters, in the chosen region, city and category.
class CQuickQueryDlg : public CTextSearchPage
{
    Q_OBJECT

public:
    explicit CQuickQueryDlg(QWidget* parent = nullptr);

protected:
    int SearchEngine(CKeldaMap& engine, int city) override;

    void OnRegionChosen(CKeldaMap& engine) override;
    void OnCityChosen(CKeldaMap& engine) override;
    void OnMajorChosen(CKeldaMap& engine) override;
    void OnSubcategoryChosen(CKeldaMap& engine) override;
};
