/*
 * Generates named points of interest for one city and reads fixed landmarks from a text file.
 * cityPlaces walks the roads once to collect street sites, motorway exits, interchanges and
 * expressway points. It then runs the place rules in order: the fill lambda turns templates into
 * names, and the add lambda refuses unusable or repeated ones. The draws in cityPlaces share one
 * random stream seeded from the caller's text, so adding, removing or reordering a draw or a rule
 * changes the places that follow.
 */
#include "Places.h"

#include "StreetNames.h"
#include "sheet/GeoMath.h"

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

struct Site
{
    Vec2 point;
    std::string road;
    int number = 0;
};

// The search resumes after the inserted value, so a value that contains the token cannot loop for
// ever: replacing "a" with "aa" in "ba" gives "baa" and stops.
std::string Replace(std::string text, const std::string& token, const std::string& value)
{
    for (std::size_t pos = text.find(token); pos != std::string::npos;
         pos = text.find(token, pos + value.size()))
        text.replace(pos, token.size(), value);
    return text;
}

std::string ShortDistrict(const std::string& name)
{
    // 新区 has to be tested before 区, or 浦东新区 would shorten to 浦东新 instead of 浦东. A name of two
    // characters such as 城区 stays whole, because a single character would be left.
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

// Appends to out without clearing it. Columns are sheet, major, sub, name, longitude and latitude,
// separated by tabs; empty lines and lines starting with # are skipped. The number columns must
// hold numbers, because std::stoi and std::stod signal bad text by exception and not through
// error.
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

// Draws a first digit from 5 to 8 and fills up with random digits: 010 has three characters and
// gets 8 local digits, 0311 has four and gets 7. The number of draws thus depends on the area
// code.
std::string PlaceGenerator::PhoneNumber(const std::string& areaCode, Random& rng)
{
    std::string local = std::to_string(rng.range(5, 8));
    const int digits = areaCode.size() <= 3 ? 8 : 7;
    while (int(local.size()) < digits)
        local += char('0' + rng.below(10));
    return areaCode + "-" + local;
}

// ctx needs roads and landmarks set, and districtNames must match districtSeats index by index. A
// name used by an earlier rule is closed to later ones. extra raises the target count, except for
// rules placed at Centre or Seat.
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
    // Road indexes by exact point. JoinCrossings puts the same point into both polylines at a
    // junction, so two entries under one key mean that roads meet there.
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
    // A junction comes up again for each road through it; the first visit records it and the rest
    // are skipped.
    std::set<std::uint64_t> seenJunction;
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const Road& road = roads[r];
        const bool lattice = road.grade <= kArterial && road.cls != FeatureClass::Service;
        int number = 1;
        // Distance from the last site to the end of its segment, so that the 40 m spacing runs on
        // past a bend: a 100 m segment has sites at 40 and 80, carry becomes 20, and the next
        // segment starts at 20.
        double carry = 0;
        for (std::size_t i = 0; i + 1 < road.points.size(); ++i) {
            const Vec2 a = deg(road.points[i]), b = deg(road.points[i + 1]);
            const double len = metric.distance(a, b);
            if (lattice && !road.name.empty() && Contains(ctx.zone, Lerp(a, b, 0.5))) {
                streetKm += len / 1000;
                const Vec2 dir{(b.x - a.x) * metric.metresPerDegreeX / len,
                               (b.y - a.y) * metric.metresPerDegreeY / len};
                for (double d = 40 - carry; d < len; d += 40) {
                    // Side 0 lies 22 m to the left of the direction in which the points run and
                    // takes the odd number, side 1 lies to the right and takes the even one: 1 and
                    // 2, then 3 and 4.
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
                    // The first road that is not a motorway gives the name until an arterial
                    // replaces it.
                    if (otherName.empty() || roads[q].grade == kArterial)
                        otherName = roads[q].name;
                }
                limited = limited || roads[q].grade >= kLimitedAccess;
                arterialRoad = arterialRoad || roads[q].grade == kArterial;
            }
            if (motorway && other) {
                std::string exitName = motorwayName;
                // Both names travel in one string and are split at the first | in the
                // ExpresswayExit branch, so a motorway's name must not contain that sign.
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
    // Decides whether a candidate becomes a place. An empty name, the sign that fill gave up, is
    // refused. The name is recorded before its initials are checked, so one that fails there stays
    // blocked. District, address and phone are filled in when still unset, and the phone number is
    // drawn after the checks, so a refusal costs no random numbers here.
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
    auto brandOf = [&](const PlaceRule& rule) -> std::string {
        // Pooling the brands of the rule's categories before drawing gives each entry the same
        // chance, whatever the size of its category. An empty pool draws nothing and makes fill
        // give up.
        std::vector<const std::string*> names;
        for (const std::string& cat : rule.brandCategories)
            if (auto it = data_.brands.find(cat); it != data_.brands.end())
                for (const std::string& b : it->second)
                    if (pinyin_.isCommonText(b))
                        names.push_back(&b);
        return names.empty() ? std::string() : *names[rng.below(std::uint32_t(names.size()))];
    };
    // Expands a template, or returns an empty string when it needs something that the caller or
    // the rule does not supply. {b} is a brand, {x} a word of the rule, {p} another region, {t}
    // the township, {r} the road, {s} its stem, {D} and {d} the full and short district, {c} the
    // city and {n} a numeral from 1 to 9.
    auto fill = [&](const PlaceRule& rule, const std::string& tmpl, const std::string& road,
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
        // range is evaluated even when the template has no {n}; making the draw conditional would
        // shift the places after it.
        name = Replace(name, "{n}", ChineseNumber(rng.range(1, 9)));
        return name;
    };

    for (const PlaceRule& rule : data_.placeRules) {
        if (rule.capitalOnly && !ctx.nationalCapital)
            continue;
        GeneratedPlace base;
        base.major = rule.major;
        base.sub = rule.sub;
        base.rank = rule.rank;

        // Fixed places: landmarks of the city, parks, interchanges, exits.
        for (const Landmark& m : *ctx.landmarks)
            if (m.sheet == ctx.cityShort && m.major == rule.major && m.sub == rule.sub) {
                // Landmarks go before the rule's generated places and so claim their names first.
                GeneratedPlace p = base;
                p.point = m.point;
                p.name = m.name;
                p.rank = std::uint16_t(rule.rank + 20);
                add(p, "");
            }
        if (rule.where == PlaceSite::Park && rule.templates.empty())
            for (std::size_t i = 0; i < ctx.parks.size(); ++i) {
                GeneratedPlace p = base;
                p.point = ctx.parks[i];
                p.name = ctx.parkNames[i];
                add(p, "");
            }
        if (rule.where == PlaceSite::Interchange)
            for (const auto& [point, road] : interchanges) {
                GeneratedPlace p = base;
                p.point = point;
                // A street that meets several limited-access roads yields the same name each time,
                // so add keeps the first interchange and drops the others.
                p.name = StreetNames::Stem(road) + "桥";
                add(p, road);
            }
        if (rule.where == PlaceSite::ExpresswayExit)
            for (const auto& [point, names] : exits) {
                const std::string motorway = names.substr(0, names.find('|'));
                const std::string cross = names.substr(names.find('|') + 1);
                std::string shortName = motorway;
                // Strips the leading route number: G6京藏高速 loses G and 6, and becomes 京藏 once the
                // suffix goes. The cast is needed because std::isalnum is undefined for negative
                // char values.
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
        // The target grows with street length: perKm 0.5 on 100 km gives 75, and a minimum of 2
        // and an extra of 1 make 78.
        int wanted = int(std::lround(kDensity * rule.perKm * streetKm)) + rule.minimum +
                     (rule.where == PlaceSite::Centre || rule.where == PlaceSite::Seat ? 0 : extra);
        const std::vector<Site>* sites = rule.where == PlaceSite::Arterial ? &arterial
                                         : rule.where == PlaceSite::Centre ? &centre
                                                                           : &street;
        if (rule.where == PlaceSite::Seat) {
            // Seat rules ignore the target: each template is tried once per district seat, moved
            // by up to 150 m along both axes. Without a road or township, templates with {r}, {s}
            // or {t} produce nothing.
            for (std::size_t d = 0; d < ctx.districtSeats.size(); ++d)
                for (const std::string& tmpl : rule.templates) {
                    GeneratedPlace p = base;
                    p.point = metric.offset(ctx.districtSeats[d], rng.uniform(-150, 150),
                                            rng.uniform(-150, 150));
                    p.district = int(d);
                    p.name = fill(rule, tmpl, "", "", int(d));
                    add(p, "");
                }
            continue;
        }
        if (rule.where == PlaceSite::Expressway) {
            // A refused name does not raise n, so the cap of 50 tries ends the loop when names run
            // out. Places are named after the nearest township, so the first template must contain
            // {t}.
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
            // A refused name uses up a try: with wanted at 10 the loop ends after 250 tries at the
            // latest, so a rule with few possible names falls short of its target instead of
            // running on.
            const Site& site = (*sites)[rng.below(std::uint32_t(sites->size()))];
            const std::string& tmpl =
                rule.templates[rng.below(std::uint32_t(rule.templates.size()))];
            GeneratedPlace p = base;
            p.point = site.point;
            p.district = districtOf(site.point);
            p.name = fill(rule, tmpl, site.road, "", p.district);
            if (add(p, site.road + std::to_string(site.number) + "号"))
                ++n;
        }
        // Township sites.
        if (rule.perTown > 0 || rule.where == PlaceSite::Township) {
            for (const Settlement* town : ctx.townships) {
                // The fraction of perTown becomes a chance: 1.3 gives one place, and a second one
                // with a probability of 30 percent.
                const double count = rule.perTown;
                int k = int(count);
                if (rng.chance(count - k))
                    ++k;
                for (int i = 0; i < k; ++i) {
                    // Templates without {t} are sorted out first, because fill would turn them
                    // into empty names here and there is no second try to make up for them.
                    std::vector<const std::string*> townTemplates;
                    for (const std::string& t : rule.templates)
                        if (t.find("{t}") != std::string::npos)
                            townTemplates.push_back(&t);
                    if (townTemplates.empty())
                        break;
                    GeneratedPlace p = base;
                    p.point =
                        metric.offset(town->point, rng.uniform(-400, 400), rng.uniform(-400, 400));
                    p.district = districtOf(town->point);
                    p.name =
                        fill(rule, *townTemplates[rng.below(std::uint32_t(townTemplates.size()))],
                             "", town->name, p.district);
                    add(p, town->name);
                }
            }
        }
    }
    return out;
}

} // namespace samplemap
