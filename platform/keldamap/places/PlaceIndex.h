#pragma once

// A searchable copy of the places of the loaded sheets. It keeps its own copy of every text and
// position it needs, so results computed against it stay readable after the sheets are reloaded:
// a reload builds a new index and the result sets still hold the one they came from.
//
// Entries are sorted by region, then rank (highest first), then pinyin initials and name, which
// is the order in which the searches return them within each group of matches.

#include "sheet/SheetModel.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelda {

class MapData;
class RegionIndex;

struct PlaceFilter
{
    int region = 0;            // search region 1..32; 0 = every region
    std::int32_t cityCode = 0; // administrative code of the city; 0 = the whole region
    int major = -1;            // major category 0..11; -1 = every category
    int sub = 0;               // subcategory code; 0 = every subcategory of the major
};

class PlaceIndex
{
public:
    struct Entry
    {
        GeoPoint position;
        std::int32_t cityCode = 0; // of the place's city record; 0 without one
        std::uint8_t region = 0;   // 0 when no search region holds the place
        std::uint8_t major = 0;
        std::uint8_t sub = 0;
        std::uint16_t rank = 0;
        // Byte ranges in the text pool. The folded name and address (ASCII letters in lower case)
        // have the lengths of the originals.
        std::uint32_t name = 0, nameLength = 0;
        std::uint32_t foldedName = 0;
        std::uint32_t address = 0, addressLength = 0;
        std::uint32_t foldedAddress = 0;
        std::uint32_t phone = 0, phoneLength = 0;
        std::uint32_t initials = 0, initialsLength = 0; // upper case
    };

    struct NearbyHit
    {
        std::uint32_t place;
        double metres;
    };

    // Places without a name cannot be searched for and are left out; a place that two sheets both
    // carry (same name and category within 150 m, an overview sheet and a detailed one) is kept
    // once, the copy with the most detail.
    static std::shared_ptr<const PlaceIndex> Build(const MapData& data, const RegionIndex& regions);

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::uint32_t place) const { return entries_[place]; }
    QString name(std::uint32_t place) const;
    QString address(std::uint32_t place) const;
    QString phone(std::uint32_t place) const;

    // Every place the filter admits.
    std::vector<std::uint32_t> byCategory(const PlaceFilter& filter) const;
    // Places whose initials start with the letters, then those that hold them further on. Letters
    // are compared without case; blanks in them are ignored. No letters, no result.
    std::vector<std::uint32_t> byInitials(const PlaceFilter& filter, const QString& letters) const;
    // Places whose name holds every word of the keyword, then those whose address holds the words
    // the name lacks. ASCII letters are compared without case. No words, no result.
    std::vector<std::uint32_t> byKeyword(const PlaceFilter& filter, const QString& keyword) const;
    // Places the filter admits within `radiusMetres` of the point, nearest first.
    std::vector<NearbyHit> nearby(const PlaceFilter& filter, double lon, double lat,
                                  double radiusMetres) const;

private:
    struct Admitter;
    struct District
    {
        GeoBox box;
        std::vector<std::vector<GeoPoint>> rings;
    };

    std::string_view text(std::uint32_t offset, std::uint32_t length) const
    {
        return std::string_view(text_).substr(offset, length);
    }
    // The entries of the filter's region (all entries for region 0).
    std::pair<std::uint32_t, std::uint32_t> regionRange(int region) const;
    bool admits(const PlaceFilter& filter, std::uint32_t place) const;
    // Places inside the district areas of a city code; worked out once per code.
    const std::vector<bool>& districtMembers(std::int32_t cityCode) const;
    template <class Fn> void forEachInBox(const GeoBox& box, Fn&& fn) const;

    std::vector<Entry> entries_;
    std::string text_;
    // The spatial grid: entries sorted by cell key (row-major), with their keys.
    std::vector<std::uint64_t> cellKeys_;
    std::vector<std::uint32_t> cellPlaces_;
    std::unordered_map<std::int32_t, std::vector<District>> districts_;
    mutable std::unordered_map<std::int32_t, std::vector<bool>> districtMembers_;
};

} // namespace kelda
