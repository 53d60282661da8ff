/*
 * Answers lookups into one constant table of major categories, each row holding its label, its
 * subcategories and its default choice. Every public function that takes a major code turns it
 * into a row through Find, and those that also take a position check it with IsPosition, so bad
 * input ends as empty text, 0 or -1 and never as a read past the table. Nothing here changes after
 * start-up, so calls may come in any order.
 */
#include "interface/PlaceCategoryTree.h"

#include <initializer_list>

namespace PlaceCategoryTree {
namespace {

// One row of kMajors, whose index is the major code the callers pass.
struct MajorCategory
{
    // Held as UTF-8 bytes; the lookups turn it into a QString on each call.
    const char* label;
    // An index into subcategories, so it has to stay below their count: "政府机关" starts at 2,
    // "省政府机关".
    int defaultPosition;
    // Position 0 ("全部") included.
    std::initializer_list<const char*> subcategories;
    // Every entry searches as "全部" (code 0).
    bool allEntriesCodeZero;
};

// Row order is the code, so moving a row or inserting a subcategory in the middle changes the
// codes the callers get.
const MajorCategory kMajors[kMajorCount] = {
    {"政府机关",
     2,
     {"全部", "国家政府机关", "省政府机关", "地市政府机关", "县政府机关", "乡政府机关",
      "村政府机关", "外驻机关", "国家政府部门", "省政府部门", "地市政府部门", "县政府部门",
      "乡政府部门", "村政府部门", "驻地机构"},
     false},
    {"公共服务",
     1,
     {"全部", "科教文", "新闻媒体", "邮电通讯", "营业网点", "垃圾站", "公厕", "书店", "文化广场",
      "公园", "其他服务"},
     false},
    {"休闲娱乐",
     1,
     {"全部", "娱乐场所", "旅游景点", "旅游服务", "度假村", "标志性建筑物", "城门"},
     false},
    {"交通服务",
     1,
     {"全部", "停车场", "加油(气)站", "收费站", "服务区", "汽修厂", "汽车4S店", "汽车服务",
      "汽车专卖店", "汽车站", "火车站", "港口、码头", "飞机场", "高速公路出入口", "地铁站公交总站"},
     false},
    {"工商企业",
     1,
     {"全部", "物流业", "厂矿", "公司", "农林牧渔业", "商厦、写字楼", "专业批发", "专卖",
      "超市、自选商场"},
     false},
    {"餐饮住宿",
     1,
     {"全部", "五星级宾馆", "四星级宾馆", "三星级宾馆", "二星级宾馆", "普通宾馆", "餐饮",
      "旅馆、招待所"},
     false},
    {"科技院校",
     1,
     {"全部", "大学", "中等院校", "中小学校", "托儿所、幼儿园", "特殊教育", "培训中心"},
     false},
    {"金融保险",
     1,
     {"全部", "中国银行", "中国工商银行", "中国建设银行", "中国农业银行", "交通银行", "商业银行",
      "其他银行", "信用社", "广东发展银行", "深圳发展银行", "上海浦发银行", "典当信托等", "保险",
      "证券交易"},
     false},
    {"医疗保健", 1, {"全部", "医院", "门诊部", "疗养院", "医疗器械"}, false},
    {"日常服务", 1, {"全部", "生活小区", "社会服务", "公共福利事业", "固定标志物"}, false},
    {"特殊地物", 0, {"全部", "岛屿", "山脉", "立交桥"}, true},
    {"其他服务", 0, {"全部"}, false},
};

// Null stands for an unknown code, and each caller has to test for it before use.
const MajorCategory* Find(int major)
{
    return major >= 0 && major < kMajorCount ? &kMajors[major] : nullptr;
}

// Accepts Find's null, so callers need no test of their own.
bool IsPosition(const MajorCategory* category, int position)
{
    return category && position >= 0 && position < static_cast<int>(category->subcategories.size());
}

} // namespace

int MajorCount()
{
    return kMajorCount;
}

QString MajorLabel(int major)
{
    const MajorCategory* category = Find(major);
    return category ? QString::fromUtf8(category->label) : QString();
}

int SubcategoryCount(int major)
{
    const MajorCategory* category = Find(major);
    return category ? static_cast<int>(category->subcategories.size()) : 0;
}

QString SubcategoryLabel(int major, int position)
{
    const MajorCategory* category = Find(major);
    if (!IsPosition(category, position))
        return {};
    return QString::fromUtf8(category->subcategories.begin()[position]);
}

// Major 3, position 14 gives 14; major 10, position 2 gives 0; major 3, position 15 lies past its
// 15 entries and gives -1.
int SubcategoryCode(int major, int position)
{
    const MajorCategory* category = Find(major);
    if (!IsPosition(category, position))
        return -1;
    return category->allEntriesCodeZero ? 0 : position;
}

int DefaultSubcategory(int major)
{
    const MajorCategory* category = Find(major);
    return category ? category->defaultPosition : -1;
}

} // namespace PlaceCategoryTree
