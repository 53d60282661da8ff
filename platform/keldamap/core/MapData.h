#pragma once

// The installed sheets in memory, with the spatial indexes the renderer and the queries use.

#include "keldamap/core/GridIndex.h"
#include "sheet/SheetFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelda {

// Detail levels: level 0 is drawn at every scale, level 2 only close up.
constexpr int kDetailLevels = 3;
int DetailLevelOf(const Feature& f);
int DetailLevelOf(const PlaceRecord& p);

struct LoadedSheet
{
    int sheet = 0;
    int folder = 0;
    std::uint32_t version = 0;
    std::string name;
    GeoBox bounds;
    SheetContent content;
    GridIndex features[kDetailLevels];
    GridIndex places[kDetailLevels];
};

class MapData
{
public:
    // Reads every sheet installed under `mapFolder` (the program's map/ folder). Sheets that fail
    // to read are skipped and listed in `problems`; returns the number of sheets loaded.
    int loadInstalled(const std::string& mapFolder, std::vector<std::string>* problems = nullptr);
    // Adds one sheet read elsewhere (tests, tools). Replaces a loaded sheet of the same number.
    void addSheet(SheetContent content, const std::string& name, std::uint32_t version = 0,
                  int folder = 0);
    void clear();

    // Sheets are shared (the road network holds their road graphs) and never change once added.
    const std::vector<std::shared_ptr<const LoadedSheet>>& sheets() const { return sheets_; }
    const LoadedSheet* findSheet(int sheet) const;
    // The extent the sheets declare: what they map, without the land drawn around it.
    GeoBox bounds() const;
    // Bumped on every change, so cached drawings know when to redraw.
    std::uint64_t generation() const { return generation_; }

    // Calls fn(sheet, featureIndex) once for each feature of a level <= maxLevel whose box meets
    // `box`.
    template <class Fn> void forEachFeature(const GeoBox& box, int maxLevel, Fn&& fn) const
    {
        for (const auto& s : sheets_) {
            if (!s->bounds.intersects(box))
                continue;
            const auto& features = s->content.drawing.features;
            auto& seen = stamps(s->content.drawing.features.size());
            for (int level = 0; level <= maxLevel && level < kDetailLevels; ++level)
                s->features[level].query(box, [&](std::uint32_t id) {
                    if (seen[id] == stamp_ || !features[id].box.intersects(box))
                        return;
                    seen[id] = stamp_;
                    fn(*s, id);
                });
        }
    }
    template <class Fn> void forEachPlace(const GeoBox& box, int maxLevel, Fn&& fn) const
    {
        for (const auto& s : sheets_) {
            if (!s->bounds.intersects(box))
                continue;
            const auto& places = s->content.places.places;
            for (int level = 0; level <= maxLevel && level < kDetailLevels; ++level)
                s->places[level].query(box, [&](std::uint32_t id) {
                    if (box.contains(places[id].position))
                        fn(*s, id);
                });
        }
    }

private:
    void index(LoadedSheet& sheet);
    std::vector<std::uint32_t>& stamps(std::size_t size) const;

    std::vector<std::shared_ptr<const LoadedSheet>> sheets_;
    std::uint64_t generation_ = 0;
    // Visit marks for de-duplicating grid hits; one query at a time (the UI thread).
    mutable std::vector<std::uint32_t> stampBuffer_;
    mutable std::uint32_t stamp_ = 0;
};

} // namespace kelda
