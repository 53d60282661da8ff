#pragma once

#include "interface/KeldaMap.h"
#include "shell/PageDirectory.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QMenu;
class QProgressBar;
class QTableWidget;
class QVBoxLayout;

// The engine operations a page's result rows resolve to.
struct SearchResultOperations
{
    QString (CKeldaMap::*name)(int index) const;
    bool (CKeldaMap::*show)(int index, int mode, int reserved);
    bool (CKeldaMap::*saveToAddressBook)(int index);
    bool (CKeldaMap::*setAsStart)(int index, int reserved);
    bool (CKeldaMap::*addAsVia)(int index, int reserved);
    bool (CKeldaMap::*setAsEnd)(int index, int reserved);
    void (CKeldaMap::*release)();
};

// What the four search pages share: the region, city and category choices,
// the result list with its pop-up actions, the progress bar, the region
// refresh on WM_MAP_SHEET_SHOWN and the common search core. Each page adds its
// own fields and decides what each choice triggers.
//
// Pages reach the engine through GetEngine(); while there is none every
// trigger does nothing, and the region refresh waits until the page is shown
// with an engine (or receives WM_MAP_SHEET_SHOWN).
class CSearchPage : public QWidget
{
    Q_OBJECT

public:
    ~CSearchPage() override;

    // Selects the region under the map centre and the engine's current city.
    void RefreshRegion();

protected:
    struct Setup
    {
        PageRole role;
        SearchResultOperations operations;
        QStringList columns;
        bool progressBar;
        // The category choice starts on "全部", every category.
        bool everyCategory = false;
    };
    CSearchPage(const Setup& setup, QWidget* parent);

    // Subclass constructors add their field rows here, then call Initialise().
    void AddFieldRow(QLayout* row);
    void Initialise();

    // The page's search operation with its kept values; returns the count.
    virtual int SearchEngine(CKeldaMap& engine, int city) = 0;
    // The cells of result `index`'s row.
    virtual QStringList ResultCells(CKeldaMap& engine, int index);
    // Shows the kept values in the page's fields after a search found results.
    virtual void WriteKeptValues() {}
    // Runs at the end of every region refresh.
    virtual void OnRegionRefreshed(CKeldaMap&) {}
    // Runs whenever the page comes into view.
    virtual void OnPageShown(CKeldaMap&) {}

    // What the user's choices trigger.
    virtual void OnRegionChosen(CKeldaMap& engine) = 0;
    virtual void OnCityChosen(CKeldaMap& engine) = 0;
    virtual void OnMajorChosen(CKeldaMap& engine) = 0;
    virtual void OnSubcategoryChosen(CKeldaMap& engine) = 0;

    // Building blocks of the triggers.
    // SetSearchRegion with the chosen region, then the region's cities with the first selected.
    void ChangeRegion(CKeldaMap& engine);
    // The chosen major category's subcategories, default selected; false
    // when no major category is selected.
    bool ChangeMajor();
    // SetSearchRegion and SetSearchCategory with the current selections.
    void ApplySelections(CKeldaMap& engine);
    // Empties the list and searches; a count of 0 shows `noResultMessage`
    // (nothing when it is empty). Returns the count.
    int RunSearch(CKeldaMap& engine, const QString& noResultMessage);
    void ClearResults();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    QTableWidget* results() const { return results_; }

private:
    void FillCities(CKeldaMap& engine, int selectedRow);
    void ResizeColumns();
    void CreateResultMenu();
    void OpenResultMenu(const QPoint& position);
    void OnShowResult();
    // The routing and saving actions: "没有选中" without a selected row.
    void OnResultAction(bool (CKeldaMap::*action)(int, int));
    void OnSaveResult();

    const Setup setup_;
    QVBoxLayout* layout_ = nullptr;
    QComboBox* regionBox_ = nullptr;
    QComboBox* cityBox_ = nullptr;
    QComboBox* majorBox_ = nullptr;
    QComboBox* subBox_ = nullptr;
    QTableWidget* results_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QMenu* resultMenu_ = nullptr;
    bool regionShown_ = false;
};
