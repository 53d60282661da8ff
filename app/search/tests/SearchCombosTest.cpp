/*
 * Checks what the choice boxes of the search pages list, which entry they start on and which codes
 * they carry, and then the two functions that format results. The boxes stand alone without a page
 * or an engine, so nothing refills the subcategories when the major category changes; the tests
 * call RefillSubcategories() themselves. Row numbers and codes often differ, which is why both are
 * compared.
 */
#include "search/SearchCombos.h"

#include "interface/KeldaMap.h"
#include "search/SearchResultFormat.h"
#include "search/tests/SearchTestSupport.h"

#include <QComboBox>

namespace {

TEST(SearchCombos, CategoryBoxesStartAtProvincialGovernment)
{
    QComboBox majors;
    QComboBox subs;
    FillCategoryBoxes(&majors, &subs);
    ASSERT_EQ(majors.count(), 12);
    for (int row = 0; row < majors.count(); ++row)
        EXPECT_EQ(majors.itemData(row).toInt(), row);
    EXPECT_EQ(majors.currentText(), U("政府机关"));
    EXPECT_EQ(subs.count(), 15);
    EXPECT_EQ(subs.currentText(), U("省政府机关"));
    // The starting entry is the one with code 2, not the entry for everything, which has code 0.
    EXPECT_EQ(SelectedCode(&subs), 2);
}

TEST(SearchCombos, EveryCategoryComesFirstAndBack)
{
    QComboBox majors;
    QComboBox subs;
    FillCategoryBoxes(&majors, &subs, true);
    // The additional first row moves the twelve categories down by one, so row 1 now holds the
    // category with code 0.
    ASSERT_EQ(majors.count(), 13);
    EXPECT_EQ(majors.currentText(), U("全部"));
    EXPECT_EQ(SelectedCode(&majors), kEveryPlaceMajor);
    EXPECT_EQ(subs.count(), 1);
    EXPECT_EQ(SelectedCode(&subs), 0);

    majors.setCurrentIndex(1);
    ASSERT_TRUE(RefillSubcategories(&majors, &subs));
    EXPECT_EQ(subs.currentText(), U("省政府机关"));
    majors.setCurrentIndex(0);
    ASSERT_TRUE(RefillSubcategories(&majors, &subs));
    EXPECT_EQ(subs.count(), 1);
    EXPECT_EQ(subs.currentText(), U("全部"));
}

TEST(SearchCombos, RefillingTheSubcategories)
{
    // One refill: the major row selected, then the subcategory that must result from the pick or
    // from the default.
    struct Case
    {
        int major;
        int pick; // row picked after the refill, -1 keeps the default
        int sub;  // code read back
        int rows;
        const char* text;
    };
    const Case cases[] = {
        {3, 14, 14, 15, "地铁站公交总站"}, // last entry of "交通服务"
        {3, 0, 0, 15, "全部"},
        {10, 2, 0, 4, "山脉"},  // searches as "全部"
        {11, -1, 0, 1, "全部"}, // "其他服务" holds "全部" alone, selected
        {1, -1, 1, 11, "科教文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QComboBox majors;
        QComboBox subs;
        FillCategoryBoxes(&majors, &subs);
        // Without the additional first row, a major category's row equals its code, so c.major
        // serves as both.
        majors.setCurrentIndex(c.major);
        ASSERT_TRUE(RefillSubcategories(&majors, &subs));
        if (c.pick >= 0)
            subs.setCurrentIndex(c.pick);
        EXPECT_EQ(subs.count(), c.rows);
        EXPECT_EQ(subs.currentText(), U(c.text));
        EXPECT_EQ(SelectedCode(&majors), c.major);
        EXPECT_EQ(SelectedCode(&subs), c.sub);
    }
}

// With nothing selected the refill fails and empties the major box as well, not just the
// subcategories; an empty box then reads as code -1.
TEST(SearchCombos, NoMajorSelectedEmptiesBothLists)
{
    QComboBox majors;
    QComboBox subs;
    FillCategoryBoxes(&majors, &subs);
    majors.setCurrentIndex(-1);
    EXPECT_FALSE(RefillSubcategories(&majors, &subs));
    EXPECT_EQ(majors.count(), 0);
    EXPECT_EQ(subs.count(), 0);
    EXPECT_EQ(SelectedCode(&subs), -1);
}

TEST(SearchCombos, RegionRadiusAndTypeBoxesCarryCodes)
{
    QComboBox regions;
    FillRegionBox(&regions);
    ASSERT_EQ(regions.count(), 32);
    EXPECT_EQ(regions.itemText(31), U("台湾省"));
    // Region codes start at 1, so the last of the 32 rows, row 31, carries code 32.
    EXPECT_EQ(regions.itemData(31).toInt(), 32);
    EXPECT_EQ(regions.findText(U("全国")), -1);

    QComboBox radii;
    FillRadiusBox(&radii);
    ASSERT_EQ(radii.count(), 8);
    EXPECT_EQ(radii.currentText(), U("500米"));
    EXPECT_EQ(radii.itemData(3).toDouble(), 1000.0);

    QComboBox types;
    FillAddressBookTypeBox(&types);
    ASSERT_EQ(types.count(), 16);
    EXPECT_EQ(types.itemText(11), U("加油站"));
    // Types count from 1 as well: row 11 carries type 12.
    EXPECT_EQ(types.itemData(11).toInt(), 12);
    EXPECT_EQ(types.itemData(15).toInt(), 16);
}

TEST(SearchResultFormat, DistanceColumn)
{
    // The unit is chosen before rounding. 999.996 is not above 1000, so it stays in metres
    // although it prints as 1000.00, while 1000.5 becomes 1.0005 km and prints as 1.00.
    const std::pair<double, const char*> cases[] = {
        {999.996, "1000.00m"}, {1500.0, "1.50km"}, {1000.0, "1000.00m"},
        {1000.5, "1.00km"},    {0.0, "0.00m"},     {12.345, "12.35m"},
    };
    for (const auto& [metres, text] : cases)
        EXPECT_EQ(FormatResultDistance(metres), U(text)) << metres;
}

TEST(SearchResultFormat, ProgressScale)
{
    EXPECT_EQ(ResultProgress(1, 3), 333);
    EXPECT_EQ(ResultProgress(2, 3), 666);
    EXPECT_EQ(ResultProgress(3, 3), 1000);
    EXPECT_EQ(ResultProgress(1, 1), 1000);
    // 1000 / 7000 is about 0.14 and truncates to 0, so the first rows of a long list do not move
    // the bar.
    EXPECT_EQ(ResultProgress(1, 7000), 0);
    // A count of 0 must not be divided by.
    EXPECT_EQ(ResultProgress(0, 0), 0);
}

} // namespace
