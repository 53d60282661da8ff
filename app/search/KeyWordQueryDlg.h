#pragma once

#include "search/TextSearchPage.h"

// The keyword page (tab "关键字查询"): finds places whose names contain the
// keyword, in the chosen region, city and category.
class CKeyWordQueryDlg : public CTextSearchPage
{
    Q_OBJECT

public:
    explicit CKeyWordQueryDlg(QWidget* parent = nullptr);

protected:
    int SearchEngine(CKeldaMap& engine, int city) override;

    void OnRegionChosen(CKeldaMap& engine) override;
    void OnCityChosen(CKeldaMap& engine) override;
    void OnMajorChosen(CKeldaMap& engine) override;
    void OnSubcategoryChosen(CKeldaMap& engine) override;
};
