#pragma once

#include <QString>

// The place categories the search pages pass to the engine's category
// selection: twelve major categories (codes 0..11), each with an ordered list
// of subcategories whose first entry is "全部" (all of the major category).
//
// A subcategory's code is its position in the list, except under major 10
// ("特殊地物"), where every entry carries code 0 and so searches like "全部".
namespace PlaceCategoryTree {

constexpr int kMajorCount = 12;

int MajorCount();
// Empty text for a code outside 0..11.
QString MajorLabel(int major);

// 0 for an unknown major code.
int SubcategoryCount(int major);
// Empty text for an unknown major code or a position outside its list.
QString SubcategoryLabel(int major, int position);
// The code the engine takes for the entry; -1 for an unknown major or position.
int SubcategoryCode(int major, int position);
// The position selected when the major category is chosen; -1 for an unknown major.
int DefaultSubcategory(int major);

} // namespace PlaceCategoryTree
