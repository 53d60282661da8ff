/*
 * Answers each choice on the category page with an immediate search. Region and category changes
 * first update their dependent choices and then share OnCityChosen, which applies the selections
 * before it searches; a subcategory change does the same without a message.
 */
#include "search/ClassQuery.h"

#include "interface/KeldaMap.h"
#include "search/SearchMessages.h"

namespace {

// Filled by position, so the order here must follow the member order of SearchResultOperations.
const SearchResultOperations kCategoryOperations = {
    &CKeldaMap::GetCategoryResultName,           &CKeldaMap::ShowCategoryResult,
    &CKeldaMap::SaveCategoryResultToAddressBook, &CKeldaMap::SetCategoryResultAsStart,
    &CKeldaMap::AddCategoryResultAsVia,          &CKeldaMap::SetCategoryResultAsEnd,
    &CKeldaMap::ReleaseCategorySearch,
};

} // namespace

CClassQuery::CClassQuery(QWidget* parent)
    : CSearchPage({PageRole::CategorySearch, kCategoryOperations, {QStringLiteral("名称")}, true},
                  parent)
{
    Initialise();
}

int CClassQuery::SearchEngine(CKeldaMap& engine, int city)
{
    return engine.SearchByCategory(city);
}

void CClassQuery::OnRegionChosen(CKeldaMap& engine)
{
    ChangeRegion(engine);
    OnCityChosen(engine);
}

void CClassQuery::OnCityChosen(CKeldaMap& engine)
{
    ApplySelections(engine);
    RunSearch(engine, NoRecordsMessage());
}

void CClassQuery::OnMajorChosen(CKeldaMap& engine)
{
    // A false result ends the handler before any selection is applied or searched.
    if (!ChangeMajor())
        return;
    OnCityChosen(engine);
}

// Browsing the subcategories stays quiet: an empty one just leaves the list empty.
void CClassQuery::OnSubcategoryChosen(CKeldaMap& engine)
{
    ApplySelections(engine);
    RunSearch(engine, QString());
}
