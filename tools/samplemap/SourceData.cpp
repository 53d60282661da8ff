/*
 * Loads the map's source tables and outlines from one folder into a SourceData and answers lookups
 * on the result. Small readers turn a file into rows or a JSON document, one loader per group of
 * files turns these into typed records, and LoadSourceData runs the loaders in sequence, stopping
 * at the first that fails. Regions come first, because each settlement is assigned to a region by
 * testing its point against the loaded outlines. Points are held as longitude in x and latitude in
 * y, whatever the column order of the source.
 */
#include "SourceData.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <fstream>
#include <sstream>

namespace samplemap {
namespace {

namespace fs = std::filesystem;

// Reads the whole file unchanged, since binary mode keeps line endings as they are. An empty file
// gives an empty string and still counts as success; only a failure to open sets the error.
bool ReadText(const fs::path& path, std::string& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Rows of a tab-separated file, without the lines starting with '#' and without the header
// line when `header` is set.
bool ReadTsv(const fs::path& path, bool header, std::vector<std::vector<std::string>>& rows,
             std::string& error)
{
    // Rows are appended to what the caller passes in, so a vector used for several files must be
    // cleared between calls.
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // The text was read in binary mode, so files with Windows line endings still carry a
        // carriage return, which would otherwise end up in the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Blank and '#' lines are skipped before this test, so the header is the first line with
        // real content, even below a block of comments.
        if (first && header) {
            first = false;
            continue;
        }
        first = false;
        std::vector<std::string> fields;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', pos);
            // At the last field tab is npos, and substr cuts the oversized length to the rest of
            // the line. Empty fields are kept, so columns hold their positions: "a", tab, tab, "b"
            // gives three fields, the middle one empty.
            fields.push_back(line.substr(pos, tab - pos));
            if (tab == std::string::npos)
                break;
            pos = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return true;
}

bool ReadJson(const fs::path& path, QJsonDocument& doc, std::string& error)
{
    std::string text;
    if (!ReadText(path, text, error))
        return false;
    QJsonParseError parseError;
    doc = QJsonDocument::fromJson(QByteArray(text.data(), int(text.size())), &parseError);
    // fromJson returns a null document when parsing fails, and the parse error then supplies the
    // text after the path.
    if (doc.isNull()) {
        error = path.string() + ": " + parseError.errorString().toStdString();
        return false;
    }
    return true;
}

// Flattens a GeoJSON geometry into one list of rings: outer rings, holes and the parts of a
// MultiPolygon sit side by side, with nothing marking which is which. Any other geometry type
// gives an empty polygon.
Polygon PolygonOf(const QJsonObject& geometry)
{
    Polygon out;
    auto addPolygon = [&](const QJsonArray& rings) {
        for (const auto& ringValue : rings) {
            Ring ring;
            for (const auto& pointValue : ringValue.toArray()) {
                const QJsonArray p = pointValue.toArray();
                ring.push_back({p.at(0).toDouble(), p.at(1).toDouble()});
            }
            // GeoJSON repeats the first point at the end of a ring, while rings here are closed
            // implicitly. A square stored as five points becomes four.
            if (ring.size() > 1 && ring.front().x == ring.back().x &&
                ring.front().y == ring.back().y)
                ring.pop_back();
            // Checked after the closing point is gone, so a ring left with fewer than three
            // corners, which encloses no area, is dropped.
            if (ring.size() >= 3)
                out.push_back(std::move(ring));
        }
    };
    const QString type = geometry.value("type").toString();
    const QJsonArray coordinates = geometry.value("coordinates").toArray();
    if (type == "Polygon")
        addPolygon(coordinates);
    else if (type == "MultiPolygon")
        for (const auto& polygon : coordinates)
            addPolygon(polygon.toArray());
    return out;
}

std::string WithoutCitySuffix(std::string name)
{
    const std::string shi = "市";
    // The length must be greater than the suffix's, so a name consisting of the suffix alone is
    // kept instead of becoming empty. 北京市 becomes 北京.
    if (name.size() > shi.size() && name.compare(name.size() - shi.size(), shi.size(), shi) == 0)
        name.resize(name.size() - shi.size());
    return name;
}

bool LoadRegions(const fs::path& folder, SourceData& out, std::string& error)
{
    QJsonDocument doc;
    if (!ReadJson(folder / "regions.json", doc, error))
        return false;
    std::map<std::string, int> byIso;
    int number = 0;
    for (const auto& value : doc.array()) {
        const QJsonObject o = value.toObject();
        Region r;
        r.label = o.value("label").toString().toStdString();
        r.code = o.value("code").toInt();
        r.gbCode = o.value("gb_code").toString().toStdString();
        r.capital = WithoutCitySuffix(o.value("capital").toString().toStdString());
        const QJsonArray p = o.value("capital_wgs84_geonames").toArray();
        r.capitalPoint = {p.at(0).toDouble(), p.at(1).toDouble()};
        // Numbers run from 1 in file order, and the national entry takes 0 without using one up.
        // File order therefore decides which number a region gets.
        r.number = r.code == 3241 ? 0 : ++number;
        const QJsonValue iso = o.value("ne_iso_3166_2");
        // The size before push_back is the index this region is about to get. Indexes are stored
        // instead of pointers because the vector may still reallocate.
        if (iso.isString())
            byIso[iso.toString().toStdString()] = int(out.regions.size());
        out.regions.push_back(std::move(r));
    }
    // With the national entry last, region number n sits at index n - 1. regionByNumber, the
    // Taiwan index below and the outline loop at the end rely on this.
    if (number != 32 || out.regions.size() != 33 || out.regions.back().code != 3241) {
        error = "regions.json: expected the 32 regions followed by 全国";
        return false;
    }

    if (!ReadJson(folder / "provinces_ne10m_dp500m.geojson", doc, error))
        return false;
    // This is an index, not a region number: it points to the last numbered region, number 32.
    const int taiwan = 31; // the outlines of Taiwan's counties make up 台湾省
    std::map<std::string, OtherLand> other;
    for (const auto& value : doc.object().value("features").toArray()) {
        const QJsonObject f = value.toObject();
        const QJsonObject props = f.value("properties").toObject();
        const std::string iso = props.value("iso_3166_2").toString().toStdString();
        Polygon shape = PolygonOf(f.value("geometry").toObject());
        Polygon* target = nullptr;
        // The exact code is tried before the prefixes, so the CN- branch receives only codes that
        // no region claimed. Tested earlier, it would pull every province into one outline.
        if (auto it = byIso.find(iso); it != byIso.end())
            target = &out.regions[std::size_t(it->second)].outline;
        else if (iso.rfind("TW-", 0) == 0)
            target = &out.regions[taiwan].outline;
        else if (iso.rfind("HK-", 0) == 0)
            target = &other["香港"].outline;
        else if (iso.rfind("MO-", 0) == 0)
            target = &other["澳门"].outline;
        else if (iso.rfind("CN-", 0) == 0)
            target = &out.regions[std::size_t(byIso.at("CN-HI"))].outline; // 西沙群岛
        // Rings are appended, so several features can build up one region. A feature whose code
        // matches no branch leaves target null and is ignored.
        if (target)
            target->insert(target->end(), shape.begin(), shape.end());
    }
    for (auto& [name, land] : other) {
        land.name = name;
        out.otherLand.push_back(std::move(land));
    }
    // Stops before the last entry, the national one, which needs no outline of its own. The bounds
    // must be set here because regionAt tests them before the outline.
    for (std::size_t i = 0; i + 1 < out.regions.size(); ++i) {
        out.regions[i].bounds = BoundsOf(out.regions[i].outline);
        if (out.regions[i].outline.empty()) {
            error = "no outline for " + out.regions[i].label;
            return false;
        }
    }
    return true;
}

// Needs the regions already loaded with outlines and bounds, because every settlement looks up its
// region as it is added.
bool LoadSettlements(const fs::path& folder, SourceData& out, std::string& error)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadTsv(folder / "name_corrections.tsv", false, rows, error))
        return false;
    // Corrections are keyed by settlement id and read first, so each name can be replaced while
    // its row is processed. A repeated id keeps the last correction.
    std::map<long, std::string> corrected;
    for (const auto& r : rows)
        if (r.size() >= 2)
            corrected[std::stol(r[0])] = r[1];
    rows.clear();
    if (!ReadTsv(folder / "cn_places_geonames.tsv", true, rows, error))
        return false;
    static const std::map<std::string, SettlementLevel> levels = {
        {"PPLC", SettlementLevel::Capital},       {"PPLA", SettlementLevel::RegionSeat},
        {"PPLA2", SettlementLevel::CitySeat},     {"PPLA3", SettlementLevel::CountySeat},
        {"PPLA4", SettlementLevel::TownshipSeat}, {"PPL", SettlementLevel::Populated}};
    for (const auto& r : rows) {
        if (r.size() < 8)
            continue;
        // Rows with a feature code outside the table above are skipped, so they never reach
        // findCity.
        auto level = levels.find(r[5]);
        if (level == levels.end())
            continue;
        Settlement s;
        s.id = std::stol(r[0]);
        s.name = r[1];
        if (auto c = corrected.find(s.id); c != corrected.end())
            s.name = c->second;
        // The file has latitude before longitude, so the columns are swapped to put longitude in
        // x.
        s.point = {std::stod(r[4]), std::stod(r[3])};
        s.level = level->second;
        s.population = std::stol(r[7]);
        // Becomes 0 when the point lies in no region's outline; the settlement is kept all the
        // same.
        s.region = out.regionAt(s.point);
        out.settlements.push_back(std::move(s));
    }
    return true;
}

bool LoadTables(const fs::path& folder, SourceData& out, std::string& error)
{
    std::vector<std::vector<std::string>> rows;
    if (!ReadTsv(folder / "airports_cn_ourairports.tsv", true, rows, error))
        return false;
    // Takes only rows marked "yes" in the eighth column that also have a code in the second.
    // Latitude comes first here too, hence r[5] before r[4].
    for (const auto& r : rows)
        if (r.size() >= 8 && r[7] == "yes" && !r[1].empty())
            out.airports.push_back(
                {r[1], r[3], {std::stod(r[5]), std::stod(r[4])}, r[2] == "large_airport"});
    rows.clear();
    if (!ReadTsv(folder / "airport_names.tsv", false, rows, error))
        return false;
    for (const auto& r : rows)
        if (r.size() >= 2)
            out.airportNames[r[0]] = r[1];

    rows.clear();
    if (!ReadTsv(folder / "city_points.tsv", false, rows, error))
        return false;
    // Unlike the airport and settlement files, this one already lists x before y, so the columns
    // are not swapped.
    for (const auto& r : rows)
        if (r.size() >= 3)
            out.cityPoints[r[0]] = {std::stod(r[1]), std::stod(r[2])};

    rows.clear();
    if (!ReadTsv(folder / "districts.tsv", false, rows, error))
        return false;
    for (const auto& r : rows)
        if (r.size() >= 5)
            out.districts.push_back({std::stoi(r[0]), r[1], {std::stod(r[3]), std::stod(r[4])}});

    rows.clear();
    if (!ReadTsv(folder / "road_name_seeds.tsv", true, rows, error))
        return false;
    for (const auto& r : rows)
        if (r.size() >= 3 && !r[0].empty())
            out.streetNames[std::stoi(r[0])].push_back(r[2]);

    rows.clear();
    if (!ReadTsv(folder / "brands_cn_nsi.tsv", true, rows, error))
        return false;
    for (const auto& r : rows)
        if (r.size() >= 2) {
            // The prefix is removed so categories are keyed by the rest of the path:
            // "brands/shop/bakery" is stored under "shop/bakery". A value without the prefix is
            // used whole.
            const std::string prefix = "brands/";
            const std::string category =
                r[0].rfind(prefix, 0) == 0 ? r[0].substr(prefix.size()) : r[0];
            out.brands[category].push_back(r[1]);
        }
    return true;
}

std::vector<std::string> SplitList(const std::string& field)
{
    std::vector<std::string> items;
    // An empty field means no items. Without this test the loop would return a list holding one
    // empty string.
    if (field.empty())
        return items;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t bar = field.find('|', pos);
        items.push_back(field.substr(pos, bar - pos));
        if (bar == std::string::npos)
            return items;
        pos = bar + 1;
    }
}

