/*
 * Holds a fixed table of layer groups and three views of what is shown: the flag on each layer,
 * the committed list, and flat lookups that drawing reads. Switching a layer changes its flag and
 * refreshes the lookups but leaves the committed list alone. Committing copies one group's flags
 * into that list and writes the list out, so pending switches in other groups stay out of the
 * file. Loading goes the other way, from file to flags and list.
 */
#include "keldamap/core/LayerSet.h"

#include "common/KeyValueFile.h"

#include <algorithm>

namespace kelda {
namespace {

using FC = FeatureClass;

Layer Features(const char* key, const char* name, std::vector<FeatureClass> classes)
{
    return {key, QString::fromUtf8(name), LayerContent::Features, std::move(classes)};
}

Layer Named(const char* key, const char* name, LayerContent content)
{
    return {key, QString::fromUtf8(name), content, {}};
}

// Major place categories in code order (0..11).
const char* const kPlaceGroups[][2] = {
    {"government", "政府机关"}, {"public", "公共服务"},   {"leisure", "休闲娱乐"},
    {"transport", "交通服务"},  {"business", "工商企业"}, {"food", "餐饮住宿"},
    {"education", "科技院校"},  {"finance", "金融保险"},  {"health", "医疗保健"},
    {"daily", "日常服务"},      {"landmark", "特殊地物"}, {"other", "其他服务"},
};

// The group prefix keeps equal layer keys apart: layer "roads" of group "labels" gives
// "labels.roads". After a key is renamed, load() no longer matches lines saved under the old one.
QString KeyOf(const LayerGroup& g, const Layer& l)
{
    return QString::fromLatin1(g.key) + QLatin1Char('.') + QString::fromLatin1(l.key);
}

} // namespace

LayerSet::LayerSet()
{
    // Positions in this table are the g and l that the other methods take; the file goes by keys,
    // so reordering leaves saved switches intact.
    groups_.push_back(
        {"roads",
         QString::fromUtf8("道路"),
         {Features("motorway", "高速公路", {FC::Motorway}), Features("trunk", "国道", {FC::Trunk}),
          Features("primary", "省道", {FC::Primary}),
          Features("secondary", "县道", {FC::Secondary}),
          Features("street", "城市道路", {FC::Tertiary, FC::Residential}),
          Features("service", "小路", {FC::Service}), Features("ferry", "轮渡", {FC::Ferry}),
          Features("railway", "铁路", {FC::Railway}), Features("subway", "地铁", {FC::Subway})}});
    groups_.push_back(
        {"areas",
         QString::fromUtf8("面状地物"),
         {Features("water", "水系", {FC::Water, FC::River, FC::Stream}),
          Features("green", "绿地", {FC::Park, FC::Forest}), Features("urban", "城区", {FC::Urban}),
          Features("industrial", "工业区", {FC::Industrial}),
          Features("campus", "校园", {FC::Campus}), Features("airport", "机场", {FC::Airport}),
          Features("building", "建筑物", {FC::Building})}});
    groups_.push_back({"borders",
                       QString::fromUtf8("境界"),
                       {Features("country", "国界", {FC::CountryBorder}),
                        Features("province", "省界", {FC::ProvinceBorder}),
                        Features("district", "区县界", {FC::DistrictBorder})}});
    groups_.push_back({"labels",
                       QString::fromUtf8("注记"),
                       {Named("roads", "道路名称", LayerContent::RoadNames),
                        Named("places", "地名", LayerContent::PlaceNames),
                        Named("areas", "区域名称", LayerContent::AreaNames)}});
    LayerGroup places{"poi", QString::fromUtf8("兴趣点"), {}};
    // major indexes kPlaceGroups directly, so that table needs a row for each code up to and
    // including kMaxPlaceMajor.
    for (int major = 0; major <= kMaxPlaceMajor; ++major) {
        Layer l = Named(kPlaceGroups[major][0], kPlaceGroups[major][1], LayerContent::PlaceGroup);
        l.placeMajor = major;
        places.layers.push_back(std::move(l));
    }
    groups_.push_back(std::move(places));
    // The lookup arrays start out false, which would hide the features until the first switch or
    // load.
    rebuildLookups();
}

const LayerGroup* LayerSet::group(int g) const
{
    return g >= 0 && g < groupCount() ? &groups_[std::size_t(g)] : nullptr;
}

const Layer* LayerSet::layer(int g, int l) const
{
    const LayerGroup* grp = group(g);
    if (!grp || l < 0 || l >= int(grp->layers.size()))
        return nullptr;
    return &grp->layers[std::size_t(l)];
}

bool LayerSet::setVisible(int g, int l, bool visible)
{
    // layer() checks both indexes, which the plain subscripts below rely on.
    if (!layer(g, l))
        return false;
    groups_[std::size_t(g)].layers[std::size_t(l)].visible = visible;
    rebuildLookups();
    return true;
}

void LayerSet::load(const QString& path)
{
    committed_.clear();
    for (const auto& [key, value] : ReadKeyValueFile(path)) {
        // Other values are skipped whole: the layer keeps its flag and gets no committed entry.
        if (value != QLatin1String("0") && value != QLatin1String("1"))
            continue;
        const bool visible = value == QLatin1String("1");
        // Layers the file does not mention keep the flag they had. A key that matches no layer is
        // dropped, so the next commit does not write it back.
        for (LayerGroup& g : groups_)
            for (Layer& l : g.layers)
                if (KeyOf(g, l) == key) {
                    l.visible = visible;
                    committed_.emplace_back(key, visible);
                }
    }
    rebuildLookups();
}

bool LayerSet::commitGroup(int g, const QString& path)
{
    const LayerGroup* grp = group(g);
    if (!grp)
        return false;
    for (const Layer& l : grp->layers) {
        const QString key = KeyOf(*grp, l);
        auto it = std::find_if(committed_.begin(), committed_.end(),
                               [&](const auto& e) { return e.first == key; });
        if (it != committed_.end())
            it->second = l.visible;
        else
            committed_.emplace_back(key, l.visible);
    }
    // Entries go out in table order, whatever order committed_ grew in, and layers without a
    // committed entry are left out. With just roads.ferry loaded as 0, committing the areas group
    // yields that entry and the group's seven layers, 8 in all.
    KeyValueEntries entries;
    for (const LayerGroup& group : groups_)
        for (const Layer& l : group.layers) {
            const QString key = KeyOf(group, l);
            auto it = std::find_if(committed_.begin(), committed_.end(),
                                   [&](const auto& e) { return e.first == key; });
            if (it != committed_.end())
                entries.emplace_back(key, it->second ? QStringLiteral("1") : QStringLiteral("0"));
        }
    return WriteKeyValueFile(path, QStringLiteral("map layers shown (1) or hidden (0)"), entries);
}

void LayerSet::rebuildLookups()
{
    // Start from shown, so that classes no layer lists, such as Land, stay visible.
    featureVisible_.fill(true);
    placeVisible_.fill(true);
    for (const LayerGroup& g : groups_)
        for (const Layer& l : g.layers) {
            switch (l.content) {
            case LayerContent::Features:
                for (FeatureClass cls : l.classes)
                    featureVisible_[std::size_t(cls)] = l.visible;
                break;
            case LayerContent::PlaceGroup:
                // The subscript is unchecked: a PlaceGroup layer must carry a placeMajor from 0 to
                // kMaxPlaceMajor, not the default -1.
                placeVisible_[std::size_t(l.placeMajor)] = l.visible;
                break;
            case LayerContent::RoadNames:
                roadNames_ = l.visible;
                break;
            case LayerContent::PlaceNames:
                placeNames_ = l.visible;
                break;
            case LayerContent::AreaNames:
                areaNames_ = l.visible;
                break;
            }
        }
}

} // namespace kelda
