/*
 * Simulates a 20-minute drive with a satellite receiver and writes it as NMEA sentences.
 * WriteDriveLog lays out stops around a centre, PlanRoute joins them by the quickest way over the
 * road graph, and Drive turns that route into one position, speed and course per second. For each
 * second SkyAt works out the satellites in view, Dops rates the geometry of those used, and the
 * results are formatted and given a checksum by NmeaSentence. A single Random serves the drive,
 * the position noise and the sky in turn, so one more or one fewer draw changes the values that
 * follow it.
 */
#include "NmeaLog.h"

#include "Random.h"
#include "sheet/GeoMath.h"
#include "sheet/SheetBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <queue>

namespace samplemap {
namespace {

using kelda::FeatureClass;

// Also the number of samples Drive returns, as it makes one per second.
constexpr int kDriveSeconds = 20 * 60;

// --- Route over the joined roads -----------------------------------------------------------

struct Step
{
    Vec2 point;
    double capKmh; // speed limit on the way to the next point
    bool junction; // the point is a node of the graph
    bool lights;   // a junction with an arterial: may stop at a red light
};

// A speedKmh of zero means the road has none of its own and takes the default of its class. The
// same value weighs the route and limits the drive, so planning and driving agree.
double SpeedOf(const Road& r)
{
    const double v = r.speedKmh ? r.speedKmh : kelda::SheetBuilder::DefaultSpeedKmh(r.cls);
    return std::min(v, 70.0);
}

bool PlanRoute(const std::vector<Road>& roads, const std::vector<Vec2>& stops,
               std::vector<Step>& out, std::string& error)
{
    const RoadGraph g = GraphOf(roads);
    auto deg = [](kelda::GeoPoint p) {
        return Vec2{kelda::UnitsToDegrees(p.lon), kelda::UnitsToDegrees(p.lat)};
    };
    struct Out
    {
        std::uint32_t arc;
        bool reverse;
    };
    // Lists the ways out of each node. An arc open in both directions appears at both its ends, a
    // one-way arc at just one.
    std::vector<std::vector<Out>> adjacency(g.nodes.size());
    std::vector<double> seconds(g.arcs.size());
    for (std::uint32_t a = 0; a < g.arcs.size(); ++a) {
        const auto& arc = g.arcs[a];
        const Road& road = roads[arc.road];
        double metres = 0;
        for (std::uint32_t i = arc.first; i < arc.last; ++i)
            metres += kelda::DistanceMetres(road.points[i], road.points[i + 1]);
        // Travel time in seconds, since km/h divided by 3.6 is m/s: 1000 m at 60 km/h costs 60 s.
        seconds[a] = metres / (SpeedOf(road) / 3.6);
        // Local drives stay off the expressways.
        if (road.cls == FeatureClass::Motorway)
            seconds[a] *= 10;
        if (arc.forward)
            adjacency[arc.from].push_back({a, false});
        if (arc.backward)
            adjacency[arc.to].push_back({a, true});
    }
    auto nearestNode = [&](Vec2 p) {
        const LocalMetric metric(p.y);
        std::uint32_t best = 0;
        double bestD = 1e300;
        for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
            // Nodes with fewer than two ways out are passed over, which keeps a stop off a dead
            // end where the drive would have to turn round.
            if (adjacency[n].size() < 2)
                continue;
            const double d = metric.distance(deg(g.nodes[n]), p);
            if (d < bestD) {
                bestD = d;
                best = n;
            }
        }
        return best;
    };

