#pragma once

// The map's layer groups and layers as the layer dialog shows them, their visibility, and the
// copy of that visibility kept for the next start (Conf/layers.conf under the program folder).
//
// Switching a layer takes effect at once; CommitLayerGroup writes the group's switches to the
// file, so a group that was switched but never committed starts as it was committed last.

#include "sheet/SheetModel.h"

#include <QString>
#include <array>
#include <vector>

namespace kelda {

// What a layer switches on and off.
enum class LayerContent
{
    Features,   // drawn features of some classes
    PlaceGroup, // places of one major category
    RoadNames,
    PlaceNames, // names of cities, towns and villages
    AreaNames,  // names of areas and waters
};

struct Layer
{
    const char* key; // stable name in the settings file
    QString name;
    LayerContent content;
    std::vector<FeatureClass> classes; // for Features
    int placeMajor = -1;               // for PlaceGroup
    bool visible = true;
};

struct LayerGroup
{
    const char* key;
    QString name;
    std::vector<Layer> layers;
};

class LayerSet
{
public:
    LayerSet();

    int groupCount() const { return static_cast<int>(groups_.size()); }
    const LayerGroup* group(int g) const;
    const Layer* layer(int g, int l) const;
    bool setVisible(int g, int l, bool visible);

    // Reads the switches kept in `path`; a missing or unreadable file leaves every layer shown.
    // Unknown lines are ignored.
    void load(const QString& path);
    // Keeps group g's switches in `path` (the other groups keep what was committed before).
    bool commitGroup(int g, const QString& path);

    // Lookups for drawing, rebuilt on every change.
    bool featureVisible(FeatureClass cls) const { return featureVisible_[std::size_t(cls)]; }
    bool placeCategoryVisible(int major) const
    {
        return major >= 0 && major <= kMaxPlaceMajor && placeVisible_[std::size_t(major)];
    }
    bool roadNamesVisible() const { return roadNames_; }
    bool placeNamesVisible() const { return placeNames_; }
    bool areaNamesVisible() const { return areaNames_; }

private:
    void rebuildLookups();

    std::vector<LayerGroup> groups_;
    std::vector<std::pair<QString, bool>> committed_; // "group.layer" -> visible, as in the file
    std::array<bool, 256> featureVisible_{};
    std::array<bool, kMaxPlaceMajor + 1> placeVisible_{};
    bool roadNames_ = true;
    bool placeNames_ = true;
    bool areaNames_ = true;
};

} // namespace kelda
