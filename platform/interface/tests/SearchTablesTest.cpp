/*
 * Checks the lookup tables behind the search pages against values written out by hand: list sizes,
 * labels, codes, defaults and the answers for input out of range. The tables are constant, so the
 * tests share no changing state and can run in any order. Loops name the current case with
 * SCOPED_TRACE, so a failure tells which row it came from.
 */
#include "interface/AddressBookTypeTable.h"
#include "interface/PlaceCategoryTree.h"
#include "interface/RegionTable.h"
#include "interface/SearchRadiusTable.h"

#include <gtest/gtest.h>

namespace {

// Builds expected texts the same way the tables build theirs, from UTF-8 bytes.
QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Pins the length of each subcategory list, because a dropped or added entry would shift the codes
// of those after it.
TEST(PlaceCategoryTree, ListSizesAndLabels)
{
    const int sizes[PlaceCategoryTree::kMajorCount] = {15, 11, 7, 15, 9, 8, 7, 15, 5, 5, 4, 1};
    // An ASSERT stops the test here if the count is wrong, before the loop relies on it.
    ASSERT_EQ(PlaceCategoryTree::MajorCount(), 12);
    for (int major = 0; major < PlaceCategoryTree::kMajorCount; ++major) {
        SCOPED_TRACE(major);
        EXPECT_EQ(PlaceCategoryTree::SubcategoryCount(major), sizes[major]);
        EXPECT_EQ(PlaceCategoryTree::SubcategoryLabel(major, 0), U("全部"));
        EXPECT_EQ(PlaceCategoryTree::SubcategoryCode(major, 0), 0);
        EXPECT_NE(PlaceCategoryTree::MajorLabel(major), U("全部"));
    }
    EXPECT_EQ(PlaceCategoryTree::MajorLabel(0), U("政府机关"));
    EXPECT_EQ(PlaceCategoryTree::MajorLabel(11), U("其他服务"));
    EXPECT_EQ(PlaceCategoryTree::SubcategoryLabel(1, 10), U("其他服务"));
}

// Label and code are checked together at the same position, which would reveal an entry that has
// moved within its list.
TEST(PlaceCategoryTree, CodesAndDefaults)
{
    struct Case
    {
        int major;
        int position;
        const char* label;
        int code;
    };
    const Case cases[] = {
        {3, 14, "地铁站公交总站", 14}, // last entry of "交通服务"
        {3, 2, "加油(气)站", 2},
        {0, 2, "省政府机关", 2},
        {7, 14, "证券交易", 14},
        {10, 2, "山脉", 0}, // every entry of "特殊地物" searches as "全部"
        {10, 1, "岛屿", 0},
        {10, 3, "立交桥", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PlaceCategoryTree::SubcategoryLabel(c.major, c.position), U(c.label));
        EXPECT_EQ(PlaceCategoryTree::SubcategoryCode(c.major, c.position), c.code);
    }
    // Major 0 is the one that starts at 2; the last two majors start at 0, the whole category.
    EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(0), 2);
    EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(1), 1);
    EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(9), 1);
    EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(10), 0);
    EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(11), 0);
}

// Covers both kinds of bad input: an unknown major, just outside the range on either side and far
// beyond it, and a bad position under a valid major.
TEST(PlaceCategoryTree, OutOfRangeLookupsAreEmpty)
{
    for (int major : {-1, 12, 1000}) {
        EXPECT_TRUE(PlaceCategoryTree::MajorLabel(major).isEmpty());
        EXPECT_EQ(PlaceCategoryTree::SubcategoryCount(major), 0);
        EXPECT_EQ(PlaceCategoryTree::SubcategoryCode(major, 0), -1);
        EXPECT_EQ(PlaceCategoryTree::DefaultSubcategory(major), -1);
    }
    // Major 11 has a single entry, so position 1 is already outside.
    EXPECT_TRUE(PlaceCategoryTree::SubcategoryLabel(11, 1).isEmpty());
    EXPECT_EQ(PlaceCategoryTree::SubcategoryCode(3, 15), -1);
    // Major 10 gives code 0 for its entries, yet a bad position there must still give -1.
    EXPECT_EQ(PlaceCategoryTree::SubcategoryCode(10, -1), -1);
}