    std::vector<Out> path;
    for (std::size_t leg = 0; leg + 1 < stops.size(); ++leg) {
        const std::uint32_t from = nearestNode(stops[leg]), to = nearestNode(stops[leg + 1]);
        std::vector<double> best(g.nodes.size(), 1e300);
        std::vector<Out> via(g.nodes.size(), {0, false});
        using Item = std::pair<double, std::uint32_t>;
        // Dijkstra's search by travel time. std::greater puts the smallest time on top, which the
        // early stop at the target depends on.
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        best[from] = 0;
        queue.push({0, from});
        while (!queue.empty()) {
            const auto [d, n] = queue.top();
            queue.pop();
            // A node is queued again each time its time improves, and the older entries stay
            // behind; they are recognised here by their larger time.
            if (d > best[n])
                continue;
            if (n == to)
                break;
            for (const Out& o : adjacency[n]) {
                const auto& arc = g.arcs[o.arc];
                const std::uint32_t next = o.reverse ? arc.from : arc.to;
                const double nd = d + seconds[o.arc];
                if (nd < best[next]) {
                    best[next] = nd;
                    via[next] = o;
                    queue.push({nd, next});
                }
            }
        }
        if (best[to] >= 1e300) {
            error = "no route between the drive's stops";
            return false;
        }
        std::vector<Out> legPath;
        // Follows the arcs back from the target, so the leg comes out in reverse and is appended
        // from its end. If both stops fall on the same node, the leg is empty.
        for (std::uint32_t n = to; n != from;) {
            const Out o = via[n];
            legPath.push_back(o);
            n = o.reverse ? g.arcs[o.arc].to : g.arcs[o.arc].from;
        }
        path.insert(path.end(), legPath.rbegin(), legPath.rend());
    }

    out.clear();
    for (const Out& o : path) {
        const auto& arc = g.arcs[o.arc];
        const Road& road = roads[arc.road];
        std::vector<Vec2> pts;
        // An arc's last point is included, because first and last are both indices of points on
        // the road.
        for (std::uint32_t i = arc.first; i <= arc.last; ++i)
            pts.push_back(deg(road.points[i]));
        if (o.reverse)
            std::reverse(pts.begin(), pts.end());
        bool lights = false;
        const std::uint32_t endNode = o.reverse ? arc.from : arc.to;
        // One arterial among the ways out of the end node is enough for the junction to have
        // lights.
        for (const Out& other : adjacency[endNode])
            lights = lights || roads[g.arcs[other.arc].road].grade >= kArterial;
        // Each arc begins at the point where the one before it ended, so that point is skipped
        // except on the first arc.
        for (std::size_t i = out.empty() ? 0 : 1; i < pts.size(); ++i) {
            const bool last = i + 1 == pts.size();
            out.push_back({pts[i], SpeedOf(road), i == 0 || last, last && lights});
        }
    }
    if (out.size() < 2) {
        error = "the drive's route is empty";
        return false;
    }
    return true;
}

// --- Driving ---------------------------------------------------------------------------------

struct Sample
{
    Vec2 point;
    double speedKmh;
    double course;
};

// Compass course from a to b in degrees: east comes first in atan2, so north is 0 and east 90. Due
// west comes out as -90 and is returned as 270.
double Heading(Vec2 a, Vec2 b, const LocalMetric& m)
{
    const double e = (b.x - a.x) * m.metresPerDegreeX, n = (b.y - a.y) * m.metresPerDegreeY;
    double h = std::atan2(e, n) / kelda::kRadiansPerDegree;
    return h < 0 ? h + 360 : h;
}

// Builds a speed for each metre of the route, then walks along it and notes where the car is at
// each full second. The limits are set first, the two passes for acceleration and braking smooth
// them, and the clock runs last.
std::vector<Sample> Drive(const std::vector<Step>& route, Random& rng)
{
    const LocalMetric metric(route.front().point.y);
    // Cumulative distance of each route point.
    std::vector<double> at(route.size(), 0);
    for (std::size_t i = 1; i < route.size(); ++i)
        at[i] = at[i - 1] + metric.distance(route[i - 1].point, route[i].point);
    const double total = at.back();
    // A route of 812.4 m gives n = 813, and the arrays hold one entry more for the end point.
    const std::size_t n = std::size_t(total) + 1; // one-metre steps
    std::vector<double> cap(n + 1, 0);
    std::vector<int> dwell(n + 1, 0);
    // Cruising speed is 85 % of the limit: 70 km/h becomes 59.5 km/h, about 16.5 m/s. Both ends of
    // a segment are included, so no metre between two points is left at zero, which would halt the
    // car there.
    for (std::size_t i = 0; i + 1 < route.size(); ++i)
        for (std::size_t s = std::size_t(at[i]); s <= std::min(n, std::size_t(at[i + 1])); ++s)
            cap[s] = std::max(cap[s], route[i].capKmh * 0.85 / 3.6);
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        const std::size_t s = std::size_t(at[i]);
        // remainder folds the difference into -180 to 180, so a change from 350 to 10 degrees
        // counts as a turn of 20 and not 340.
        const double turn =
            std::abs(std::remainder(Heading(route[i].point, route[i + 1].point, metric) -
                                        Heading(route[i - 1].point, route[i].point, metric),
                                    360.0));
        if (route[i].junction && turn > 50)
            cap[s] = std::min(cap[s], 16 / 3.6);
        else if (turn > 25)
            cap[s] = std::min(cap[s], 32 / 3.6);
        // About three in ten of the lights are red. A cap of zero makes the braking pass slow the
        // car down ahead of the stop, and dwell holds the seconds it waits.
        if (route[i].lights && rng.chance(0.3)) {
            cap[s] = 0;
            dwell[s] = rng.range(12, 45);
        }
    }
    cap[0] = 0;
    cap[n] = 0;
    // Accelerate at most 1.3 m/s2, brake at most 2.2 m/s2.
    std::vector<double> v(cap);
    // Uses v² = u² + 2as over one metre, so a car at rest reaches sqrt(2.6), about 1.6 m/s, after
    // the first one. The backward pass does the same for braking. Both can only lower a speed, so
    // the caps still hold afterwards.
    for (std::size_t s = 1; s <= n; ++s)
        v[s] = std::min(v[s], std::sqrt(v[s - 1] * v[s - 1] + 2 * 1.3));
    for (std::size_t s = n; s-- > 0;)
        v[s] = std::min(v[s], std::sqrt(v[s + 1] * v[s + 1] + 2 * 2.2));

