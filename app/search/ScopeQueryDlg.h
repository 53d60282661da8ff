#pragma once

#include "search/SearchPage.h"

class QComboBox;
class QLineEdit;

// The neighbourhood page (tab "邻域查询"): finds the places of the chosen
// category within a radius of the search point, which it takes from the map
// centre, and lists each with its distance.
class CScopeQueryDlg : public CSearchPage
{
    Q_OBJECT

public:
    explicit CScopeQueryDlg(QWidget* parent = nullptr);

protected:
    int SearchEngine(CKeldaMap& engine, int city) override;
    QStringList ResultCells(CKeldaMap& engine, int index) override;
    void WriteKeptValues() override;
    void OnRegionRefreshed(CKeldaMap& engine) override;
    void OnPageShown(CKeldaMap& engine) override;

    void OnRegionChosen(CKeldaMap& engine) override;
    void OnCityChosen(CKeldaMap& engine) override;
    void OnMajorChosen(CKeldaMap& engine) override;
    void OnSubcategoryChosen(CKeldaMap& engine) override;

private:
    void OnRadiusChosen();
    // The metres of the radius drop-down's selected entry, the kept radius
    // when none is selected.
    double SelectedRadius() const;

    QLineEdit* longitudeEdit_ = nullptr;
    QLineEdit* latitudeEdit_ = nullptr;
    QComboBox* radiusBox_ = nullptr;
    double longitude_ = 0.0;
    double latitude_ = 0.0;
    double radius_ = 500.0;
};
