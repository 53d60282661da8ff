/*
 * Gathers the places of all loaded sheets into one sorted, self-contained index and answers
 * category, initials, keyword and nearby queries on it. Build collects candidates, drops copies,
 * sorts by region, rank and initials, copies the texts into one buffer, then adds a grid of cells
 * and the district outlines. Queries return entry numbers; because entries are already in rank
 * order, an ascending scan of a region's range needs no further sorting, and only nearby sorts, by
 * distance. An Admitter applies the filter in each query. Since everything is copied, an index
 * stays usable when the sheets change.
 */
#include "keldamap/places/PlaceIndex.h"

#include "interface/RegionTable.h"
#include "keldamap/core/MapData.h"
#include "keldamap/core/RegionIndex.h"
#include "sheet/GeoMath.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace kelda {
namespace {

// Grid cells of 1/200 degree (about 550 m): a 500 m search looks at a handful of them.
constexpr std::int32_t kCellUnits = kUnitsPerDegree / 200;
// Copies of one place on two sheets lie closer than this.
constexpr double kDuplicateMetres = 150;
// The cast cuts off the fraction and the + 1 makes up for it, so the latitude window is never
// narrower than the distance limit and the early break in DropCopies cannot miss a copy.
constexpr std::int32_t kDuplicateLatitudeUnits =
    std::int32_t(kDuplicateMetres / kMetresPerDegree * kUnitsPerDegree) + 1;

// The row sits in the upper 32 bits and the column in the lower, so sorted keys keep the cells of
// one row together in column order and a run of columns is one key range. Row 2, column 3 gives
// 8589934595. Both numbers must be non-negative and fit in 32 bits.
std::uint64_t CellKey(std::int64_t column, std::int64_t row)
{
    return (std::uint64_t(row) << 32) | std::uint64_t(column);
}
// The shift makes the number non-negative before the division. Without it, division would round
// towards zero and put longitudes -0.004 and 0.004 into the same cell. Widening to 64 bits first
// keeps the sum from overflowing.
std::int64_t CellColumn(std::int32_t lon)
{
    return (std::int64_t(lon) + kMaxLongitudeUnits) / kCellUnits;
}
std::int64_t CellRow(std::int32_t lat)
{
    return (std::int64_t(lat) + kMaxLatitudeUnits) / kCellUnits;
}

// Touches ASCII letters only. Bytes of multi-byte UTF-8 characters lie outside these ranges, so
// the text stays valid and keeps its length, which the entries rely on to share one length between
// a text and its folded form.
void FoldAscii(std::string& s, bool upper)
{
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
}

// Even-odd rule: each ring that encloses the point flips the answer. A point inside an outer ring
// and also inside a hole flips twice and is outside.
bool InsideRings(const std::vector<std::vector<GeoPoint>>& rings, GeoPoint p)
{
    bool inside = false;
    for (const auto& ring : rings)
        inside ^= OddRingCrossings(ring.data(), ring.size(), p);
    return inside;
}

// Tries the most specific source first: the region of the place's city, then that of the sheet's
// folder, and the position only when neither gives one. A city number beyond the sheet's table
// means the place has no city.
int RegionOfPlace(const LoadedSheet& sheet, const PlaceRecord& place, const RegionIndex& regions)
{
    const auto& cities = sheet.content.places.cities;
    if (place.city < cities.size()) {
        const int region = cities[place.city].region;
        if (region >= 1 && region <= RegionTable::kRegionCount)
            return region;
    }
    const int ofFolder = RegionTable::RegionOfDistrict(sheet.folder);
    if (ofFolder > 0)
        return ofFolder;
    return regions.findRegionAt(UnitsToDegrees(place.position.lon),
                                UnitsToDegrees(place.position.lat), 0);
}

// Refers to the record and texts of its sheet without owning them, so the sheets must stay
// unchanged until Build has copied what it keeps. The initials are an own string because they get
// folded.
struct Candidate
{
    const PlaceRecord* place;
    std::string_view name, address, phone;
    std::string initials;
    int region;
    std::int32_t cityCode;
    bool dropped = false;

