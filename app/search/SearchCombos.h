#pragma once

class QComboBox;

// Fill the search drop-downs from the tables. Every entry carries its code as
// its attached value (item data), so pages read codes, never labels, back.

// The twelve major categories with code 0 ("政府机关") selected, then its
// subcategories with the default selected.
// With `everyCategory` a first entry "全部" (kEveryPlaceMajor) comes before
// them and is selected, with "全部" as its only subcategory.
void FillCategoryBoxes(QComboBox* majors, QComboBox* subcategories, bool everyCategory = false);
// The subcategories of the selected major category, default selected. With no
// major category selected both lists are emptied and false is returned.
bool RefillSubcategories(QComboBox* majors, QComboBox* subcategories);
// The 32 search regions with their region numbers; nothing selected.
void FillRegionBox(QComboBox* regions);
// The neighbourhood radii with their metres; the default radius selected.
void FillRadiusBox(QComboBox* radii);
// The sixteen address-book types with their codes; nothing selected.
void FillAddressBookTypeBox(QComboBox* types);

// The attached value of the selected entry; -1 when nothing is selected.
int SelectedCode(const QComboBox* box);
