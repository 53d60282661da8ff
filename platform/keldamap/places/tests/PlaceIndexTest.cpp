#include "keldamap/places/PlaceIndex.h"

#include "keldamap/core/tests/PlaceFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace places_test;
using kelda::PlaceFilter;
using kelda::PlaceIndex;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PlaceIndexTest : public ::testing::Test
{
protected:
    FixtureMap map;
    std::shared_ptr<const PlaceIndex> index = PlaceIndex::Build(map.data, map.regions);

    static PlaceFilter Health(int sub = 0, std::int32_t city = 0)
    {
        return PlaceFilter{1, city, 8, sub};
    }

    std::vector<QString> names(const std::vector<std::uint32_t>& places) const
    {
        std::vector<QString> out;
        for (std::uint32_t p : places)
            out.push_back(index->name(p));
        return out;
    }
};

} // namespace

TEST_F(PlaceIndexTest, CategoryWithSubcategoryZeroTakesTheWholeMajorInRankOrder)
{
    // Rank first (50, 20, then 10 by initials), one 人民医院 although two sheets carry it, and
    // nothing of region 3 or of another category.
    EXPECT_THAT(
        names(index->byCategory(Health())),
        ElementsAre(Q("东方中医院"), Q("社区诊所"), Q("儿童医院"), Q("人民医院"), Q("中医医院")));
    EXPECT_THAT(names(index->byCategory(Health(2))), ElementsAre(Q("儿童医院")));
    EXPECT_THAT(names(index->byCategory({1, 0, 3, 1})), ElementsAre(Q("停车场")));
    EXPECT_THAT(names(index->byCategory({3, 0, 8, 0})), ElementsAre(Q("人民医院")));
    EXPECT_THAT(index->byCategory({1, 0, 11, 0}), IsEmpty());
}

TEST_F(PlaceIndexTest, DuplicateKeepsTheCopyWithMoreDetail)
{
    const auto found = index->byKeyword(Health(), Q("人民医院"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(index->address(found[0]), Q("东城区健康路1号"));
    EXPECT_EQ(index->phone(found[0]), Q("010-1234567"));
}

TEST_F(PlaceIndexTest, CityHoldsItsOwnPlacesAndThoseInsideItsDistrict)
{
    EXPECT_THAT(names(index->byCategory(Health(0, 110102))), ElementsAre(Q("儿童医院")));
    EXPECT_EQ(index->byCategory(Health(0, 110101)).size(), 4u);
    // 北京 files no place itself, but its district area covers all of them.
    EXPECT_EQ(index->byCategory(Health(0, 119001)).size(), 5u);
}

TEST_F(PlaceIndexTest, InitialsMatchPrefixFirstThenInfixWithoutCase)
{
    // 东方中医院 ranks higher but holds "ZY" only further in.
    EXPECT_THAT(names(index->byInitials(Health(), Q("zy"))),
                ElementsAre(Q("中医医院"), Q("东方中医院")));
    EXPECT_THAT(names(index->byInitials(Health(), Q(" R m "))), ElementsAre(Q("人民医院")));
    EXPECT_THAT(names(index->byInitials(Health(), Q("yy"))),
                ElementsAre(Q("东方中医院"), Q("儿童医院"), Q("人民医院"), Q("中医医院")));
    EXPECT_THAT(index->byInitials(Health(), Q("")), IsEmpty());
    EXPECT_THAT(index->byInitials(Health(), Q("QQQ")), IsEmpty());
}

TEST_F(PlaceIndexTest, KeywordMatchesNamesBeforeAddresses)
{
    // 社区诊所 ranks higher but has 人民 only in its address.
    EXPECT_THAT(names(index->byKeyword(Health(), Q("人民"))),
                ElementsAre(Q("人民医院"), Q("社区诊所")));
    EXPECT_THAT(names(index->byKeyword({1, 0, 3, 0}, Q("人民"))), ElementsAre(Q("中石化加油站")));
    // Every word must be found, in the name or the address.
    EXPECT_THAT(names(index->byKeyword(Health(), Q("医院 健康"))), ElementsAre(Q("人民医院")));
    EXPECT_THAT(index->byKeyword(Health(), Q("  ")), IsEmpty());
}

TEST_F(PlaceIndexTest, NearbyIsNearestFirstWithDistances)
{
    const auto hits = index->nearby(Health(), 116.10, 39.70, 1000);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(index->name(hits[0].place), Q("人民医院"));
    EXPECT_NEAR(hits[0].metres, 0, 0.5);
    EXPECT_EQ(index->name(hits[1].place), Q("中医医院"));
    EXPECT_NEAR(hits[1].metres, 856, 5); // 0.01 degree of longitude at 39.7 N

    const auto parking = index->nearby({1, 0, 3, 0}, 116.10, 39.70, 500);
    ASSERT_EQ(parking.size(), 1u);
    EXPECT_NEAR(parking[0].metres, 140, 3);

    EXPECT_EQ(index->nearby(Health(), 116.10, 39.70, 855).size(), 1u);
    // A radius wider than the grid is answered by a scan with the same result.
    EXPECT_EQ(index->nearby(Health(), 116.10, 39.70, 5e6).size(), 5u);
    EXPECT_THAT(index->nearby(Health(), std::nan(""), 39.7, 100), IsEmpty());
    EXPECT_THAT(index->nearby(Health(), 116.1, 39.7, -1), IsEmpty());
}