// Keeps positions (from 0) and region numbers (from 1) apart: position 31 is region 32, and region
// 19 is position 18.
TEST(RegionTable, SearchRowsAndNumbers)
{
    ASSERT_EQ(RegionTable::RegionCount(), 32);
    EXPECT_EQ(RegionTable::RegionLabel(0), U("北京市"));
    EXPECT_EQ(RegionTable::RegionNumber(0), 1);
    EXPECT_EQ(RegionTable::RegionLabel(31), U("台湾省"));
    EXPECT_EQ(RegionTable::RegionNumber(31), 32);
    EXPECT_EQ(RegionTable::LabelOfRegion(19), U("广东省"));
    EXPECT_EQ(RegionTable::DistrictCodeOfRegion(19), 1958);
    for (int position = 0; position < RegionTable::kRegionCount; ++position)
        EXPECT_NE(RegionTable::RegionLabel(position), U("全国"));
    EXPECT_TRUE(RegionTable::RegionLabel(32).isEmpty());
    EXPECT_EQ(RegionTable::RegionNumber(32), -1);
    EXPECT_EQ(RegionTable::DistrictCode(-1), -1);
    // Region 0 would be position -1, the edge where the two ways of counting are easily mixed up.
    EXPECT_TRUE(RegionTable::LabelOfRegion(0).isEmpty());
}

// Runs each code both to its label and to its region number. 3241 must have a label but no region,
// while 2, 0 and -5 must have neither.
TEST(RegionTable, DistrictCodes)
{
    struct Case
    {
        int districtCode;
        const char* label;
        int region;
    };
    const Case cases[] = {
        {3243, "上海市", 2}, {1, "北京市", 1}, {224, "山西省", 31}, {3235, "台湾省", 32},
        {3241, "全国", -1},  {2, "", -1},      {0, "", -1},         {-5, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.districtCode);
        // A null QString equals an empty one, so the rows with "" match the empty text of an
        // unknown code.
        EXPECT_EQ(RegionTable::DistrictLabel(c.districtCode), U(c.label));
        EXPECT_EQ(RegionTable::RegionOfDistrict(c.districtCode), c.region);
    }
}

// Comparing doubles exactly works here because the table returns its whole-number literals
// unchanged.
TEST(SearchRadiusTable, RadiiAndDefault)
{
    ASSERT_EQ(SearchRadiusTable::Count(), 8);
    EXPECT_EQ(SearchRadiusTable::Label(3), U("1公里"));
    EXPECT_EQ(SearchRadiusTable::Metres(3), 1000.0);
    EXPECT_EQ(SearchRadiusTable::DefaultPosition(), 2);
    EXPECT_EQ(SearchRadiusTable::Label(2), U("500米"));
    EXPECT_EQ(SearchRadiusTable::Metres(2), 500.0);
    EXPECT_EQ(SearchRadiusTable::Metres(7), 5000.0);
    EXPECT_TRUE(SearchRadiusTable::Label(8).isEmpty());
    EXPECT_LT(SearchRadiusTable::Metres(-1), 0.0);
}

// Codes run from 1 to 16 and positions from 0 to 15, so code 14 sits at position 13. Unlike the
// other tables, an unknown code gives a label, "未分类", and not empty text.
TEST(AddressBookTypeTable, LabelsAndCodes)
{
    ASSERT_EQ(AddressBookTypeTable::Count(), 16);
    EXPECT_EQ(AddressBookTypeTable::Label(1), U("我的最爱"));
    EXPECT_EQ(AddressBookTypeTable::Label(12), U("加油站"));
    EXPECT_EQ(AddressBookTypeTable::Label(13), U("飞机场"));
    EXPECT_EQ(AddressBookTypeTable::Label(14), U("电影院"));
    EXPECT_EQ(AddressBookTypeTable::Label(16), U("宗教场所"));
    for (int code : {0, -1, 17, 255})
        EXPECT_EQ(AddressBookTypeTable::Label(code), U("未分类")) << code;
    EXPECT_EQ(AddressBookTypeTable::CodeAt(0), 1);
    EXPECT_EQ(AddressBookTypeTable::CodeAt(15), 16);
    EXPECT_EQ(AddressBookTypeTable::CodeAt(16), -1);
    EXPECT_EQ(AddressBookTypeTable::PositionOf(14), 13);
    EXPECT_EQ(AddressBookTypeTable::PositionOf(0), -1);
}

} // namespace
