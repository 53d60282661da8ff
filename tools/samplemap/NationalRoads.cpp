/*
 * Builds the country's long-distance roads and cuts them into pieces for one region.
 * BuildNationalRoads draws a winding line for each leg between the cities listed in
 * expressways.tsv, then joins pairs of seats of the same region that pass a distance limit and a
 * Gabriel test. Once all lines are in the list, SplitAtBorders rounds them, adds points where they
 * cross region outlines and tags each segment with its region. NationalRoadsIn relies on those
 * tags, so it needs roads that have been split. Each line takes its bends from a Random seeded
 * with its own names, so they don't depend on the other roads.
 */
#include "NationalRoads.h"

#include "Random.h"
#include "RoadNetwork.h"
#include "sheet/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace samplemap {
namespace {

using kelda::FeatureClass;

// A gently winding line from a to b: a sum of three sine bends, zero at both ends, with a
// point every `step` metres at most.
std::vector<Vec2> WindingLine(Vec2 a, Vec2 b, double step, Random& rng)
{
    const LocalMetric metric((a.y + b.y) / 2);
    const double length = metric.distance(a, b);
    // The spacing is measured along the straight line: 10100 m with a step of 2500 gives
    // ceil(4.04) = 5 pieces and 6 points. Short lines still get two pieces, so there is a middle
    // point to bend.
    const int n = std::max(2, int(std::ceil(length / step)));
    double k[3];
    // The amplitudes are fractions of the length, at most 0.05, 0.025 and about 0.017, so a 100 km
    // line strays less than 9.2 km to either side.
    for (int i = 0; i < 3; ++i)
        k[i] = rng.uniform(-0.05, 0.05) / (i + 1);
    // Direction and normal are taken in metres, since a degree of longitude and one of latitude
    // differ in length. The ends must differ, because the normal is divided by the length.
    const Vec2 dir{(b.x - a.x) * metric.metresPerDegreeX, (b.y - a.y) * metric.metresPerDegreeY};
    const Vec2 normal{-dir.y / length, dir.x / length};
    std::vector<Vec2> out;
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        double off = 0;
        for (int j = 0; j < 3; ++j)
            off += k[j] * std::sin((j + 1) * kelda::kPi * t);
        off *= length;
        out.push_back(metric.offset(Lerp(a, b, t), normal.x * off, normal.y * off));
    }
    // The sine of a rounded multiple of pi is not exactly zero, so the ends are put back by hand;
    // legs that share a city then meet at the same point.
    out.front() = a;
    out.back() = b;
    return out;
}

// Goes through the sheets' whole units and back to degrees, so points that fall on the same unit
// compare equal with == afterwards.
Vec2 Rounded(Vec2 p)
{
    const kelda::GeoPoint g = kelda::GeoPointFromDegrees(p.x, p.y);
    return {kelda::UnitsToDegrees(g.lon), kelda::UnitsToDegrees(g.lat)};
}

// Where segment p->q crosses the outline, as parameters along it.
void BorderCrossings(const Polygon& outline, Vec2 p, Vec2 q, std::vector<double>& out)
{
    for (const Ring& ring : outline)
        for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
            // Both ends of the segment are left out, as they are points of the road already. A
            // crossing at a ring corner can be reported by both edges that meet there.
            double t, u;
            if (SegmentCrossing(p, q, ring[i], ring[(i + 1) % n], t, u) && t > 0 && t < 1)
                out.push_back(t);
        }
}

// Splits the line at every crossing of a region outline, so every segment lies in one region
// and the sheets on both sides end their pieces of the road at the same points. The outlines
// are taken as the sheets store them, in whole units.
void SplitAtBorders(NationalRoad& road, const SourceData& data,
                    const std::map<int, Polygon>& storedOutlines)
{
    std::vector<Vec2> pts;
    std::vector<double> ts;
    for (std::size_t i = 0; i < road.points.size(); ++i) {
        const Vec2 q = Rounded(road.points[i]);
        if (!pts.empty()) {
            const Vec2 p = pts.back();
            ts.clear();
            // Regions whose bounds don't touch the segment's own box are skipped. Each region with
            // a positive number needs an entry in storedOutlines, or at() throws.
            for (const Region& r : data.regions)
                if (r.number > 0 && std::max(p.x, q.x) >= r.bounds.minX &&
                    std::min(p.x, q.x) <= r.bounds.maxX && std::max(p.y, q.y) >= r.bounds.minY &&
                    std::min(p.y, q.y) <= r.bounds.maxY)
                    BorderCrossings(storedOutlines.at(r.number), p, q, ts);
            // Crossings arrive region by region, not in driving order, and an outline shared by
            // two regions gives its crossing twice.
            std::sort(ts.begin(), ts.end());
            for (double t : ts)
                pts.push_back(Rounded(Lerp(p, q, t)));
        }
        pts.push_back(q);
    }
    road.points.clear();
    // Drops repeated neighbours, which come from shared outlines and from points that round to the
    // same unit, so no segment has zero length.
    for (Vec2 p : pts)
        if (road.points.empty() || road.points.back().x != p.x || road.points.back().y != p.y)
            road.points.push_back(p);
    road.segmentRegion.clear();
    // Segments have been cut at the outlines, so the region at the middle stands for the whole
    // segment. There is one entry fewer than there are points.
    for (std::size_t i = 0; i + 1 < road.points.size(); ++i)
        road.segmentRegion.push_back(data.regionAt(Lerp(road.points[i], road.points[i + 1], 0.5)));
}

