/*
 * Translates between address-book type codes and list positions and finds the label for a code.
 * Label relies on PositionOf for its range check: 0 or 17 gives -1 there, so kLabels isn't indexed
 * out of bounds.
 */
#include "interface/AddressBookTypeTable.h"

namespace AddressBookTypeTable {
namespace {

// Row i labels code i + 1.
const char* const kLabels[kTypeCount] = {
    "我的最爱", "我家",       "购物",     "餐饮住宿", "企事业单位", "文教科研",
    "政府机关", "标志性建筑", "旅游景点", "休闲娱乐", "汽车服务",   "加油站",
    "飞机场",   "电影院",     "健康医药", "宗教场所",
};

const char* const kUnclassifiedLabel = "未分类";

} // namespace

int Count()
{
    return kTypeCount;
}

QString Label(int code)
{
    const int position = PositionOf(code);
    return QString::fromUtf8(position >= 0 ? kLabels[position] : kUnclassifiedLabel);
}

int CodeAt(int position)
{
    return position >= 0 && position < kTypeCount ? position + 1 : -1;
}

int PositionOf(int code)
{
    return code >= 1 && code <= kTypeCount ? code - 1 : -1;
}

} // namespace AddressBookTypeTable
