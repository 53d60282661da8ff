/*
 * Carries the common part of the search pages: the region, city and category boxes, the result
 * list with its menu, and the search run itself. A user's choice goes to a virtual trigger of the
 * derived page, which typically calls ApplySelections and RunSearch; RunSearch calls back
 * SearchEngine for the count and ResultCells for each row. Every row keeps its engine result
 * index, and the menu actions pass that index to the member functions in setup_.operations. The
 * engine can be absent, so it is fetched anew for each event.
 */
#include "search/SearchPage.h"

#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "interface/RegionTable.h"
#include "search/ResultList.h"
#include "search/SearchCombos.h"
#include "search/SearchResultFormat.h"
#include "shell/FrameServices.h"
#include "shell/PrivateMessage.h"
#include "widgets/UserPrompts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 8;
// Searched around the map centre for the region under it.
constexpr double kRegionToleranceMetres = 200.0;
// The neighbourhood list: "名称" leaves this much of the list's width to "距离".
constexpr int kDistanceColumnReserve = 100;
constexpr int kDistanceColumnWidth = 90;

QComboBox* CreateChoiceBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Each box of a row takes half the width, however long its labels.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
}

QHBoxLayout* ChoiceRow(QComboBox* left, QComboBox* right, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(left, 1);
    row->addWidget(new QLabel(QStringLiteral(">>"), parent));
    row->addWidget(right, 1);
    return row;
}

} // namespace

// Builds the widgets but leaves the result list and progress bar out of the layout. The derived
// constructor adds its own rows with AddFieldRow first and then calls Initialise, which puts the
// list below them.
CSearchPage::CSearchPage(const Setup& setup, QWidget* parent)
    : QWidget(parent), setup_(setup), layout_(new QVBoxLayout(this)),
      regionBox_(CreateChoiceBox(QStringLiteral("regionBox"), this)),
      cityBox_(CreateChoiceBox(QStringLiteral("cityBox"), this)),
      majorBox_(CreateChoiceBox(QStringLiteral("majorBox"), this)),
      subBox_(CreateChoiceBox(QStringLiteral("subBox"), this)),
      results_(CreateReportList(setup.columns, this))
{
    layout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout_->setSpacing(kMargin);
    layout_->addLayout(ChoiceRow(regionBox_, cityBox_, this));
    layout_->addLayout(ChoiceRow(majorBox_, subBox_, this));
    results_->setObjectName(QStringLiteral("resultList"));
    // A single column fills the list's width. With two columns, ResizeColumns sets the widths
    // instead.
    results_->horizontalHeader()->setStretchLastSection(setup.columns.size() == 1);
    if (setup.progressBar) {
        progress_ = new QProgressBar(this);
        progress_->setObjectName(QStringLiteral("progressBar"));
        progress_->setTextVisible(false);
    }
    CreateResultMenu();

    // Turns a trigger into a slot that looks up the engine at the moment of the choice and does
    // nothing without one. The triggers are virtual, so the call through the member pointer
    // reaches the derived page's override.
    auto onChoice = [this](void (CSearchPage::*trigger)(CKeldaMap&)) {
        return [this, trigger] {
            if (CKeldaMap* engine = GetEngine())
                (this->*trigger)(*engine);
        };
    };
    connect(regionBox_, &QComboBox::activated, this, onChoice(&CSearchPage::OnRegionChosen));
    connect(cityBox_, &QComboBox::activated, this, onChoice(&CSearchPage::OnCityChosen));
    connect(majorBox_, &QComboBox::activated, this, onChoice(&CSearchPage::OnMajorChosen));
    connect(subBox_, &QComboBox::activated, this, onChoice(&CSearchPage::OnSubcategoryChosen));
    connect(results_, &QWidget::customContextMenuRequested, this, &CSearchPage::OpenResultMenu);
}

CSearchPage::~CSearchPage()
{
    // The release operation comes from the table because the derived part is already destroyed
    // here and a virtual call would no longer reach it. The engine may be gone before the page.
    if (CKeldaMap* engine = GetEngine())
        (engine->*setup_.operations.release)();
}