    auto pointAt = [&](double d) {
        // upper_bound finds the first route point beyond d, so d lies on the segment that ends
        // there. At or past the end the last segment is used, and t is clamped to stay on it.
        const std::size_t i = std::min<std::size_t>(
            std::size_t(std::upper_bound(at.begin(), at.end(), d) - at.begin()), at.size() - 1);
        const std::size_t k = i == 0 ? 1 : i;
        const double len = at[k] - at[k - 1];
        const double t = len > 0 ? std::clamp((d - at[k - 1]) / len, 0.0, 1.0) : 0.0;
        return std::pair{Lerp(route[k - 1].point, route[k].point, t),
                         Heading(route[k - 1].point, route[k].point, metric)};
    };

    std::vector<Sample> out;
    double s = 0, clock = 0, nextSample = 0, course = pointAt(0).second;
    // Writes a sample for each full second the clock has reached, at the current s, so it must be
    // called before the clock moves on. At 16 m/s about sixteen metres go by between samples; at a
    // crawl one metre can yield several.
    auto emit = [&](double speed) {
        while (nextSample <= clock && int(out.size()) < kDriveSeconds) {
            const auto [p, h] = pointAt(s);
            // A standing car keeps its last course instead of taking that of the road ahead.
            if (speed > 0.5)
                course = h;
            out.push_back({p, speed * 3.6, course});
            nextSample += 1;
        }
    };
    for (int i = 0; i < 5; ++i) { // standing while the receiver settles
        emit(0);
        clock += 1;
    }
    for (std::size_t k = 0; k < n && int(out.size()) < kDriveSeconds; ++k) {
        if (dwell[k]) {
            for (int w = 0; w < dwell[k]; ++w) {
                emit(0);
                clock += 1;
            }
        }
        // The floor of 0.05 m/s avoids dividing by zero where two neighbouring metres both have
        // speed zero.
        const double avg = std::max((v[k] + v[k + 1]) / 2, 0.05);
        emit(v[k]);
        clock += 1 / avg;
        s = double(k + 1);
    }
    while (int(out.size()) < kDriveSeconds) { // parked at the end
        emit(0);
        clock += 1;
    }
    return out;
}

// --- Satellites ------------------------------------------------------------------------------

struct Satellite
{
    int prn;
    // raan turns the orbital plane about the earth's axis; phase is the satellite's angle along
    // its orbit at time zero.
    double raan, phase; // radians
};