std::string FirstCharacter(const std::string& utf8)
{
    // The lead byte of a UTF-8 character tells its length: 0xE5 falls in the three-byte range. An
    // empty string yields an empty string.
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(utf8.empty() ? 0 : utf8[0]);
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return utf8.substr(0, n);
}

} // namespace

bool BuildNationalRoads(const std::filesystem::path& dataFolder, const SourceData& data,
                        std::vector<NationalRoad>& out, std::string& error)
{
    std::ifstream in(dataFolder / "expressways.tsv");
    if (!in) {
        error = "cannot read expressways.tsv";
        return false;
    }
    out.clear();
    std::set<std::string> legs; // class + the two end points, so a shared leg is built once
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string number, name, cls, chain;
        std::getline(fields, number, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, cls, '\t');
        std::getline(fields, chain, '\t');
        const bool motorway = cls == "motorway";
        std::vector<std::string> cities;
        std::istringstream parts(chain);
        for (std::string c; std::getline(parts, c, '-');)
            cities.push_back(c);
        for (std::size_t i = 0; i + 1 < cities.size(); ++i) {
            Vec2 a, b;
            if (!data.findCity(cities[i], a) || !data.findCity(cities[i + 1], b)) {
                error = "expressways.tsv: unknown city in " + number + " " + cities[i] + "-" +
                        cities[i + 1];
                return false;
            }
            // The two cities are put in sorted order, so A-B and B-A give one key and the first
            // line to list the leg gives it its number and name. The class is part of the key, so
            // a motorway and a trunk road may join the same pair.
            const std::string legKey =
                cls + (cities[i] < cities[i + 1] ? cities[i] + "-" + cities[i + 1]
                                                 : cities[i + 1] + "-" + cities[i]);
            if (!legs.insert(legKey).second)
                continue;
            Random rng(number + cities[i] + cities[i + 1]);
            NationalRoad road;
            road.cls = motorway ? FeatureClass::Motorway : FeatureClass::Trunk;
            road.grade = motorway ? kExpressway : kArterial;
            road.name = number + name;
            road.points = WindingLine(a, b, motorway ? 2500 : 2000, rng);
            out.push_back(std::move(road));
        }
    }

    // Provincial roads: a Gabriel graph over the province and city seats of each region.
    std::vector<const Settlement*> seats;
    for (const Settlement& s : data.settlements)
        if (s.region > 0 &&
            (s.level == SettlementLevel::Capital || s.level == SettlementLevel::RegionSeat ||
             s.level == SettlementLevel::CitySeat))
            seats.push_back(&s);
    for (std::size_t i = 0; i < seats.size(); ++i)
        for (std::size_t j = i + 1; j < seats.size(); ++j) {
            const Settlement& a = *seats[i];
            const Settlement& b = *seats[j];
            if (a.region != b.region)
                continue;
            const LocalMetric metric((a.point.y + b.point.y) / 2);
            const double d = metric.distance(a.point, b.point);
            if (d < 15000 || d > 300000)
                continue;
            const Vec2 mid = Lerp(a.point, b.point, 0.5);
            // The pair is joined when no other seat lies inside the circle that has the two as its
            // diameter. For seats 100 km apart, a third one 40 km from the middle rules the road
            // out and one at 60 km doesn't. Seats of other regions count here too.
            bool gabriel = true;
            for (const Settlement* c : seats)
                if (c != &a && c != &b && metric.distance(c->point, mid) < d / 2) {
                    gabriel = false;
                    break;
                }
            if (!gabriel)
                continue;
            Random rng("S" + a.name + b.name);
            NationalRoad road;
            road.cls = FeatureClass::Primary;
            road.grade = kArterial;
            road.name = FirstCharacter(a.name) + FirstCharacter(b.name) + "公路";
            road.points = WindingLine(a.point, b.point, 2000, rng);
            out.push_back(std::move(road));
        }

    std::map<int, Polygon> storedOutlines;
    for (const Region& r : data.regions)
        if (r.number > 0) {
            Polygon& rounded = storedOutlines[r.number];
            for (const Ring& ring : r.outline) {
                rounded.emplace_back();
                for (Vec2 p : ring)
                    rounded.back().push_back(Rounded(p));
            }
        }
    for (NationalRoad& road : out)
        SplitAtBorders(road, data, storedOutlines);
    return true;
}

std::vector<NationalRoad> NationalRoadsIn(const std::vector<NationalRoad>& roads, int region)
{
    std::vector<NationalRoad> out;
    for (const NationalRoad& road : roads) {
        NationalRoad piece;
        // Ends the current run and empties it for the next one; class, name and grade stay. A run
        // without segments has no points and is not stored.
        auto flush = [&](bool atBorder) {
            piece.endsAtBorder = atBorder;
            if (piece.points.size() >= 2)
                out.push_back(piece);
            piece.points.clear();
            piece.segmentRegion.clear();
        };
        piece.cls = road.cls;
        piece.name = road.name;
        piece.grade = road.grade;
        for (std::size_t i = 0; i < road.segmentRegion.size(); ++i) {
            // With tags 3, 3, 0, 3 and region 3, the first piece takes points 0 to 2 and ends at
            // the border, the second takes points 3 to 4 and starts there.
            if (road.segmentRegion[i] != region) {
                flush(true);
                continue;
            }
            if (piece.points.empty()) {
                piece.points.push_back(road.points[i]);
                piece.startsAtBorder = i > 0;
            }
            piece.points.push_back(road.points[i + 1]);
            piece.segmentRegion.push_back(region);
        }
        flush(false);
    }
    return out;
}

} // namespace samplemap
