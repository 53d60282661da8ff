#include "Places.h"

#include "StreetNames.h"
#include "keldamap/sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace samplemap {
namespace {

using kelda::FeatureClass;

// Scales every category's density per kilometre of street.
constexpr double kDensity = 1.5;

// Where a category's places go.
enum class Where
{
    Street,   // along any street of the city
    Arterial, // along arterials
    Centre,   // along streets within 4 km of the centre
    Seat,     // beside district seats
    Township, // beside township seats outside the city
    Interchange,
    ExpresswayExit,
    Expressway, // along expressways outside the city
    Park,
};

// Tokens: {c} city (北京), {D} district (朝阳区), {d} district without 区, {r} street, {s} stem
// of the street's name, {b} brand, {n} a Chinese ordinal, {t} township, {p} another region,
// {e} expressway, {x} a word from the rule's word list.
struct Rule
{
    std::uint8_t major, sub;
    Where where;
    double perKm;   // places per kilometre of city street
    double perTown; // places per township seat
    int minimum;
    std::uint16_t rank;
    std::vector<const char*> templates;
    std::vector<const char*> brandCategories = {};
    std::vector<const char*> words = {};
    bool capitalOnly = false;
};

const std::vector<Rule>& Rules()
{
    static const std::vector<Rule> rules = {
        // 0 政府机关
        {0,
         1,
         Where::Centre,
         0,
         0,
         8,
         60,
         {"{x}"},
         {},
         {"国务院办公厅", "外交部", "国家发展和改革委员会", "教育部", "科学技术部", "公安部",
          "民政部", "财政部", "交通运输部", "商务部", "文化和旅游部", "国家卫生健康委员会"},
         true},
        {0, 2, Where::Centre, 0, 0, 3, 55, {"{c}市人民政府", "{c}市人大常委会", "{c}市政协"}},
        {0, 3, Where::Seat, 0, 0, 0, 50, {"{D}人民政府"}},
        {0, 4, Where::Seat, 0, 0, 0, 45, {"{D}人大常委会", "{D}政协"}},
        {0, 5, Where::Street, 0.006, 0.8, 0, 30, {"{s}街道办事处", "{t}人民政府"}},
        {0, 6, Where::Street, 0.02, 0.6, 0, 20, {"{s}社区居委会", "{t}村民委员会"}},
        {0, 7, Where::Centre, 0, 0, 8, 30, {"{p}人民政府驻{c}办事处"}},
        {0,
         8,
         Where::Centre,
         0,
         0,
         6,
         40,
         {"{x}"},
         {},
         {"国家税务总局", "国家市场监督管理总局", "国家统计局", "国家知识产权局",
          "国家林业和草原局", "国家信访局", "国家烟草专卖局", "国家能源局"},
         true},
        {0,
         9,
         Where::Centre,
         0,
         0,
         10,
         35,
         {"{c}市{x}"},
         {},
         {"公安局", "教育委员会", "财政局", "民政局", "交通委员会", "卫生健康委员会", "生态环境局",
          "商务局", "文化和旅游局", "市场监督管理局", "规划和自然资源委员会", "司法局"}},
        {0,
         10,
         Where::Seat,
         0,
         0,
         0,
         30,
         {"{D}{x}"},
         {},
         {"公安分局", "教育委员会", "财政局", "民政局", "卫生健康委员会"}},
        {0,
         11,
         Where::Seat,
         0,
         0,
         0,
         25,
         {"{D}{x}"},
         {},
         {"人力资源和社会保障局", "住房和城乡建设委员会", "园林绿化局", "水务局", "统计局",
          "审计局"}},
        {0,
         12,
         Where::Street,
         0.004,
         0.3,
         0,
         20,
         {"{s}派出所", "{s}街道社区服务中心", "{t}派出所"}},
        {0, 13, Where::Street, 0.006, 0.3, 0, 15, {"{s}社区警务室", "{t}村卫生室"}},
        {0,
         14,
         Where::Centre,
         0,
         0,
         4,
         25,
         {"{c}海关", "{c}海事局", "中国人民银行{c}分行", "{c}出入境管理局"}},
        // 1 公共服务
        {1,
         1,
         Where::Street,
         0.012,
         0,
         3,
         30,
         {"{s}图书馆", "{D}文化馆", "{s}博物馆", "{D}少年宫"}},
        {1,
         2,
         Where::Centre,
         0,
         0,
         4,
         30,
         {"{c}日报社", "{c}电视台", "{c}人民广播电台", "{c}晚报社"}},
        {1,
         3,
         Where::Street,
         0.02,
         0.1,
         0,
         20,
         {"{b}{s}营业部", "中国移动{s}营业厅", "中国联通{s}营业厅"},
         {"amenity/post_office"}},
        {1,
         4,
         Where::Street,
         0.01,
         0,
         2,
         20,
         {"中国电信{s}营业厅", "国家电网{s}供电营业厅", "{c}燃气{s}营业厅"}},
        {1, 5, Where::Street, 0.008, 0, 2, 5, {"{s}垃圾转运站", "{r}垃圾楼"}},
        {1, 6, Where::Street, 0.03, 0, 2, 5, {"{r}公共厕所"}},
        {1, 7, Where::Street, 0.01, 0, 2, 20, {"{b}({s}店)"}, {"shop/books"}},
        {1, 8, Where::Arterial, 0.004, 0, 2, 25, {"{s}文化广场", "{s}广场"}},
        {1, 9, Where::Park, 0, 0, 0, 35, {}},
        {1,
         10,
         Where::Street,
         0.015,
         0,
         2,
         10,
         {"{s}便民服务中心", "{s}洗衣店", "{s}照相馆", "{s}开锁服务部"}},
        // 2 休闲娱乐
        {2,
         1,
         Where::Street,
         0.02,
         0,
         2,
         20,
         {"{b}({s}店)", "{s}KTV", "{s}台球厅", "{s}健身中心", "{s}游泳馆"},
         {"amenity/cinema"}},
        {2, 2, Where::Street, 0, 0.05, 0, 60, {"{t}风景区"}},
        {2,
         3,
         Where::Street,
         0.006,
         0,
         2,
         15,
         {"{c}{s}旅行社", "中国国际旅行社{s}营业部", "{s}旅游咨询服务中心"}},
        {2, 4, Where::Township, 0, 0.08, 2, 25, {"{t}度假村", "{t}温泉度假村"}},
        {2, 5, Where::Arterial, 0.002, 0, 2, 40, {"{s}纪念碑", "{s}钟楼", "{s}塔"}},
        {2, 6, Where::Centre, 0, 0, 0, 45, {}},
        // 3 交通服务
        {3, 1, Where::Street, 0.08, 0.1, 0, 20, {"{r}停车场", "{s}地下停车场", "{s}公共停车场"}},
        {3,
         2,
         Where::Arterial,
         0.02,
         0.25,
         4,
         30,
         {"{x}{s}加油站", "{x}{t}加油站"},
         {},
         {"中国石化", "中国石油", "中国海油", "中油碧辟"}},
        {3, 3, Where::Expressway, 0, 0, 3, 30, {"{t}收费站"}},
        {3, 4, Where::Expressway, 0, 0, 2, 35, {"{t}服务区"}},
        {3, 5, Where::Street, 0.01, 0.1, 0, 15, {"{s}汽车修理厂", "{s}汽修中心"}},
        {3, 6, Where::Arterial, 0.004, 0, 4, 25, {"{b}{s}4S店"}, {"shop/car"}},
        {3, 7, Where::Street, 0.01, 0, 2, 15, {"{s}洗车场", "{s}汽车美容", "{s}汽车租赁"}},
        {3,
         8,
         Where::Arterial,
         0.004,
         0,
         2,
         20,
         {"{b}({s}展厅)", "{s}汽车用品专卖店"},
         {"shop/car"}},
        {3, 9, Where::Arterial, 0.002, 0.05, 2, 35, {"{s}长途汽车站", "{s}公交场站", "{t}汽车站"}},
        {3, 10, Where::Centre, 0, 0, 0, 55, {}},
        {3, 11, Where::Park, 0, 0, 1, 20, {"{s}游船码头"}},
        {3, 12, Where::Centre, 0, 0, 0, 60, {}},
        {3, 13, Where::ExpresswayExit, 0, 0, 0, 40, {}},
        {3, 14, Where::Arterial, 0.02, 0, 4, 35, {"{s}地铁站", "{s}公交总站"}},
        // 4 工商企业
        {4,
         1,
         Where::Street,
         0.012,
         0.05,
         0,
         15,
         {"{b}{s}营业部", "{s}物流园"},
         {"amenity/post_office"}},
        {4,
         2,
         Where::Street,
         0.006,
         0.15,
         0,
         15,
         {"{c}{s}机械厂", "{s}食品厂", "{s}印刷厂", "{t}砖厂"}},
        {4,
         3,
         Where::Street,
         0.10,
         0.2,
         0,
         10,
         {"{c}{s}{x}有限公司"},
         {},
         {"科技", "贸易", "信息技术", "建筑工程", "文化传媒", "咨询", "电子", "实业"}},
        {4,
         4,
         Where::Township,
         0,
         0.3,
         3,
         10,
         {"{t}{x}"},
         {},
         {"果园", "养殖场", "农业合作社", "苗圃", "蔬菜基地"}},
        {4,
         5,
         Where::Arterial,
         0.04,
         0,
         2,
         30,
         {"{s}大厦", "{s}国际中心", "{s}商务中心", "{s}购物中心"}},
        {4,
         6,
         Where::Street,
         0.006,
         0,
         2,
         25,
         {"{s}{x}批发市场"},
         {},
         {"服装", "小商品", "建材", "农产品", "水产", "花卉"}},
        {4,
         7,
         Where::Street,
         0.03,
         0,
         2,
         15,
         {"{b}({s}店)"},
         {"shop/clothes", "shop/electronics", "shop/mobile_phone", "shop/jewelry", "shop/shoes",
          "shop/sports"}},
        {4,
         8,
         Where::Street,
         0.08,
         0.4,
         4,
         25,
         {"{b}({s}店)"},
         {"shop/supermarket", "shop/convenience"}},
        // 5 餐饮住宿
        {5,
         1,
         Where::Arterial,
         0.002,
         0,
         3,
         45,
         {"{c}{s}国际大酒店", "{x}{c}{s}酒店"},
         {},
         {"喜来登", "万豪", "希尔顿"}},
        {5, 2, Where::Arterial, 0.004, 0, 2, 40, {"{s}大酒店", "{c}{s}饭店"}},
        {5, 3, Where::Street, 0.006, 0, 2, 30, {"{s}宾馆", "{s}酒店"}},
        {5, 4, Where::Street, 0.006, 0, 2, 25, {"{s}商务酒店", "{s}快捷宾馆"}},
        {5, 5, Where::Street, 0.03, 0.05, 0, 20, {"{b}({s}店)"}, {"tourism/hotel"}},
        {5,
         6,
         Where::Street,
         0.22,
         0.3,
         0,
         15,
         {"{b}({s}店)", "{s}饺子馆", "{s}烤鸭店", "{s}家常菜", "{s}面馆", "{s}火锅", "{s}川菜馆",
          "{t}农家院"},
         {"amenity/restaurant", "amenity/fast_food", "amenity/cafe"}},
        {5, 7, Where::Street, 0.015, 0.1, 0, 10, {"{s}旅馆", "{s}招待所", "{t}旅馆"}},
        // 6 科技院校
        {6,
         1,
         Where::Street,
         0.002,
         0,
         3,
         50,
         {"{c}{x}学院"},
         {},
         {"工业", "商业", "财经", "艺术", "医学", "信息", "建筑", "农业"}},
        {6,
         2,
         Where::Street,
         0.004,
         0,
         2,
         30,
         {"{c}市{s}职业学校", "{c}市{x}中等专业学校"},
         {},
         {"商业", "交通", "旅游", "电子"}},
        {6,
         3,
         Where::Street,
         0.03,
         0.5,
         0,
         30,
         {"{c}市{s}中学", "{D}{s}小学", "{c}市第{n}中学", "{t}中心小学"}},
        {6,
         4,
         Where::Street,
         0.025,
         0.2,
         0,
         20,
         {"{s}幼儿园", "{b}({s}园)", "{t}幼儿园"},
         {"amenity/kindergarten"}},
        {6, 5, Where::Seat, 0, 0, 2, 25, {"{D}特殊教育学校"}},
        {6,
         6,
         Where::Street,
         0.01,
         0,
         2,
         15,
         {"{s}培训中心", "{b}({s}中心)", "{s}驾校"},
         {"amenity/language_school"}},
        // 7 金融保险
        {7, 1, Where::Street, 0.012, 0, 2, 30, {"中国银行{c}{s}支行"}},
        {7, 2, Where::Street, 0.015, 0.05, 2, 30, {"中国工商银行{c}{s}支行"}},
        {7, 3, Where::Street, 0.015, 0.05, 2, 30, {"中国建设银行{c}{s}支行"}},
        {7, 4, Where::Street, 0.012, 0.15, 2, 30, {"中国农业银行{c}{s}支行"}},
        {7, 5, Where::Street, 0.006, 0, 2, 30, {"交通银行{c}{s}支行"}},
        {7,
         6,
         Where::Street,
         0.018,
         0,
         2,
         25,
         {"{x}{c}{s}支行"},
         {},
         {"招商银行", "中信银行", "中国民生银行", "中国光大银行", "华夏银行", "兴业银行"}},
        {7,
         7,
         Where::Street,
         0.006,
         0.1,
         2,
         20,
         {"{x}{c}{s}支行"},
         {},
         {"中国邮政储蓄银行", "汇丰银行", "东亚银行", "渣打银行"}},
        {7, 8, Where::Street, 0.002, 0.3, 2, 20, {"{c}农村信用合作社{s}分社", "{t}信用社"}},
        {7, 9, Where::Street, 0.003, 0, 2, 25, {"广东发展银行{c}{s}支行"}},
        {7, 10, Where::Street, 0.003, 0, 2, 25, {"深圳发展银行{c}{s}支行"}},
        {7, 11, Where::Street, 0.003, 0, 2, 25, {"上海浦东发展银行{c}{s}支行"}},
        {7, 12, Where::Street, 0.003, 0, 2, 15, {"{s}典当行", "{c}{s}信托投资公司"}},
        {7, 13, Where::Street, 0.01, 0, 2, 20, {"{b}{c}{s}营业部"}, {"office/insurance"}},
        {7,
         14,
         Where::Arterial,
         0.006,
         0,
         2,
         20,
         {"{x}{c}{s}证券营业部"},
         {},
         {"中信证券", "国泰君安", "华泰证券", "海通证券", "招商证券", "银河证券"}},
        // 8 医疗保健
        {8,
         1,
         Where::Street,
         0.02,
         0.15,
         6,
         45,
         {"{c}{s}医院", "{D}中医医院", "{D}妇幼保健院", "{c}市第{n}医院", "{s}医院", "{t}卫生院"}},
        {8,
         2,
         Where::Street,
         0.025,
         0.1,
         2,
         25,
         {"{s}社区卫生服务中心", "{s}门诊部", "{s}口腔诊所"}},
        {8, 3, Where::Township, 0, 0.04, 2, 25, {"{t}疗养院"}},
        {8, 4, Where::Street, 0.015, 0, 2, 15, {"{s}医疗器械", "{b}({s}店)"}, {"amenity/pharmacy"}},
        // 9 日常服务
        {9,
         1,
         Where::Street,
         0.12,
         0.2,
         0,
         20,
         {"{s}小区", "{s}家园", "{s}花园", "{s}新村", "{s}公寓", "{s}嘉园", "{t}新村"}},
        {9, 2, Where::Street, 0.008, 0, 2, 20, {"{s}消防站", "{D}婚姻登记处", "{s}司法所"}},
        {9,
         3,
         Where::Street,
         0.006,
         0.1,
         2,
         20,
         {"{s}敬老院", "{D}社会福利院", "{s}养老院", "{t}敬老院"}},
        {9, 4, Where::Arterial, 0.006, 0, 2, 15, {"{r}人行天桥", "{s}路口"}},
        // 10 特殊地物: islands, mountains and interchanges all carry subcategory 0
        {10, 0, Where::Interchange, 0, 0, 0, 40, {}},
        // 11 其他服务
        {11,
         0,
         Where::Street,
         0.01,
         0,
         2,
         10,
         {"{s}{x}"},
         {},
         {"彩票站", "报刊亭", "便民店", "快递驿站"}},
    };
    return rules;
}

struct Site
{
    Vec2 point;
    std::string road;
    int number = 0;
};

std::string Replace(std::string text, const std::string& token, const std::string& value)
{
    for (std::size_t pos = text.find(token); pos != std::string::npos;
         pos = text.find(token, pos + value.size()))
        text.replace(pos, token.size(), value);
    return text;
}

std::string ShortDistrict(const std::string& name)
{
    for (const char* suffix : {"新区", "区", "县"})
        if (EndsWith(name, suffix) && CodePoints(name).size() > 2)
            return WithoutSuffix(name, suffix);
    return name;
}

std::string ShortTownship(const std::string& name)
{
    for (const char* suffix : {"街道", "地区", "镇", "乡"})
        if (EndsWith(name, suffix) && CodePoints(name).size() > 2)
            return WithoutSuffix(name, suffix);
    return name;
}

} // namespace

