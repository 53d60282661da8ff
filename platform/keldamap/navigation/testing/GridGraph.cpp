/*
 * Builds a road graph sheet in memory in two passes over a grid. The first lays down the nodes row
 * by row, each shifted off its grid point by up to 15 % of the spacing on both axes. The second
 * links nodes to their eastern and northern neighbours and measures each link between the shifted
 * positions, so the nodes must be complete first. Both passes draw from one random engine, so an
 * added or removed draw changes what follows it.
 */
#include "keldamap/navigation/testing/GridGraph.h"

#include "sheet/GeoMath.h"

#include <cmath>
#include <random>

namespace kelda::testing {

RoadGraphSheet MakeGridGraph(int columns, int rows, double spacingM, std::uint32_t seed)
{
    const double lat0 = 30.0, lon0 = 114.0;
    const double cosLat = std::cos(lat0 * kPi / 180);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-0.15 * spacingM, 0.15 * spacingM);
    std::uniform_real_distribution<double> unit(0, 1);

    RoadGraphSheet g;
    g.id = {1, 1};
    const std::uint32_t name = g.strings.add("测试路");
    g.nodes.reserve(std::size_t(columns) * std::size_t(rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // Two draws per node, east before north; swapping them gives another graph for the
            // same seed.
            const double east = x * spacingM + jitter(rng), north = y * spacingM + jitter(rng);
            RoadNode n;
            n.position = GeoPointFromDegrees(lon0 + east / (kMetresPerDegree * cosLat),
                                             lat0 + north / kMetresPerDegree);
            g.nodes.push_back(n);
        }
    auto classOf = [](int line) {
        if (line % 40 == 0)
            return FeatureClass::Motorway;
        if (line % 10 == 0)
            return FeatureClass::Primary;
        return FeatureClass::Residential;
    };
    auto addEdge = [&](int a, int b, FeatureClass cls) {
        if (cls == FeatureClass::Residential && unit(rng) < 0.04)
            return; // a missing block
        RoadEdge e;
        e.from = static_cast<std::uint32_t>(a);
        e.to = static_cast<std::uint32_t>(b);
        e.roadClass = cls;
        if (cls == FeatureClass::Residential && unit(rng) < 0.1)
            e.flags = unit(rng) < 0.5 ? kOneWayForward : kOneWayBackward;
        e.speedKmh = cls == FeatureClass::Motorway ? 100 : cls == FeatureClass::Primary ? 60 : 30;
        const double length = DistanceMetres(g.nodes[e.from].position, g.nodes[e.to].position);
        // Roads bend a little: up to 10 % longer than the straight line.
        e.lengthDecimetres =
            static_cast<std::uint32_t>(std::lround(length * 10 * (1 + 0.1 * unit(rng))));
        e.name = name;
        g.edges.push_back(e);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // Row-major index, matching the order in which the nodes were pushed.
            const int n = y * columns + x;
            if (x + 1 < columns)
                addEdge(n, n + 1, classOf(y));
            if (y + 1 < rows)
                addEdge(n, n + columns, classOf(x));
        }
    return g;
}

} // namespace kelda::testing