void CSearchPage::AddFieldRow(QLayout* row)
{
    layout_->addLayout(row);
}

// Must be called from the derived constructor, not from this class's: RefreshRegion calls
// OnRegionRefreshed, and an override is reached only once the derived object is under
// construction.
void CSearchPage::Initialise()
{
    PublishPage(setup_.role, this);
    layout_->addWidget(results_, 1);
    if (progress_)
        layout_->addWidget(progress_);
    ClearResults();
    FillCategoryBoxes(majorBox_, subBox_, setup_.everyCategory);
    FillRegionBox(regionBox_);
    RefreshRegion();
    if (progress_) {
        progress_->setRange(0, kResultProgressRange);
        progress_->setValue(0);
    }
}

void CSearchPage::RefreshRegion()
{
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    const double longitude = engine->GetMapCenterLongitude();
    const double latitude = engine->GetMapCenterLatitude();
    int region = engine->FindRegionAt(longitude, latitude, kRegionToleranceMetres);
    // Region numbers run from 1 to RegionCount() and anything else falls back to region 1. The box
    // row is one less, so region 5 selects row 4.
    if (region <= 0 || region > RegionTable::RegionCount())
        region = 1;
    {
        const QSignalBlocker blocker(regionBox_);
        regionBox_->setCurrentIndex(region - 1);
    }
    // The region is set before FillCities, so the city count, names and current city are asked for
    // after the engine knows the region.
    engine->SetSearchRegion(region);
    FillCities(*engine, engine->GetCurrentCityIndex());
    OnRegionRefreshed(*engine);
    // Reached only with an engine, so showEvent keeps trying until one refresh has succeeded.
    regionShown_ = true;
}

QStringList CSearchPage::ResultCells(CKeldaMap& engine, int index)
{
    return {(engine.*setup_.operations.name)(index)};
}

void CSearchPage::ChangeRegion(CKeldaMap& engine)
{
    engine.SetSearchRegion(SelectedCode(regionBox_));
    // A newly chosen region starts at its first city, unlike RefreshRegion, which selects the
    // engine's current one.
    FillCities(engine, 0);
}

bool CSearchPage::ChangeMajor()
{
    return RefillSubcategories(majorBox_, subBox_);
}

void CSearchPage::ApplySelections(CKeldaMap& engine)
{
    engine.SetSearchRegion(SelectedCode(regionBox_));
    engine.SetSearchCategory(SelectedCode(majorBox_), SelectedCode(subBox_));
}

int CSearchPage::RunSearch(CKeldaMap& engine, const QString& noResultMessage)
{
    // Clearing comes first because the listed rows hold indexes into the previous result set. If
    // the new search finds nothing, they must not stay selectable.
    ClearResults();
    const int count = SearchEngine(engine, SelectedCode(cityBox_));
    // A negative count is handled like zero. An empty message ends the search silently.
    if (count <= 0) {
        if (!noResultMessage.isEmpty())
            Prompts().Message(noResultMessage);
        return 0;
    }
    if (progress_)
        progress_->setRange(0, kResultProgressRange);
    // One paint for the whole list, however long.
    results_->setUpdatesEnabled(false);
    for (int index = 0; index < count; ++index) {
        // The loop index is both the engine's result index and the row's attached value, so a menu
        // action can address the result directly.
        AppendReportRow(results_, ResultCells(engine, index), index);
        // Counts finished rows: with 4 results the calls pass 1 to 4, so the last one reports 4 of
        // 4.
        if (progress_)
            progress_->setValue(ResultProgress(index + 1, count));
    }
    results_->setUpdatesEnabled(true);
    WriteKeptValues();
    return count;
}

void CSearchPage::ClearResults()
{
    results_->setRowCount(0);
}

bool CSearchPage::event(QEvent* event)
{
    const PrivateMessage* message = AsPrivateMessage(event);
    // The map sheet's message is consumed here; other events, including other private messages, go
    // on to QWidget.
    if (message && message->Message() == WM_MAP_SHEET_SHOWN) {
        RefreshRegion();
        return true;
    }
    return QWidget::event(event);
}

void CSearchPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pages exist before the map view has created the engine.
    if (!regionShown_)
        RefreshRegion();
    // Runs after a possible region refresh, so a page can replace the values set there, as the
    // nearby page does with the GPS position.
    if (CKeldaMap* engine = GetEngine())
        OnPageShown(*engine);
}

void CSearchPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void CSearchPage::FillCities(CKeldaMap& engine, int selectedRow)
{
    const QSignalBlocker blocker(cityBox_);
    cityBox_->clear();
    const int count = engine.GetCityCount();
    for (int city = 0; city < count; ++city)
        cityBox_->addItem(engine.GetCityName(city), city);
    // A row past the end clears the selection. With no cities, row 0 fails the test 0 < 0, and
    // SelectedCode then gives -1 as the city.
    cityBox_->setCurrentIndex(selectedRow < count ? selectedRow : -1);
}

void CSearchPage::ResizeColumns()
{
    if (results_->columnCount() != 2)
        return;
    // In a list 400 pixels wide the name column gets 300 and the distance column 90, which leaves
    // 10 pixels free.
    results_->setColumnWidth(0, results_->width() - kDistanceColumnReserve);
    results_->setColumnWidth(1, kDistanceColumnWidth);
}

void CSearchPage::CreateResultMenu()
{
    resultMenu_ = new QMenu(this);
    resultMenu_->setObjectName(QStringLiteral("resultMenu"));
    const SearchResultOperations& operations = setup_.operations;
    connect(resultMenu_->addAction(QStringLiteral("定位")), &QAction::triggered, this,
            &CSearchPage::OnShowResult);
    connect(resultMenu_->addAction(QStringLiteral("存入地址簿")), &QAction::triggered, this,
            &CSearchPage::OnSaveResult);
    resultMenu_->addSeparator();
    // Capturing the reference by value copies the operations table into each lambda, so nothing
    // refers to this function's local name after it returns.
    connect(resultMenu_->addAction(QStringLiteral("起点")), &QAction::triggered, this,
            [this, operations] { OnResultAction(operations.setAsStart); });
    connect(resultMenu_->addAction(QStringLiteral("途经点")), &QAction::triggered, this,
            [this, operations] { OnResultAction(operations.addAsVia); });
    connect(resultMenu_->addAction(QStringLiteral("终点")), &QAction::triggered, this,
            [this, operations] { OnResultAction(operations.setAsEnd); });
}

void CSearchPage::OpenResultMenu(const QPoint& position)
{
    resultMenu_->popup(ReportListPopupPosition(results_, position));
}

void CSearchPage::OnShowResult()
{
    const int index = SelectedRowValue(results_);
    CKeldaMap* engine = GetEngine();
    // Without a selection this action does nothing, while saving and the route actions tell the
    // user that no row is selected.
    if (index < 0 || !engine)
        return;
    (engine->*setup_.operations.show)(index, ShowMode::CentreAndMark, 0);
}

void CSearchPage::OnSaveResult()
{
    const int index = SelectedRowValue(results_);
    if (index < 0) {
        Prompts().Message(QStringLiteral("没有选中"));
        return;
    }
    CKeldaMap* engine = GetEngine();
    // The notice appears only when the engine reports success and the frame exists; a failed save
    // shows nothing here.
    if (engine && (engine->*setup_.operations.saveToAddressBook)(index))
        if (FrameServices* frame = Frame())
            frame->ShowNotifier(QStringLiteral("已存入地址簿"));
}

// Shared by the start, via and end actions, which have the same signature and differ only in the
// member function passed in.
void CSearchPage::OnResultAction(bool (CKeldaMap::*action)(int, int))
{
    const int index = SelectedRowValue(results_);
    if (index < 0) {
        Prompts().Message(QStringLiteral("没有选中"));
        return;
    }
    if (CKeldaMap* engine = GetEngine())
        (engine->*action)(index, 0);
}
