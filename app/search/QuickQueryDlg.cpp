#include "search/QuickQueryDlg.h"

#include "interface/KeldaMap.h"
#include "search/SearchMessages.h"

namespace {

const SearchResultOperations kInitialsOperations = {
    &CKeldaMap::GetInitialsResultName,
    // The engine shows an initials result through the category operation.
    &CKeldaMap::ShowCategoryResult,
    &CKeldaMap::SaveInitialsResultToAddressBook,
    &CKeldaMap::SetInitialsResultAsStart,
    &CKeldaMap::AddInitialsResultAsVia,
    &CKeldaMap::SetInitialsResultAsEnd,
    &CKeldaMap::ReleaseInitialsSearch,
};

} // namespace

CQuickQueryDlg::CQuickQueryDlg(QWidget* parent)
    : CTextSearchPage(
          {PageRole::InitialsSearch, kInitialsOperations, {QStringLiteral("名称")}, true, true},
          parent)
{
    Initialise();
}

int CQuickQueryDlg::SearchEngine(CKeldaMap& engine, int city)
{
    return engine.SearchByInitials(city, KeptText());
}

void CQuickQueryDlg::OnRegionChosen(CKeldaMap& engine)
{
    ChangeRegion(engine);
    OnCityChosen(engine);
}

// An empty field leaves the previous results listed.
void CQuickQueryDlg::OnCityChosen(CKeldaMap& engine)
{
    ApplySelections(engine);
    if (!ReadText())
        return;
    RunSearch(engine, NoRecordsMessage());
}

// Searches with the text as read last, even an empty one; the field is not read.
void CQuickQueryDlg::OnMajorChosen(CKeldaMap& engine)
{
    if (!ChangeMajor())
        return;
    ShowKeptText();
    ApplySelections(engine);
    RunSearch(engine, NoRecordsHalfWidthMessage());
}

void CQuickQueryDlg::OnSubcategoryChosen(CKeldaMap& engine)
{
    OnCityChosen(engine);
}
