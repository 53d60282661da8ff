/*
 * Searches places by keyword, supplying CTextSearchPage with the keyword operations of the engine
 * and deciding what each drop-down change does. Region, city and subcategory changes all end in
 * OnCityChosen, which reads the field again. A major-category change instead works with the text
 * already kept.
 */
#include "search/KeyWordQueryDlg.h"

#include "interface/KeldaMap.h"
#include "search/SearchMessages.h"

namespace {

// The initialisers are positional: name, show, save, start, via, end, release. Swapping two of the
// same signature would still compile but run the wrong action.
const SearchResultOperations kKeywordOperations = {
    &CKeldaMap::GetKeywordResultName,           &CKeldaMap::ShowKeywordResult,
    &CKeldaMap::SaveKeywordResultToAddressBook, &CKeldaMap::SetKeywordResultAsStart,
    &CKeldaMap::AddKeywordResultAsVia,          &CKeldaMap::SetKeywordResultAsEnd,
    &CKeldaMap::ReleaseKeywordSearch,
};

} // namespace

CKeyWordQueryDlg::CKeyWordQueryDlg(QWidget* parent)
    : CTextSearchPage({PageRole::KeywordSearch, kKeywordOperations, {QStringLiteral("名称")}, true},
                      parent)
{
    Initialise();
}

int CKeyWordQueryDlg::SearchEngine(CKeldaMap& engine, int city)
{
    return engine.SearchByKeyword(city, KeptText());
}

void CKeyWordQueryDlg::OnRegionChosen(CKeldaMap& engine)
{
    ChangeRegion(engine);
    OnCityChosen(engine);
}

// The old results no longer match the choices: the list is emptied even when
// the empty field stops the search.
void CKeyWordQueryDlg::OnCityChosen(CKeldaMap& engine)
{
    ApplySelections(engine);
    const bool hasText = ReadText();
    ClearResults();
    if (!hasText)
        return;
    RunSearch(engine, NoRecordsMessage());
}

void CKeyWordQueryDlg::OnMajorChosen(CKeldaMap& engine)
{
    // False means that no major category was selected and both category lists are now empty, so
    // there is nothing to search in.
    if (!ChangeMajor())
        return;
    ShowKeptText();
    ClearResults();
    if (KeptText().isEmpty())
        return;
    ApplySelections(engine);
    RunSearch(engine, NoRecordsMessage());
}

void CKeyWordQueryDlg::OnSubcategoryChosen(CKeldaMap& engine)
{
    OnCityChosen(engine);
}