std::vector<Satellite> Constellation()
{
    // Six orbital planes of five satellites each, as the constellation is flown today.
    static const int prns[30] = {9,  4,  2,  31, 8,  13, 15, 25, 17, 1, 20, 22, 5,  11, 28,
                                 12, 10, 30, 23, 29, 24, 19, 6,  26, 7, 3,  14, 18, 16, 21};
    // The planes lie 60 degrees apart and the satellites within one 72 degrees apart. Each plane
    // is shifted by a further 36 degrees, so satellites of neighbouring planes don't line up.
    std::vector<Satellite> sats;
    for (int plane = 0; plane < 6; ++plane)
        for (int slot = 0; slot < 5; ++slot)
            sats.push_back({prns[plane * 5 + slot], (plane * 60 + 17) * kelda::kRadiansPerDegree,
                            (slot * 72 + plane * 36 + 11) * kelda::kRadiansPerDegree});
    return sats;
}

struct Seen
{
    // Both angles are in degrees, with azimuth clockwise from north. A satellite with snr 0 is
    // still in view and stays in the list.
    int prn;
    double elevation, azimuth, snr; // snr 0: not tracked
};

// Places each satellite on a circular orbit, turns it into a frame that rotates with the earth,
// and takes its direction as seen from a point on a spherical earth. Distances are in kilometres
// throughout.
std::vector<Seen> SkyAt(double secondsSinceStart, Vec2 where, Random& rng)
{
    constexpr double a = 26559.7, inclination = 55 * kelda::kRadiansPerDegree;
    constexpr double period = 43082.0, earthRate = 7.2921151467e-5;
    constexpr double earthRadius = kelda::kEarthMeanRadiusMetres / 1000; // km, as the orbits
    const double t = secondsSinceStart + 7200; // the log starts at 02:00 UTC
    const double lat = where.y * kelda::kRadiansPerDegree, lon = where.x * kelda::kRadiansPerDegree;
    const double ox = earthRadius * std::cos(lat) * std::cos(lon);
    const double oy = earthRadius * std::cos(lat) * std::sin(lon);
    const double oz = earthRadius * std::sin(lat);
    const double theta = earthRate * t + 1.7;
    std::vector<Seen> out;
    for (const Satellite& sat : Constellation()) {
        const double u = sat.phase + 2 * kelda::kPi * t / period;
        const double xi = a * (std::cos(u) * std::cos(sat.raan) -
                               std::sin(u) * std::cos(inclination) * std::sin(sat.raan));
        const double yi = a * (std::cos(u) * std::sin(sat.raan) +
                               std::sin(u) * std::cos(inclination) * std::cos(sat.raan));
        const double zi = a * std::sin(u) * std::sin(inclination);
        // Undoes the earth's rotation up to time t, so the satellite and the observer, who is
        // fixed by latitude and longitude, share one frame.
        const double x = std::cos(theta) * xi + std::sin(theta) * yi;
        const double y = -std::sin(theta) * xi + std::cos(theta) * yi;
        const double dx = x - ox, dy = y - oy, dz = zi - oz;
        // Projects the line of sight on the observer's east, north and up directions, from which
        // elevation and azimuth follow.
        const double e = -std::sin(lon) * dx + std::cos(lon) * dy;
        const double nn = -std::sin(lat) * std::cos(lon) * dx - std::sin(lat) * std::sin(lon) * dy +
                          std::cos(lat) * dz;
        const double up = std::cos(lat) * std::cos(lon) * dx + std::cos(lat) * std::sin(lon) * dy +
                          std::sin(lat) * dz;
        const double el = std::atan2(up, std::hypot(e, nn)) / kelda::kRadiansPerDegree;
        if (el < 0)
            continue;
        double az = std::atan2(e, nn) / kelda::kRadiansPerDegree;
        if (az < 0)
            az += 360;
        // Signal grows with elevation; low satellites are often hidden by buildings.
        double snr = 22 + 26 * std::pow(std::sin(el * kelda::kRadiansPerDegree), 0.5) +
                     1.5 * std::sin(t / 37.0 + sat.prn) + rng.uniform(-1, 1);
        const bool shadowed = el < 12 && std::sin(t / 23.0 + sat.prn * 1.7) > 0.6;
        if (el < 5 || shadowed)
            snr = 0;
        out.push_back({sat.prn, el, az, std::round(snr)});
    }
    // The order by prn decides which satellites WriteDriveLog picks first for the fix and how they
    // are spread over the GSV sentences.
    std::sort(out.begin(), out.end(), [](const Seen& x, const Seen& y) { return x.prn < y.prn; });
    return out;
}