    // Counts the filled fields, 0 to 3, to choose between copies.
    int detail() const
    {
        return int(!address.empty()) + int(!phone.empty()) + int(!initials.empty());
    }
};

// Marks all but one of each set of copies of a place (same name and category, closer than
// kDuplicateMetres): the one with the most detail, then the highest rank, stays.
void DropCopies(std::vector<Candidate>& candidates)
{
    // Grouped by the name's hash, south to north; names that share a hash mix, and are told
    // apart below.
    struct Key
    {
        std::size_t nameHash;
        std::int32_t lat;
        std::uint32_t candidate;
    };
    std::vector<Key> order;
    order.reserve(candidates.size());
    for (std::uint32_t i = 0; i < candidates.size(); ++i)
        order.push_back({std::hash<std::string_view>{}(candidates[i].name),
                         candidates[i].place->position.lat, i});
    std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
        return a.nameHash != b.nameHash ? a.nameHash < b.nameHash : a.lat < b.lat;
    });
    // Compares each place with the earlier ones of its group, walking back north to south. As the
    // group is sorted by latitude, the first one too far south ends the walk.
    for (std::size_t i = 0; i < order.size(); ++i) {
        Candidate& c = candidates[order[i].candidate];
        for (std::size_t j = i; j-- > 0;) {
            if (order[j].nameHash != order[i].nameHash ||
                order[i].lat - order[j].lat > kDuplicateLatitudeUnits)
                break;
            Candidate& other = candidates[order[j].candidate];
            // Of the category only the major is compared, so copies whose sub differs are still
            // merged. The name test is needed because different names can share a hash.
            if (other.dropped || other.name != c.name || other.place->major != c.place->major ||
                DistanceMetres(other.place->position, c.place->position) > kDuplicateMetres)
                continue;
            // Detail decides before rank: two filled fields with rank 9 beat one filled field with
            // rank 200. On a full tie the earlier candidate stays.
            const bool better = std::make_tuple(c.detail(), c.place->rank) >
                                std::make_tuple(other.detail(), other.place->rank);
            (better ? other : c).dropped = true;
            // Once c itself is dropped it has nothing more to displace. If it won, the walk goes
            // on, as it may replace further copies.
            if (!better)
                break;
        }
    }
}

} // namespace

// The filter's tests, with the city's district members looked up once per scan.
struct PlaceIndex::Admitter
{
    // Holds references to the index and the filter, so it must not outlive the query that made it.
    const PlaceIndex& index;
    const PlaceFilter& filter;
    // Null when no city is asked for, which switches off the city test.
    const std::vector<bool>* members = nullptr;

    Admitter(const PlaceIndex& i, const PlaceFilter& f) : index(i), filter(f)
    {
        if (filter.cityCode != 0)
            members = &index.districtMembers(filter.cityCode);
    }
    bool operator()(std::uint32_t place) const
    {
        const Entry& e = index.entries_[place];
        if (filter.region != 0 && e.region != filter.region)
            return false;
        // A negative major admits every category, and sub 0 every subcategory of the major.
        if (filter.major >= 0 &&
            (e.major != filter.major || (filter.sub != 0 && e.sub != filter.sub)))
            return false;
        // A place passes if it is filed under the city or lies inside its district area; either is
        // enough.
        if (members && e.cityCode != filter.cityCode && !(*members)[place])
            return false;
        return true;
    }
};

