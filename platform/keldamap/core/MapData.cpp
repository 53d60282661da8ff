/*
 * Turns sheets read from disk or handed in by a caller into indexed, shared ones. A sheet is
 * filled first, then index() sorts its features and places into one grid per detail level, and
 * after that it joins sheets_ as const. Loading decodes on several threads but fills sheets_ from
 * the calling thread. Changes to the list raise generation_, and feature queries borrow the stamp
 * buffer to report a feature once.
 */
#include "keldamap/core/MapData.h"

#include "sheetsync/SheetSync.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace kelda {
namespace {

int ClassLevel(FeatureClass cls)
{
    switch (cls) {
    case FeatureClass::Land:
    case FeatureClass::ForeignLand:
    case FeatureClass::RegionArea:
    case FeatureClass::Water:
    case FeatureClass::CountryBorder:
    case FeatureClass::ProvinceBorder:
    case FeatureClass::Motorway:
    case FeatureClass::Trunk:
    case FeatureClass::River:
    case FeatureClass::WaterLabel:
        return 0;
    case FeatureClass::Urban:
    case FeatureClass::Forest:
    case FeatureClass::Primary:
    case FeatureClass::Secondary:
    case FeatureClass::Railway:
    case FeatureClass::DistrictBorder:
    case FeatureClass::DistrictArea:
    case FeatureClass::Airport:
    case FeatureClass::Ferry:
        return 1;
    // A class without a case above falls to level 2 and so appears only close up.
    default:
        return 2;
    }
}

// Small areas only matter close up, whatever their class.
int SizeLevel(const GeoBox& box)
{
    // The longer side decides, so a long thin area counts as large.
    const double span = std::max(double(box.maxLon) - box.minLon, double(box.maxLat) - box.minLat);
    if (span > 0.5 * kUnitsPerDegree)
        return 0;
    if (span > 0.03 * kUnitsPerDegree)
        return 1;
    return 2;
}

} // namespace

int DetailLevelOf(const Feature& f)
{
    const int level = ClassLevel(f.cls);
    // An area gets the higher of its class and size levels: class level 0 with a span of 0.1
    // degree gives max(0, 1) = 1. Region and district areas keep their class level at any size.
    if (GeometryOf(f.cls) == GeometryKind::Area && f.cls != FeatureClass::RegionArea &&
        f.cls != FeatureClass::DistrictArea)
        return std::max(level, SizeLevel(f.box));
    return level;
}

int DetailLevelOf(const PlaceRecord& p)
{
    switch (p.kind) {
    case PlaceKind::Capital:
    case PlaceKind::RegionSeat:
        return 0;
    case PlaceKind::CitySeat:
    case PlaceKind::CountySeat:
        return 1;
    default:
        return 2;
    }
}

void MapData::index(LoadedSheet& s)
{
    const DrawingSheet& d = s.content.drawing;
    // Start from the declared extent and grow it over the contents: queries skip a sheet whose
    // bounds miss their box, so contents outside would not be found. The grids are built last
    // because they need the final bounds.
    s.bounds = d.bounds;
    std::vector<GridIndex::Item> byLevel[kDetailLevels];
    for (std::uint32_t i = 0; i < d.features.size(); ++i) {
        s.bounds.extend(d.features[i].box);
        byLevel[DetailLevelOf(d.features[i])].push_back({d.features[i].box, i});
    }
    std::vector<GridIndex::Item> placesByLevel[kDetailLevels];
    const auto& places = s.content.places.places;
    for (std::uint32_t i = 0; i < places.size(); ++i) {
        GeoBox b;
        b.extend(places[i].position);
        s.bounds.extend(b);
        placesByLevel[DetailLevelOf(places[i])].push_back({b, i});
    }
    for (int level = 0; level < kDetailLevels; ++level) {
        s.features[level].build(s.bounds, byLevel[level]);
        s.places[level].build(s.bounds, placesByLevel[level]);
    }
}

int MapData::loadInstalled(const std::string& mapFolder, std::vector<std::string>* problems)
{
    clear();
    CKD_SheetSync store;
    store.SetMapFolder(mapFolder);
    const std::vector<InstalledMapSheet> installed = store.GetInstalledMapSheets();

    // Sheets decode independently: spread them over a few threads.
    std::vector<std::unique_ptr<LoadedSheet>> loaded(installed.size());
    std::vector<std::string> errors(installed.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // next++ hands each index to one worker, which writes just loaded[i] and errors[i], so no
        // lock is needed. A failed read leaves loaded[i] null.
        for (std::size_t i = next++; i < installed.size(); i = next++) {
            auto sheet = std::make_unique<LoadedSheet>();
            SheetManifest manifest;
            const auto folder = std::filesystem::u8path(installed[i].svwPath).parent_path();
            if (!ReadSheet(folder, installed[i].sheet, sheet->content, manifest, false, &errors[i]))
                continue;
            sheet->sheet = installed[i].sheet;
            sheet->folder = installed[i].folder;
            sheet->version = manifest.version;
            sheet->name = manifest.name;
            index(*sheet);
            loaded[i] = std::move(sheet);
        }
    };
    // hardware_concurrency() may return 0, which the clamp turns into 1. The calling thread works
    // too: 4 threads and 2 sheets start one extra thread.
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads && t < installed.size(); ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();

    // Running after the joins keeps sheets_ in installed order, whichever worker finished first.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (loaded[i])
            sheets_.push_back(std::move(loaded[i]));
        else if (problems)
            problems->push_back("sheet " + std::to_string(installed[i].sheet) + ": " + errors[i]);
    }
    ++generation_;
    return static_cast<int>(sheets_.size());
}

void MapData::addSheet(SheetContent content, const std::string& name, std::uint32_t version,
                       int folder)
{
    auto sheet = std::make_unique<LoadedSheet>();
    // The ids must be read before content is moved from; a folder of 0 stands for the drawing's
    // region.
    sheet->sheet = content.drawing.id.sheet;
    sheet->folder = folder ? folder : content.drawing.id.region;
    sheet->version = version;
    sheet->name = name;
    sheet->content = std::move(content);
    index(*sheet);
    // A replacement takes the old sheet's slot; whoever still shares the old one keeps it alive.
    auto same = std::find_if(sheets_.begin(), sheets_.end(),
                             [&](const auto& s) { return s->sheet == sheet->sheet; });
    if (same != sheets_.end())
        *same = std::move(sheet);
    else
        sheets_.push_back(std::move(sheet));
    ++generation_;
}

void MapData::clear()
{
    sheets_.clear();
    ++generation_;
}

const LoadedSheet* MapData::findSheet(int sheet) const
{
    for (const auto& s : sheets_)
        if (s->sheet == sheet)
            return s.get();
    return nullptr;
}

GeoBox MapData::bounds() const
{
    GeoBox b;
    // s->bounds would be too wide here, since index() grew it.
    for (const auto& s : sheets_)
        b.extend(s->content.drawing.bounds);
    return b;
}

std::vector<std::uint32_t>& MapData::stamps(std::size_t size) const
{
    // Old marks stay in the buffer and the new stamp makes them stale: after a sheet of 500
    // features, one of 300 finds ids 0 to 299 unseen again without any clearing.
    if (stampBuffer_.size() < size)
        stampBuffer_.resize(size, 0);
    // 0 means never visited, so it cannot serve as a stamp. When the counter wraps, old marks
    // could equal stamps used again, hence the wipe and the restart at 1.
    if (++stamp_ == 0) {
        std::fill(stampBuffer_.begin(), stampBuffer_.end(), 0);
        stamp_ = 1;
    }
    return stampBuffer_;
}

} // namespace kelda
