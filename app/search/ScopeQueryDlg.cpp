/*
 * Searches for places around a point and lists each with its distance. The point lives in
 * longitude_ and latitude_, which are set from the map centre on a region refresh and from the GPS
 * fix or the map centre when the page is shown. Each drop-down handler ends in OnCityChosen, which
 * passes the selections to the engine and runs the search; the base class then calls SearchEngine
 * and ResultCells back. WriteKeptValues copies the point and radius into the widgets.
 */
#include "search/ScopeQueryDlg.h"

#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "interface/SearchRadiusTable.h"
#include "search/SearchCombos.h"
#include "search/SearchMessages.h"
#include "search/SearchResultFormat.h"
#include "shell/FrameServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const SearchResultOperations kNearbyOperations = {
    &CKeldaMap::GetNearbyResultName,
    // The engine acts on nearby results through the keyword operations.
    &CKeldaMap::ShowKeywordResult,
    &CKeldaMap::SaveKeywordResultToAddressBook,
    &CKeldaMap::SetKeywordResultAsStart,
    &CKeldaMap::AddKeywordResultAsVia,
    &CKeldaMap::SetKeywordResultAsEnd,
    &CKeldaMap::ReleaseNearbySearch,
};

// Decimal degrees to about 0.1 m.
constexpr int kCoordinateDecimals = 6;

} // namespace

CScopeQueryDlg::CScopeQueryDlg(QWidget* parent)
    : CSearchPage({PageRole::NearbySearch,
                   kNearbyOperations,
                   {QStringLiteral("名称"), QStringLiteral("距离")},
                   false},
                  parent),
      longitudeEdit_(new QLineEdit(this)), latitudeEdit_(new QLineEdit(this)),
      radiusBox_(new QComboBox(this))
{
    longitudeEdit_->setObjectName(QStringLiteral("longitudeEdit"));
    latitudeEdit_->setObjectName(QStringLiteral("latitudeEdit"));
    radiusBox_->setObjectName(QStringLiteral("radiusBox"));
    // The text part shows the radius in metres; the selected entry decides the search.
    radiusBox_->setEditable(true);
    // Without NoInsert, pressing Enter could add the typed text as an entry with no attached
    // metres, which SelectedRadius would read as 0.
    radiusBox_->setInsertPolicy(QComboBox::NoInsert);

    auto* pointRow = new QHBoxLayout;
    pointRow->addWidget(new QLabel(QStringLiteral("经度:"), this));
    pointRow->addWidget(longitudeEdit_, 1);
    pointRow->addWidget(new QLabel(QStringLiteral("纬度:"), this));
    pointRow->addWidget(latitudeEdit_, 1);
    AddFieldRow(pointRow);
    auto* radiusRow = new QHBoxLayout;
    radiusRow->addWidget(new QLabel(QStringLiteral("半径:"), this));
    radiusRow->addWidget(radiusBox_, 1);
    AddFieldRow(radiusRow);

    FillRadiusBox(radiusBox_);
    // Matches the entry that FillRadiusBox has just selected, so the kept radius and the drop-down
    // agree before the first search.
    radius_ = SearchRadiusTable::Metres(SearchRadiusTable::DefaultPosition());
    connect(radiusBox_, &QComboBox::activated, this, &CScopeQueryDlg::OnRadiusChosen);
    // Runs after the field rows are added, because it places the result list below them. It may
    // also call OnRegionRefreshed on this class, which writes to the edits and the radius box, so
    // those must exist by then.
    Initialise();
    // Needed when there is no engine yet: Initialise then skips the region refresh, and the fields
    // would stay empty. They show 0.000000 and the default radius instead.
    WriteKeptValues();
}

int CScopeQueryDlg::SearchEngine(CKeldaMap& engine, int city)
{
    radius_ = SelectedRadius();
    return engine.SearchNearby(city, longitude_, latitude_, radius_);
}

QStringList CScopeQueryDlg::ResultCells(CKeldaMap& engine, int index)
{
    const QString name = engine.GetNearbyResultName(index);
    return {name, FormatResultDistance(engine.GetNearbyResultDistance(index))};
}

void CScopeQueryDlg::WriteKeptValues()
{
    // Fixed notation keeps six decimals, so 116.3974 is shown as 116.397400.
    longitudeEdit_->setText(QString::number(longitude_, 'f', kCoordinateDecimals));
    latitudeEdit_->setText(QString::number(latitude_, 'f', kCoordinateDecimals));
    // This replaces the shown text but not the selected index, so SelectedRadius still finds the
    // metres of the chosen entry.
    radiusBox_->setEditText(QString::number(radius_));
}

void CScopeQueryDlg::OnRegionRefreshed(CKeldaMap& engine)
{
    latitude_ = engine.GetMapCenterLatitude();
    longitude_ = engine.GetMapCenterLongitude();
    WriteKeptValues();
}

// Around the car while the receiver is connected, else around what the map shows now.
void CScopeQueryDlg::OnPageShown(CKeldaMap& engine)
{
    const FrameServices* frame = Frame();
    if (frame && frame->IsGpsConnected()) {
        frame->CurrentFixPosition(longitude_, latitude_);
    } else {
        latitude_ = engine.GetMapCenterLatitude();
        longitude_ = engine.GetMapCenterLongitude();
    }
    WriteKeptValues();
}

void CScopeQueryDlg::OnRegionChosen(CKeldaMap& engine)
{
    ChangeRegion(engine);
    OnCityChosen(engine);
}

void CScopeQueryDlg::OnCityChosen(CKeldaMap& engine)
{
    ApplySelections(engine);
    RunSearch(engine, NoRecordsMessage());
}

void CScopeQueryDlg::OnMajorChosen(CKeldaMap& engine)
{
    if (!ChangeMajor())
        return;
    OnCityChosen(engine);
}

void CScopeQueryDlg::OnSubcategoryChosen(CKeldaMap& engine)
{
    OnCityChosen(engine);
}

void CScopeQueryDlg::OnRadiusChosen()
{
    // The radius is kept even without an engine, so the choice is not lost when no search can run.
    radius_ = SelectedRadius();
    if (CKeldaMap* engine = GetEngine())
        OnCityChosen(*engine);
}

double CScopeQueryDlg::SelectedRadius() const
{
    const int row = radiusBox_->currentIndex();
    return row < 0 ? radius_ : radiusBox_->itemData(row).toDouble();
}