// Succeeds only if the whole field is a number: "12" passes, while "12x", " 12" and an empty field
// fail. Unlike std::stoi it reports failure by its result and throws nothing.
template <class Number> bool ParseNumber(const std::string& field, Number& out)
{
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParsePlaceSite(const std::string& field, PlaceSite& out)
{
    static const std::map<std::string, PlaceSite> sites = {
        {"street", PlaceSite::Street},
        {"arterial", PlaceSite::Arterial},
        {"centre", PlaceSite::Centre},
        {"seat", PlaceSite::Seat},
        {"township", PlaceSite::Township},
        {"interchange", PlaceSite::Interchange},
        {"expressway_exit", PlaceSite::ExpresswayExit},
        {"expressway", PlaceSite::Expressway},
        {"park", PlaceSite::Park},
    };
    const auto it = sites.find(field);
    if (it == sites.end())
        return false;
    out = it->second;
    return true;
}

// Stricter than the other table loaders, which skip short rows: one malformed rule fails the whole
// load.
bool LoadPlaceRules(const fs::path& folder, SourceData& out, std::string& error)
{
    const fs::path path = folder / "place_rules.tsv";
    std::vector<std::vector<std::string>> rows;
    if (!ReadTsv(path, false, rows, error))
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        PlaceRule rule;
        int major = 0, sub = 0, rank = 0, capital = 0;
        // The column count is tested first, so short-circuiting protects the later indexes.
        // Numbers are parsed as int and range-checked before the narrowing casts below, where a
        // major of 300 would otherwise turn into 44.
        if (r.size() != 11 || !ParseNumber(r[0], major) || !ParseNumber(r[1], sub) ||
            !ParsePlaceSite(r[2], rule.where) || !ParseNumber(r[3], rule.perKm) ||
            !ParseNumber(r[4], rule.perTown) || !ParseNumber(r[5], rule.minimum) ||
            !ParseNumber(r[6], rank) || !ParseNumber(r[10], capital) || major < 0 || major > 255 ||
            sub < 0 || sub > 255 || rank < 0 || rank > 65535 || capital < 0 || capital > 1) {
            // Counts rules from 1, not lines of the file, since ReadTsv has already dropped
            // comments and blank lines.
            error = path.string() + ": malformed rule " + std::to_string(i + 1);
            return false;
        }
        rule.major = std::uint8_t(major);
        rule.sub = std::uint8_t(sub);
        rule.rank = std::uint16_t(rank);
        rule.templates = SplitList(r[7]);
        rule.brandCategories = SplitList(r[8]);
        rule.words = SplitList(r[9]);
        rule.capitalOnly = capital == 1;
        out.placeRules.push_back(std::move(rule));
    }
    return true;
}

} // namespace

