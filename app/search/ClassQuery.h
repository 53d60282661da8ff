#pragma once

#include "search/SearchPage.h"

// The category page (tab "分类查询"): lists the places of the chosen region,
// city and category; every change of a choice searches at once.
class CClassQuery : public CSearchPage
{
    Q_OBJECT

public:
    explicit CClassQuery(QWidget* parent = nullptr);

protected:
    int SearchEngine(CKeldaMap& engine, int city) override;

    void OnRegionChosen(CKeldaMap& engine) override;
    void OnCityChosen(CKeldaMap& engine) override;
    void OnMajorChosen(CKeldaMap& engine) override;
    void OnSubcategoryChosen(CKeldaMap& engine) override;
};
