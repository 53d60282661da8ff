/*
 * Maps between list positions, region numbers, district codes and labels by way of one constant
 * table. Lookups by region number subtract one and reuse the lookups by position, so the range
 * check sits in AtPosition alone. District codes follow no order, so finding a region from one
 * takes a scan of the rows.
 */
#include "interface/RegionTable.h"

namespace RegionTable {
namespace {

struct Region
{
    const char* label;
    int districtCode;
};

// Row i holds region number i + 1.
const Region kRegions[kRegionCount] = {
    {"北京市", 1},         {"上海市", 3243},         {"天津市", 22},   {"重庆市", 2253},
    {"内蒙古自治区", 355}, {"河北省", 40},           {"辽宁省", 469},  {"吉林省", 584},
    {"黑龙江省", 654},     {"江苏省", 818},          {"安徽省", 1040}, {"山东省", 1369},
    {"浙江省", 938},       {"江西省", 1258},         {"福建省", 1163}, {"湖南省", 1821},
    {"湖北省", 1704},      {"河南省", 1527},         {"广东省", 1958}, {"广西壮族自治区", 2101},
    {"贵州省", 2497},      {"四川省", 2294},         {"云南省", 2595}, {"陕西省", 2822},
    {"甘肃省", 2940},      {"宁夏回族自治区", 3093}, {"青海省", 3041}, {"新疆维吾尔自治区", 3120},
    {"西藏自治区", 2741},  {"海南省", 2225},         {"山西省", 224},  {"台湾省", 3235},
};

// Kept out of kRegions so that it gets no position and no region number.
const char* const kNationwideLabel = "全国";

const Region* AtPosition(int position)
{
    return position >= 0 && position < kRegionCount ? &kRegions[position] : nullptr;
}

} // namespace

int RegionCount()
{
    return kRegionCount;
}

QString RegionLabel(int position)
{
    const Region* region = AtPosition(position);
    return region ? QString::fromUtf8(region->label) : QString();
}

int RegionNumber(int position)
{
    return AtPosition(position) ? position + 1 : -1;
}

int DistrictCode(int position)
{
    const Region* region = AtPosition(position);
    return region ? region->districtCode : -1;
}

// Region 20 reads position 19, "广东省"; region 0 becomes position -1 and gives empty text.
QString LabelOfRegion(int regionNumber)
{
    return RegionLabel(regionNumber - 1);
}

int DistrictCodeOfRegion(int regionNumber)
{
    return DistrictCode(regionNumber - 1);
}

// 3243 matches at position 1 and gives region 2.
int RegionOfDistrict(int districtCode)
{
    for (int position = 0; position < kRegionCount; ++position) {
        if (kRegions[position].districtCode == districtCode)
            return position + 1;
    }
    return -1;
}

// The nationwide code has no row, so it is answered first. An unknown code passes through as
// region -1, then position -2, and ends as empty text.
QString DistrictLabel(int districtCode)
{
    if (districtCode == kNationwideDistrictCode)
        return QString::fromUtf8(kNationwideLabel);
    return LabelOfRegion(RegionOfDistrict(districtCode));
}

} // namespace RegionTable
