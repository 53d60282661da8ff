/*
 * Fills the search drop-downs from static tables and reads the selected codes back from their item
 * data. The subcategory list depends on the major list, so both FillCategoryBoxes and
 * RefillSubcategories pass the selected major code to FillSubcategoriesOf. Signals are blocked
 * while a box is refilled, so listeners do not see the half-filled states.
 */
#include "search/SearchCombos.h"

#include "interface/AddressBookTypeTable.h"
#include "interface/KeldaMap.h"
#include "interface/PlaceCategoryTree.h"
#include "interface/RegionTable.h"
#include "interface/SearchRadiusTable.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

const QString kEveryLabel = QStringLiteral("全部");

void FillSubcategoriesOf(int major, QComboBox* subcategories)
{
    const QSignalBlocker blocker(subcategories);
    subcategories->clear();
    if (major == kEveryPlaceMajor) {
        // "全部" has no subcategories in the tree, so a single entry with code 0 stands in and
        // SelectedCode still finds a selection.
        subcategories->addItem(kEveryLabel, 0);
        subcategories->setCurrentIndex(0);
        return;
    }
    for (int position = 0; position < PlaceCategoryTree::SubcategoryCount(major); ++position) {
        subcategories->addItem(PlaceCategoryTree::SubcategoryLabel(major, position),
                               PlaceCategoryTree::SubcategoryCode(major, position));
    }
    subcategories->setCurrentIndex(PlaceCategoryTree::DefaultSubcategory(major));
}

} // namespace

void FillCategoryBoxes(QComboBox* majors, QComboBox* subcategories, bool everyCategory)
{
    {
        const QSignalBlocker blocker(majors);
        majors->clear();
        if (everyCategory)
            majors->addItem(kEveryLabel, kEveryPlaceMajor);
        for (int major = 0; major < PlaceCategoryTree::MajorCount(); ++major)
            majors->addItem(PlaceCategoryTree::MajorLabel(major), major);
        majors->setCurrentIndex(0);
    }
    // The blocked signals cannot announce the new major selection, so the second list is filled
    // here directly.
    FillSubcategoriesOf(SelectedCode(majors), subcategories);
}

bool RefillSubcategories(QComboBox* majors, QComboBox* subcategories)
{
    const int major = SelectedCode(majors);
    // SelectedCode gives -1 when nothing is selected. Returning before FillSubcategoriesOf keeps
    // that value from being used as a category in the tree.
    if (major < 0) {
        const QSignalBlocker blocker(majors);
        majors->clear();
        const QSignalBlocker subBlocker(subcategories);
        subcategories->clear();
        return false;
    }
    FillSubcategoriesOf(major, subcategories);
    return true;
}

void FillRegionBox(QComboBox* regions)
{
    const QSignalBlocker blocker(regions);
    regions->clear();
    for (int position = 0; position < RegionTable::RegionCount(); ++position)
        regions->addItem(RegionTable::RegionLabel(position), RegionTable::RegionNumber(position));
    // Qt selects the first entry added to an empty box, so the selection has to be cleared
    // explicitly. Callers may select by row: CSearchPage takes row `region - 1` for a region
    // number, so the table order matters.
    regions->setCurrentIndex(-1);
}

void FillRadiusBox(QComboBox* radii)
{
    const QSignalBlocker blocker(radii);
    radii->clear();
    for (int position = 0; position < SearchRadiusTable::Count(); ++position)
        radii->addItem(SearchRadiusTable::Label(position), SearchRadiusTable::Metres(position));
    radii->setCurrentIndex(SearchRadiusTable::DefaultPosition());
}

void FillAddressBookTypeBox(QComboBox* types)
{
    const QSignalBlocker blocker(types);
    types->clear();
    for (int position = 0; position < AddressBookTypeTable::Count(); ++position) {
        const int code = AddressBookTypeTable::CodeAt(position);
        types->addItem(AddressBookTypeTable::Label(code), code);
    }
    // Clears the selection that adding the first entry made, so a new entry does not seem to have
    // a type already.
    types->setCurrentIndex(-1);
}

int SelectedCode(const QComboBox* box)
{
    const int row = box->currentIndex();
    // -1 marks "no selection" apart from code 0, which is a real code in the category lists.
    return row < 0 ? -1 : box->itemData(row).toInt();
}