// Dilution of precision from the line-of-sight vectors of the satellites in the fix.
bool Dops(const std::vector<Seen>& used, double& pdop, double& hdop, double& vdop)
{
    // The left half gathers the normal matrix of the unknowns east, north, up and receiver clock.
    // The right half starts as the identity and holds the inverse after the elimination.
    double m[4][8] = {};
    for (const Seen& s : used) {
        const double el = s.elevation * kelda::kRadiansPerDegree,
                     az = s.azimuth * kelda::kRadiansPerDegree;
        const double row[4] = {std::cos(el) * std::sin(az), std::cos(el) * std::cos(az),
                               std::sin(el), 1};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] += row[i] * row[j];
    }
    for (int i = 0; i < 4; ++i)
        m[i][4 + i] = 1;
    for (int c = 0; c < 4; ++c) { // Gauss-Jordan with partial pivoting
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(m[r][c]) > std::abs(m[p][c]))
                p = r;
        // A pivot this small means the directions don't fix all four unknowns. The three results
        // are then left as the caller set them.
        if (std::abs(m[p][c]) < 1e-12)
            return false;
        for (int k = 0; k < 8; ++k)
            std::swap(m[c][k], m[p][k]);
        const double d = m[c][c];
        for (int k = 0; k < 8; ++k)
            m[c][k] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const double f = m[r][c];
                for (int k = 0; k < 8; ++k)
                    m[r][k] -= f * m[c][k];
            }
    }
    // The inverse's diagonal holds the variance factors: the first two are horizontal, the third
    // vertical. The clock's is left out, so pdop² = hdop² + vdop².
    hdop = std::sqrt(m[0][4] + m[1][5]);
    vdop = std::sqrt(m[2][6]);
    pdop = std::sqrt(m[0][4] + m[1][5] + m[2][6]);
    return true;
}

// A number with `decimals` places, zero-padded to `width` characters.
std::string Fixed(double value, int width, int decimals)
{
    // The width counts the decimal point and the decimals: 8.5 with width 5 and one decimal gives
    // 008.5. A width of 0 adds no padding.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*.*f", width, decimals, value);
    return buf;
}

// NMEA writes whole degrees followed directly by minutes, so 39.5 becomes 3930.0000,N. The sign is
// carried by the letter alone.
std::string Latitude(double deg)
{
    const double a = std::abs(deg);
    const int d = int(a);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%07.4f,%c", d, (a - d) * 60, deg < 0 ? 'S' : 'N');
    return buf;
}

// As Latitude, but with three digits for the degrees: 116.25 becomes 11615.0000,E.
std::string Longitude(double deg)
{
    const double a = std::abs(deg);
    const int d = int(a);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d%07.4f,%c", d, (a - d) * 60, deg < 0 ? 'W' : 'E');
    return buf;
}

// Box-Muller: two uniform draws give one normal value with mean 0 and deviation 1. The floor on u1
// keeps the logarithm finite and the result within about 7.4.
double Gaussian(Random& rng)
{
    const double u1 = std::max(rng.unit(), 1e-12), u2 = rng.unit();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kelda::kPi * u2);
}

} // namespace

// The checksum is the XOR of the characters between $ and *, neither included: the body AB gives
// 0x41 ^ 0x42, so $AB*03. The line end is left to the caller.
std::string NmeaSentence(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X", sum & 0xFF);
    return "$" + body + tail;
}