bool LoadLandmarks(const std::filesystem::path& file, std::vector<Landmark>& out,
                   std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream f(line);
        Landmark m;
        std::string major, sub, lon, lat;
        std::getline(f, m.sheet, '\t');
        std::getline(f, major, '\t');
        std::getline(f, sub, '\t');
        std::getline(f, m.name, '\t');
        std::getline(f, lon, '\t');
        std::getline(f, lat, '\t');
        m.major = std::uint8_t(std::stoi(major));
        m.sub = std::uint8_t(std::stoi(sub));
        m.point = {std::stod(lon), std::stod(lat)};
        out.push_back(std::move(m));
    }
    return true;
}

PlaceGenerator::PlaceGenerator(const SourceData& data, const PinyinInitials& pinyin)
    : data_(data), pinyin_(pinyin)
{
}

std::string PlaceGenerator::PhoneNumber(const std::string& areaCode, Random& rng)
{
    std::string local = std::to_string(rng.range(5, 8));
    const int digits = areaCode.size() <= 3 ? 8 : 7;
    while (int(local.size()) < digits)
        local += char('0' + rng.below(10));
    return areaCode + "-" + local;
}

std::vector<GeneratedPlace> PlaceGenerator::cityPlaces(const CityPlaceContext& ctx,
                                                       const std::string& seed, int extra) const
{
    Random rng(seed);
    const LocalMetric metric(ctx.centre.y);
    std::vector<GeneratedPlace> out;
    std::set<std::string> usedNames;

    // Sites along the streets of the lattice, both sides, every 40 m.
    std::vector<Site> street, arterial, centre;
    double streetKm = 0;
    std::vector<std::pair<Vec2, std::string>> exits, interchanges, expressway;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> roadsAt;
    auto key = [](kelda::GeoPoint p) {
        return (std::uint64_t(std::uint32_t(p.lon)) << 32) | std::uint32_t(p.lat);
    };
    const auto& roads = *ctx.roads;
    for (std::size_t r = 0; r < roads.size(); ++r)
        for (kelda::GeoPoint p : roads[r].points)
            roadsAt[key(p)].push_back(r);
    auto deg = [](kelda::GeoPoint p) {
        return Vec2{kelda::UnitsToDegrees(p.lon), kelda::UnitsToDegrees(p.lat)};
    };
    std::set<std::uint64_t> seenJunction;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const Road& road = roads[r];
        const bool lattice = road.grade <= kArterial && road.cls != FeatureClass::Service;
        int number = 1;
        double carry = 0;
        for (std::size_t i = 0; i + 1 < road.points.size(); ++i) {
            const Vec2 a = deg(road.points[i]), b = deg(road.points[i + 1]);
            const double len = metric.distance(a, b);
            if (lattice && !road.name.empty() && Contains(ctx.zone, Lerp(a, b, 0.5))) {
                streetKm += len / 1000;
                const Vec2 dir{(b.x - a.x) * metric.metresPerDegreeX / len,
                               (b.y - a.y) * metric.metresPerDegreeY / len};
                for (double d = 40 - carry; d < len; d += 40) {
                    for (int side = 0; side < 2; ++side) {
                        const double off = side ? -22 : 22;
                        const Vec2 p =
                            metric.offset(Lerp(a, b, d / len), -dir.y * off, dir.x * off);
                        Site s{p, road.name, number + side};
                        street.push_back(s);
                        if (road.grade == kArterial)
                            arterial.push_back(s);
                        if (metric.distance(p, ctx.centre) < 4000)
                            centre.push_back(s);
                    }
                    number += 2;
                    carry = len - d;
                }
            }
            if (road.cls == FeatureClass::Motorway && !Contains(ctx.zone, a) && i % 4 == 0)
                expressway.emplace_back(a, road.name);
        }
        for (kelda::GeoPoint p : road.points) {
            const auto& at = roadsAt[key(p)];
            if (at.size() < 2 || !seenJunction.insert(key(p)).second)
                continue;
            bool motorway = false, other = false, limited = false, arterialRoad = false;
            std::string motorwayName, otherName;
            for (std::size_t q : at) {
                if (roads[q].cls == FeatureClass::Motorway) {
                    motorway = true;
                    motorwayName = roads[q].name;
                } else {
                    other = true;
                    if (otherName.empty() || roads[q].grade == kArterial)
                        otherName = roads[q].name;
                }
                limited = limited || roads[q].grade >= kLimitedAccess;
                arterialRoad = arterialRoad || roads[q].grade == kArterial;
            }
            if (motorway && other) {
                std::string exitName = motorwayName;
                exitName.append("|").append(otherName);
                exits.emplace_back(deg(p), std::move(exitName));
            }
            if (limited && arterialRoad)
                interchanges.emplace_back(deg(p), otherName);
        }
    }

    auto districtOf = [&](Vec2 p) {
        int best = 0;
        double bestD = 1e300;
        for (std::size_t i = 0; i < ctx.districtSeats.size(); ++i) {
            const double d = metric.distance(p, ctx.districtSeats[i]);
            if (d < bestD) {
                bestD = d;
                best = int(i);
            }
        }
        return best;
    };
    auto add = [&](GeneratedPlace p, const std::string& streetAddress) {
        if (p.name.empty() || !pinyin_.isCommonText(p.name) || !usedNames.insert(p.name).second)
            return false;
        std::string initials;
        if (!pinyin_.initialsOf(p.name, initials))
            return false;
        if (p.district < 0)
            p.district = districtOf(p.point);
        const std::string& district = ctx.districtNames[std::size_t(p.district)];
        if (p.address.empty())
            p.address = ctx.cityFull + district + streetAddress;
        if (p.phone.empty())
            p.phone = PhoneNumber(ctx.areaCode, rng);
        out.push_back(std::move(p));
        return true;
    };
    auto brandOf = [&](const Rule& rule) -> std::string {
        std::vector<const std::string*> names;
        for (const char* cat : rule.brandCategories)
            if (auto it = data_.brands.find(cat); it != data_.brands.end())
                for (const std::string& b : it->second)
                    if (pinyin_.isCommonText(b))
                        names.push_back(&b);
        return names.empty() ? std::string() : *names[rng.below(std::uint32_t(names.size()))];
    };
    auto fill = [&](const Rule& rule, const std::string& tmpl, const std::string& road,
                    const std::string& township, int district) {
        std::string name = tmpl;
        const std::string& dname = ctx.districtNames[std::size_t(district)];
        if (name.find("{b}") != std::string::npos) {
            const std::string brand = brandOf(rule);
            if (brand.empty())
                return std::string();
            name = Replace(name, "{b}", brand);
        }
        if (name.find("{x}") != std::string::npos) {
            if (rule.words.empty())
                return std::string();
            name = Replace(name, "{x}", rule.words[rng.below(std::uint32_t(rule.words.size()))]);
        }
        if (name.find("{p}") != std::string::npos)
            name = Replace(name, "{p}",
                           ctx.otherRegions[rng.below(std::uint32_t(ctx.otherRegions.size()))]);
        if ((name.find("{t}") != std::string::npos) == township.empty())
            return std::string(); // a town template for a city site or the other way round
        if ((name.find("{r}") != std::string::npos || name.find("{s}") != std::string::npos) &&
            road.empty())
            return std::string();
        name = Replace(name, "{t}", ShortTownship(township));
        name = Replace(name, "{r}", road);
        name = Replace(name, "{s}", StreetNames::Stem(road));
        name = Replace(name, "{D}", dname);
        name = Replace(name, "{d}", ShortDistrict(dname));
        name = Replace(name, "{c}", ctx.cityShort);
        name = Replace(name, "{n}", ChineseNumber(rng.range(1, 9)));
        return name;
    };

    for (const Rule& rule : Rules()) {
        if (rule.capitalOnly && !ctx.nationalCapital)
            continue;
        GeneratedPlace base;
        base.major = rule.major;
        base.sub = rule.sub;
        base.rank = rule.rank;

        // Fixed places: landmarks of the city, parks, interchanges, exits.
        for (const Landmark& m : *ctx.landmarks)
            if (m.sheet == ctx.cityShort && m.major == rule.major && m.sub == rule.sub) {
                GeneratedPlace p = base;
                p.point = m.point;
                p.name = m.name;
                p.rank = std::uint16_t(rule.rank + 20);
                add(p, "");
            }
        if (rule.where == Where::Park && rule.templates.empty())
            for (std::size_t i = 0; i < ctx.parks.size(); ++i) {
                GeneratedPlace p = base;
                p.point = ctx.parks[i];
                p.name = ctx.parkNames[i];
                add(p, "");
            }
        if (rule.where == Where::Interchange)
            for (const auto& [point, road] : interchanges) {
                GeneratedPlace p = base;
                p.point = point;
                p.name = StreetNames::Stem(road) + "桥";
                add(p, road);
            }
        if (rule.where == Where::ExpresswayExit)
            for (const auto& [point, names] : exits) {
                const std::string motorway = names.substr(0, names.find('|'));
                const std::string cross = names.substr(names.find('|') + 1);
                std::string shortName = motorway;
                while (!shortName.empty() &&
                       (std::isalnum(static_cast<unsigned char>(shortName[0]))))
                    shortName.erase(0, 1);
                GeneratedPlace p = base;
                p.point = point;
                p.name = WithoutSuffix(shortName, "高速") + StreetNames::Stem(cross) + "出入口";
                add(p, cross);
            }

        if (rule.templates.empty())
            continue;
        int wanted = int(std::lround(kDensity * rule.perKm * streetKm)) + rule.minimum +
                     (rule.where == Where::Centre || rule.where == Where::Seat ? 0 : extra);
        const std::vector<Site>* sites = rule.where == Where::Arterial ? &arterial
                                         : rule.where == Where::Centre ? &centre
                                                                       : &street;
        if (rule.where == Where::Seat) {
            for (std::size_t d = 0; d < ctx.districtSeats.size(); ++d)
                for (const char* tmpl : rule.templates) {
                    GeneratedPlace p = base;
                    p.point = metric.offset(ctx.districtSeats[d], rng.uniform(-150, 150),
                                            rng.uniform(-150, 150));
                    p.district = int(d);
                    p.name = fill(rule, tmpl, "", "", int(d));
                    add(p, "");
                }
            continue;
        }
        if (rule.where == Where::Expressway) {
            for (int n = 0, tries = 0; n < wanted && tries < 50 && !expressway.empty(); ++tries) {
                const auto& site = expressway[rng.below(std::uint32_t(expressway.size()))];
                std::size_t nearest = 0;
                double bestD = 1e300;
                for (std::size_t t = 0; t < ctx.townships.size(); ++t) {
                    const double d = metric.distance(ctx.townships[t]->point, site.first);
                    if (d < bestD) {
                        bestD = d;
                        nearest = t;
                    }
                }
                if (ctx.townships.empty())
                    break;
                GeneratedPlace p = base;
                p.point = site.first;
                p.name = fill(rule, rule.templates.front(), "", ctx.townships[nearest]->name,
                              districtOf(site.first));
                if (add(p, site.second))
                    ++n;
            }
            continue;
        }
        // City sites.
        for (int n = 0, tries = 0; n < wanted && tries < wanted * 20 + 50 && !sites->empty();
             ++tries) {
            const Site& site = (*sites)[rng.below(std::uint32_t(sites->size()))];
            const char* tmpl = rule.templates[rng.below(std::uint32_t(rule.templates.size()))];
            GeneratedPlace p = base;
            p.point = site.point;
            p.district = districtOf(site.point);
            p.name = fill(rule, tmpl, site.road, "", p.district);
            if (add(p, site.road + std::to_string(site.number) + "号"))
                ++n;
        }
        // Township sites.
        if (rule.perTown > 0 || rule.where == Where::Township) {
            for (const Settlement* town : ctx.townships) {
                const double count = rule.perTown;
                int k = int(count);
                if (rng.chance(count - k))
                    ++k;
                for (int i = 0; i < k; ++i) {
                    std::vector<const char*> townTemplates;
                    for (const char* t : rule.templates)
                        if (std::string(t).find("{t}") != std::string::npos)
                            townTemplates.push_back(t);
                    if (townTemplates.empty())
                        break;
                    GeneratedPlace p = base;
                    p.point =
                        metric.offset(town->point, rng.uniform(-400, 400), rng.uniform(-400, 400));
                    p.district = districtOf(town->point);
                    p.name =
                        fill(rule, townTemplates[rng.below(std::uint32_t(townTemplates.size()))],
                             "", town->name, p.district);
                    add(p, town->name);
                }
            }
        }
    }
    return out;
}

} // namespace samplemap