std::shared_ptr<const PlaceIndex> PlaceIndex::Build(const MapData& data, const RegionIndex& regions)
{
    std::shared_ptr<PlaceIndex> index(new PlaceIndex);

    std::vector<Candidate> candidates;
    for (const auto& sheet : data.sheets()) {
        const PlaceSheet& places = sheet->content.places;
        for (const PlaceRecord& p : places.places) {
            Candidate c{&p,
                        places.strings.at(p.name),
                        places.strings.at(p.address),
                        places.strings.at(p.phone),
                        places.strings.at(p.initials),
                        RegionOfPlace(*sheet, p, regions),
                        p.city < places.cities.size() ? places.cities[p.city].code : 0};
            // Places without a name are left out, so every entry has a name to show.
            if (c.name.empty())
                continue;
            // byInitials folds the typed letters to upper case as well, so the two can be compared
            // byte by byte.
            FoldAscii(c.initials, true);
            candidates.push_back(std::move(c));
        }
    }
    DropCopies(candidates);
    // Sorted on compact keys: region, rank and the first initials decide most comparisons.
    struct SortKey
    {
        std::uint64_t regionRank;
        std::uint64_t initialsPrefix; // the first 8 bytes, big-endian, zero-filled
        // Points into candidates, which must not grow or move from here on.
        const Candidate* c;
    };
    std::vector<SortKey> kept;
    kept.reserve(candidates.size());
    for (const Candidate& c : candidates) {
        if (c.dropped)
            continue;
        // Packing the first byte highest makes comparing the numbers the same as comparing the
        // texts: "BJ" becomes 0x424A000000000000 and sorts after "B". The cast to an unsigned byte
        // stops a byte above 0x7F from being sign-extended over the others.
        std::uint64_t prefix = 0;
        for (std::size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 | (i < c.initials.size() ? std::uint8_t(c.initials[i]) : 0);
        // The region comes first because regionRange searches by it. The rank is subtracted so
        // that higher ranks sort earlier: region 2 with rank 5 gives 131072 + 65530 = 196602.
        kept.push_back({std::uint64_t(c.region) << 16 | (0xFFFFu - c.place->rank), prefix, &c});
    }
    std::sort(kept.begin(), kept.end(), [](const SortKey& a, const SortKey& b) {
        if (a.regionRank != b.regionRank)
            return a.regionRank < b.regionRank;
        if (a.initialsPrefix != b.initialsPrefix)
            return a.initialsPrefix < b.initialsPrefix;
        // Reached only when region, rank and the first 8 bytes of the initials are equal.
        return std::tie(a.c->initials, a.c->name) < std::tie(b.c->initials, b.c->name);
    });

    // Stores offsets instead of pointers, because text_ moves as it grows.
    auto append = [&](std::string_view s, std::uint32_t& offset, std::uint32_t& length) {
        offset = std::uint32_t(index->text_.size());
        length = std::uint32_t(s.size());
        index->text_.append(s);
    };
    // The folded length is discarded: it equals that of the original, which the entry already
    // holds.
    auto appendFolded = [&](std::string_view s, std::uint32_t& offset) {
        std::string folded(s);
        FoldAscii(folded, false);
        std::uint32_t length;
        append(folded, offset, length);
    };
    index->entries_.reserve(kept.size());
    for (const SortKey& key : kept) {
        const Candidate* c = key.c;
        Entry e;
        e.position = c->place->position;
        e.cityCode = c->cityCode;
        e.region = std::uint8_t(c->region);
        e.major = c->place->major;
        e.sub = c->place->sub;
        e.rank = c->place->rank;
        append(c->name, e.name, e.nameLength);
        appendFolded(c->name, e.foldedName);
        append(c->address, e.address, e.addressLength);
        appendFolded(c->address, e.foldedAddress);
        append(c->phone, e.phone, e.phoneLength);
        append(c->initials, e.initials, e.initialsLength);
        index->entries_.push_back(e);
    }

    std::vector<std::pair<std::uint64_t, std::uint32_t>> cells;
    cells.reserve(index->entries_.size());
    for (std::uint32_t i = 0; i < index->entries_.size(); ++i) {
        const GeoPoint p = index->entries_[i].position;
        cells.emplace_back(CellKey(CellColumn(p.lon), CellRow(p.lat)), i);
    }
    // Sorted by cell key, then split into two parallel arrays, so that the binary searches in
    // forEachInBox run over the keys alone.
    std::sort(cells.begin(), cells.end());
    for (const auto& [key, place] : cells) {
        index->cellKeys_.push_back(key);
        index->cellPlaces_.push_back(place);
    }

    for (const auto& sheet : data.sheets()) {
        const DrawingSheet& d = sheet->content.drawing;
        for (const Feature& f : d.features) {
            // The attribute is the city code the area belongs to. 0 is skipped because a filter
            // uses it for no city.
            if (f.cls != FeatureClass::DistrictArea || f.attribute == 0)
                continue;
            District district{f.box, {}};
            for (std::uint32_t k = 0; k < f.partCount; ++k) {
                const Part& part = d.parts[f.firstPart + k];
                const auto first = d.points.begin() + part.firstPoint;
                district.rings.emplace_back(first, first + part.pointCount);
            }
            // A city can have several areas, on one sheet or on many, so they are collected in a
            // list under its code.
            index->districts_[f.attribute].push_back(std::move(district));
        }
    }
    return index;
}

QString PlaceIndex::name(std::uint32_t place) const
{
    const Entry& e = entries_[place];
    // The texts lie end to end in text_ without terminators, so the length has to be given. The
    // place must be an entry number of this same index.
    return QString::fromUtf8(text_.data() + e.name, qsizetype(e.nameLength));
}

QString PlaceIndex::address(std::uint32_t place) const
{
    const Entry& e = entries_[place];
    return QString::fromUtf8(text_.data() + e.address, qsizetype(e.addressLength));
}

QString PlaceIndex::phone(std::uint32_t place) const
{
    const Entry& e = entries_[place];
    return QString::fromUtf8(text_.data() + e.phone, qsizetype(e.phoneLength));
}

// Returns a half-open range found by binary search. With entry regions 1, 1, 3, 3, 3, 7, region 3
// gives 2 to 5, and the absent region 2 gives the empty range 2 to 2.
std::pair<std::uint32_t, std::uint32_t> PlaceIndex::regionRange(int region) const
{
    if (region == 0)
        return {0, std::uint32_t(entries_.size())};
    auto lower = std::partition_point(entries_.begin(), entries_.end(),
                                      [&](const Entry& e) { return e.region < region; });
    auto upper = std::partition_point(lower, entries_.end(),
                                      [&](const Entry& e) { return e.region <= region; });
    return {std::uint32_t(lower - entries_.begin()), std::uint32_t(upper - entries_.begin())};
}

// Visits places in cell order, not in rank order, so callers that need an order must sort.
template <class Fn> void PlaceIndex::forEachInBox(const GeoBox& box, Fn&& fn) const
{
    if (box.isEmpty())
        return;
    const std::int64_t c0 = CellColumn(box.minLon), c1 = CellColumn(box.maxLon);
    for (std::int64_t row = CellRow(box.minLat); row <= CellRow(box.maxLat); ++row) {
        // One key range per row, since the columns c0 to c1 of a row are neighbours in cellKeys_.
        const auto first = std::lower_bound(cellKeys_.begin(), cellKeys_.end(), CellKey(c0, row));
        const auto last = std::upper_bound(first, cellKeys_.end(), CellKey(c1, row));
        for (auto it = first; it != last; ++it) {
            const std::uint32_t place = cellPlaces_[std::size_t(it - cellKeys_.begin())];
            // The outer cells reach beyond the box, so each position is tested again.
            if (box.contains(entries_[place].position))
                fn(place);
        }
    }
}

// The membership flags are worked out on the first query for a city and kept. A code without any
// area gets an all-false list, so it is remembered too. The cache is filled inside const queries
// without a lock, so one index must not be queried from several threads at once.
const std::vector<bool>& PlaceIndex::districtMembers(std::int32_t cityCode) const
{
    auto known = districtMembers_.find(cityCode);
    if (known != districtMembers_.end())
        return known->second;
    std::vector<bool> members(entries_.size(), false);
    auto districts = districts_.find(cityCode);
    if (districts != districts_.end())
        for (const District& d : districts->second)
            forEachInBox(d.box, [&](std::uint32_t place) {
                if (InsideRings(d.rings, entries_[place].position))
                    members[place] = true;
            });
    return districtMembers_.emplace(cityCode, std::move(members)).first->second;
}

std::vector<std::uint32_t> PlaceIndex::byCategory(const PlaceFilter& filter) const
{
    const Admitter admits(*this, filter);
    const auto [first, last] = regionRange(filter.region);
    std::vector<std::uint32_t> out;
    // Going upwards keeps the rank order of the entries.
    for (std::uint32_t i = first; i < last; ++i)
        if (admits(i))
            out.push_back(i);
    return out;
}

std::vector<std::uint32_t> PlaceIndex::byInitials(const PlaceFilter& filter,
                                                  const QString& letters) const
{
    QString compact = letters;
    // Blanks are removed everywhere, not just at the ends: " b j " ends up as "BJ".
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    std::string wanted = compact.toStdString();
    FoldAscii(wanted, true);
    // An empty text would be found at position 0 of every entry and match the whole region.
    if (wanted.empty())
        return {};
    const Admitter admits(*this, filter);
    const auto [first, last] = regionRange(filter.region);
    std::vector<std::uint32_t> prefixed, inner;
    for (std::uint32_t i = first; i < last; ++i) {
        const Entry& e = entries_[i];
        if (e.initialsLength < wanted.size())
            continue;
        // find returns the first occurrence, so an entry that starts with the letters always
        // counts as a prefix match. For "BJ", "BJZ" goes to prefixed and "NBJ" to inner.
        const std::size_t at = text(e.initials, e.initialsLength).find(wanted);
        if (at == std::string_view::npos || !admits(i))
            continue;
        (at == 0 ? prefixed : inner).push_back(i);
    }
    prefixed.insert(prefixed.end(), inner.begin(), inner.end());
    return prefixed;
}

std::vector<std::uint32_t> PlaceIndex::byKeyword(const PlaceFilter& filter,
                                                 const QString& keyword) const
{
    std::vector<std::string> words;
    for (const QString& word : keyword.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        words.push_back(word.toStdString());
        FoldAscii(words.back(), false);
    }
    // Without words the loop below would reject nothing, and every admitted place would match.
    if (words.empty())
        return {};
    const Admitter admits(*this, filter);
    const auto [first, last] = regionRange(filter.region);
    std::vector<std::uint32_t> inName, inAddress;
    for (std::uint32_t i = first; i < last; ++i) {
        const Entry& e = entries_[i];
        const std::string_view name = text(e.foldedName, e.nameLength);
        const std::string_view address = text(e.foldedAddress, e.addressLength);
        // Each word may be found in either text. For "north cafe", a name with "cafe" and an
        // address with "north" match, but go to inAddress because the name lacks one word. A word
        // found in neither ends the test.
        bool allInName = true, allFound = true;
        for (const std::string& w : words) {
            if (name.find(w) != std::string_view::npos)
                continue;
            allInName = false;
            if (address.find(w) == std::string_view::npos) {
                allFound = false;
                break;
            }
        }
        if (allFound && admits(i))
            (allInName ? inName : inAddress).push_back(i);
    }
    inName.insert(inName.end(), inAddress.begin(), inAddress.end());
    return inName;
}

std::vector<PlaceIndex::NearbyHit> PlaceIndex::nearby(const PlaceFilter& filter, double lon,
                                                      double lat, double radiusMetres) const
{
    // Written as a negated comparison so that NaN is refused along with negative radii. Radius 0
    // is allowed and finds places exactly at the point.
    if (!ValidLonLat(lon, lat) || !(radiusMetres >= 0) || !std::isfinite(radiusMetres))
        return {};
    const Admitter admits(*this, filter);
    std::vector<NearbyHit> out;
    auto consider = [&](std::uint32_t place) {
        const GeoPoint p = entries_[place].position;
        // The exact distance decides; the box below merely narrows down which places are measured.
        const double d = DistanceMetres(lon, lat, UnitsToDegrees(p.lon), UnitsToDegrees(p.lat));
        if (d <= radiusMetres && admits(place))
            out.push_back({place, d});
    };

    // The circle's box, a little generous; a box wider than the grid is worth scanning whole.
    const double latSpan = radiusMetres * 1.01 / kMetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees the cosine is
    // 0.5 and the span doubles. The floor of 0.01 keeps the division from blowing up near the
    // poles.
    const double lonSpan = latSpan / std::max(0.01, std::cos(lat * kPi / 180));
    const double kUnits = kUnitsPerDegree;
    GeoBox box;
    // Clamping comes before the cast, so the value stays in range for any finite radius. The + 1
    // on the upper edges makes up for the fraction the cast cuts off.
    box.minLon = std::int32_t(std::max(-180.0, lon - lonSpan) * kUnits);
    box.maxLon = std::int32_t(std::min(180.0, lon + lonSpan) * kUnits) + 1;
    box.minLat = std::int32_t(std::max(-90.0, lat - latSpan) * kUnits);
    box.maxLat = std::int32_t(std::min(90.0, lat + latSpan) * kUnits) + 1;
    // Counted in double, so a large box cannot overflow the product.
    const double cells = double(CellColumn(box.maxLon) - CellColumn(box.minLon) + 1) *
                         double(CellRow(box.maxLat) - CellRow(box.minLat) + 1);
    if (cells > double(entries_.size())) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i)
            if (box.contains(entries_[i].position))
                consider(i);
    } else {
        forEachInBox(box, consider);
    }
    // Equal distances fall back to the entry number, which gives a fixed order and, within a
    // region, puts the higher rank first.
    std::sort(out.begin(), out.end(), [](const NearbyHit& a, const NearbyHit& b) {
        return a.metres != b.metres ? a.metres < b.metres : a.place < b.place;
    });
    return out;
}

} // namespace kelda