bool WriteDriveLog(const std::vector<Road>& roads, Vec2 centre, std::string& out,
                   std::string& error)
{
    const LocalMetric metric(centre.y);
    // A loop through the centre: east along Chang'an Avenue, north, west and back south.
    const std::vector<Vec2> stops = {
        metric.offset(centre, -1500, 0),    metric.offset(centre, 3000, 0),
        metric.offset(centre, 3000, 4000),  metric.offset(centre, -2500, 4000),
        metric.offset(centre, -2500, 1000), metric.offset(centre, 1500, 1000)};
    std::vector<Step> route;
    if (!PlanRoute(roads, stops, route, error))
        return false;
    Random rng("beijing drive");
    const std::vector<Sample> drive = Drive(route, rng);

    // Cleared only now, so a failed route leaves the caller's text as it was.
    out.clear();
    double noiseE = 0, noiseN = 0;
    for (std::size_t k = 0; k < drive.size(); ++k) {
        const Sample& s = drive[k];
        // Each second keeps 92 % of the last error and adds a little, so the position drifts
        // instead of jumping. The spread settles at 0.5 / sqrt(1 - 0.92²), about 1.3 m on each
        // axis.
        noiseE = 0.92 * noiseE + 0.5 * Gaussian(rng);
        noiseN = 0.92 * noiseN + 0.5 * Gaussian(rng);
        const Vec2 p = metric.offset(s.point, noiseE, noiseN);
        const double speed = s.speedKmh > 0.5 ? s.speedKmh + 0.2 * Gaussian(rng) : 0;
        // Second 75 gives 7275, written as 020115.00. The offset must equal the one in SkyAt, or
        // the satellites would not match the time in the log.
        const int total = 7200 + int(k); // seconds of the day, UTC
        char time[32];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", total / 3600, total / 60 % 60,
                      total % 60);

        const std::vector<Seen> sky = SkyAt(double(k), p, rng);
        std::vector<Seen> used;
        for (const Seen& sat : sky)
            if (sat.snr >= 25 && sat.elevation >= 5 && used.size() < 12)
                used.push_back(sat);
        // These values are written as they stand when there is no fix. Four satellites are the
        // minimum for three coordinates and the receiver clock.
        double pdop = 99.9, hdop = 99.9, vdop = 99.9;
        const bool fix = used.size() >= 4 && Dops(used, pdop, hdop, vdop);
        const double altitude = 44.6 + 2.0 * std::sin(double(k) / 150.0) + 0.8 * Gaussian(rng);

        // Speed goes out in knots, so 60 km/h becomes 032.4. The noise can push a very low speed
        // below zero, hence the abs.
        std::string rmc = "GPRMC," + std::string(time) + (fix ? ",A," : ",V,") + Latitude(p.y) +
                          "," + Longitude(p.x) + "," + Fixed(std::abs(speed) / 1.852, 5, 1) + "," +
                          Fixed(s.course, 5, 1) + ",050709,,,A";
        std::string gga = "GPGGA," + std::string(time) + "," + Latitude(p.y) + "," +
                          Longitude(p.x) + (fix ? ",1," : ",0,") +
                          Fixed(double(used.size()), 2, 0) + "," + Fixed(hdop, 0, 1) + "," +
                          Fixed(altitude, 0, 1) + ",M,-8.6,M,,";
        std::string gsa = std::string("GPGSA,A,") + (fix ? "3" : "1");
        // The sentence has twelve satellite fields whatever the number used; the spare ones stay
        // empty so that the DOP values keep their place.
        for (std::size_t i = 0; i < 12; ++i)
            gsa += "," + (i < used.size() ? Fixed(used[i].prn, 2, 0) : std::string());
        gsa += "," + Fixed(pdop, 0, 1) + "," + Fixed(hdop, 0, 1) + "," + Fixed(vdop, 0, 1);
        for (const std::string& body : {rmc, gga, gsa})
            out += NmeaSentence(body) + "\r\n";

        const std::size_t inView = std::min<std::size_t>(sky.size(), 12);
        // Four satellites fit in one sentence, so ten in view take three, the last with two. With
        // none in view no GSV is written.
        const std::size_t messages = (inView + 3) / 4;
        for (std::size_t m = 0; m < messages; ++m) {
            std::string gsv = "GPGSV," + std::to_string(messages) + "," + std::to_string(m + 1) +
                              "," + Fixed(double(inView), 2, 0);
            for (std::size_t i = m * 4; i < std::min(inView, m * 4 + 4); ++i) {
                const Seen& sat = sky[i];
                // An azimuth of 359.7 rounds to 360, which fmod turns into 000.
                gsv += "," + Fixed(sat.prn, 2, 0) + "," + Fixed(std::round(sat.elevation), 2, 0) +
                       "," + Fixed(std::fmod(std::round(sat.azimuth), 360.0), 3, 0) + ",";
                // An untracked satellite is listed with its position but an empty signal field.
                if (sat.snr > 0)
                    gsv += Fixed(sat.snr, 2, 0);
            }
            out += NmeaSentence(gsv) + "\r\n";
        }
    }
    return true;
}

} // namespace samplemap