const Region* SourceData::regionByCode(int code) const
{
    for (const Region& r : regions)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Valid for 1 to 32. The national entry's number 0 wraps to a huge index, so at() throws instead
// of returning a wrong region.
const Region& SourceData::regionByNumber(int number) const
{
    return regions.at(std::size_t(number - 1));
}

int SourceData::regionAt(Vec2 p) const
{
    // The cheap bounding box test comes before the full outline test. Number 0 is passed over, so
    // a point is never assigned to the national entry; if outlines overlap, the earlier region
    // wins.
    for (const Region& r : regions)
        if (r.number > 0 && r.bounds.contains(p) && Contains(r.outline, p))
            return r.number;
    return 0;
}

bool SourceData::findCity(const std::string& name, Vec2& point) const
{
    const Settlement* best = nullptr;
    // Suffixes are tried in order of preference, and the first one with any match ends the search.
    // For 吉林, a settlement named 吉林市 beats one named plain 吉林, whatever their levels or
    // populations.
    for (const char* suffix : {"市", "", "县", "区", "地区"}) {
        const std::string wanted = name + suffix;
        for (const Settlement& s : settlements) {
            if (s.name != wanted || s.level == SettlementLevel::TownshipSeat)
                continue;
            // Among settlements of the same name, the lower level value wins, then the larger
            // population. On a full tie the one loaded first stays.
            if (!best || s.level < best->level ||
                (s.level == best->level && s.population > best->population))
                best = &s;
        }
        if (best) {
            point = best->point;
            return true;
        }
    }
    // The hand-listed points are only a fallback, matched on the name exactly as given, without
    // suffixes. If this fails too, point is left untouched.
    if (auto it = cityPoints.find(name); it != cityPoints.end()) {
        point = it->second;
        return true;
    }
    return false;
}

// Natural Earth land around the regions, their own outline cut out (tools/samplemap/land).
bool LoadForeignLand(const fs::path& folder, SourceData& out, std::string& error)
{
    QJsonDocument doc;
    if (!ReadJson(folder / "land_ne10m_dp500m.geojson", doc, error))
        return false;
    for (const auto& value : doc.object().value("features").toArray()) {
        const QJsonObject geometry = value.toObject().value("geometry").toObject();
        if (geometry.value("type").toString() == "MultiPolygon") {
            // Each part is wrapped as a Polygon of its own, because PolygonOf would merge the
            // whole MultiPolygon into one ring list. Every land mass thus becomes a separate
            // entry.
            for (const auto& polygon : geometry.value("coordinates").toArray()) {
                QJsonObject single;
                single.insert("type", "Polygon");
                single.insert("coordinates", polygon);
                if (Polygon p = PolygonOf(single); !p.empty())
                    out.foreignLand.push_back(std::move(p));
            }
        } else if (Polygon p = PolygonOf(geometry); !p.empty()) {
            out.foreignLand.push_back(std::move(p));
        }
    }
    return true;
}

bool LoadSourceData(const fs::path& folder, SourceData& out, std::string& error)
{
    // Clears earlier contents, so loading again does not append to old data. After a failure, out
    // keeps whatever was loaded up to that point.
    out = SourceData{};
    return LoadRegions(folder, out, error) && LoadForeignLand(folder, out, error) &&
           LoadSettlements(folder, out, error) && LoadTables(folder, out, error) &&
           LoadPlaceRules(folder, out, error);
}

// Kept by hand alongside the loaders. Besides the twelve files that LoadSourceData opens, it names
// pinyin_initials.tsv and expressways.tsv, which none of the loaders above read.
std::vector<std::string> SourceFileNames()
{
    return {"regions.json",
            "provinces_ne10m_dp500m.geojson",
            "land_ne10m_dp500m.geojson",
            "cn_places_geonames.tsv",
            "name_corrections.tsv",
            "airports_cn_ourairports.tsv",
            "airport_names.tsv",
            "districts.tsv",
            "road_name_seeds.tsv",
            "brands_cn_nsi.tsv",
            "pinyin_initials.tsv",
            "expressways.tsv",
            "city_points.tsv",
            "place_rules.tsv"};
}

} // namespace samplemap
