// Gauss–Krüger forward and inverse, points per second, against PROJ's
// default tmerc (proj_trans, one point per call) on the same ellipsoid and points.
#include "projection/Projection.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <memory>
#include <proj.h>
#include <vector>

namespace {

// Must stay equal to +lon_0 in the PROJ definition below, or the two libraries would project about
// different meridians.
constexpr double kCentralMeridian = 117.0;
constexpr double kRadian = 3.141592653589793 / 180.0;

// Holds longitude then latitude in degrees for geographic points, and x (northing) then y
// (easting) for plane points.
struct Point
{
    double first;
    double second;
};

// A 32 × 32 grid over 114°–120° E, 18°–54° N (inside 3° of the central meridian).
const std::vector<Point>& geographicPoints()
{
    static const std::vector<Point> points = [] {
        std::vector<Point> grid;
        for (int i = 0; i < 32; ++i) {
            for (int j = 0; j < 32; ++j) {
                // Dividing by 31 puts both edges on the grid: i = 0 gives 114° and i = 31 gives
                // 120°.
                grid.push_back({114.0 + 6.0 * i / 31.0, 18.0 + 36.0 * j / 31.0});
            }
        }
        return grid;
    }();
    return points;
}

// The forward projection of the same grid, computed once on first use, so both inverse benchmarks
// start from identical plane coordinates.
const std::vector<Point>& planePoints()
{
    static const std::vector<Point> points = [] {
        const CKD_Projection projection;
        std::vector<Point> plane;
        for (const Point& p : geographicPoints()) {
            Point xy{};
            projection.GetPlaneBasedGaussKrugerProjection(kCentralMeridian, p.first, p.second,
                                                          xy.first, xy.second);
            plane.push_back(xy);
        }
        return plane;
    }();
    return points;
}

// Owns a PROJ context and the operation created in it. The context is declared first because
// members are initialised in that order and destroyed in reverse: it exists before proj_create
// uses it and outlives the operation.
class Tmerc
{
public:
    Tmerc()
        : context_(proj_context_create(), &proj_context_destroy),
          operation_(proj_create(context_.get(), "+proj=tmerc +lon_0=117 +k=1 +x_0=0 +y_0=0 "
                                                 "+a=6378245 +e=0.081813334"),
                     &proj_destroy)
    {
    }
    // Null when proj_create failed, so callers test it before timing anything.
    PJ* get() const { return operation_.get(); }

private:
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> context_;
    std::unique_ptr<PJ, decltype(&proj_destroy)> operation_;
};

// Call it after the timing loop, when the iteration count is final; with the 32 × 32 grid each
// iteration counts as 1024 points.
void countPoints(benchmark::State& state, std::size_t perIteration)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(perIteration));
}

void GaussKrugerForward(benchmark::State& state)
{
    const CKD_Projection projection;
    // Fetched ahead of the loop so that building the grid on first use is not timed.
    const std::vector<Point>& points = geographicPoints();
    for (auto _ : state) {
        for (const Point& p : points) {
            double x = 0.0;
            double y = 0.0;
            projection.GetPlaneBasedGaussKrugerProjection(kCentralMeridian, p.first, p.second, x,
                                                          y);
            // Without this the compiler could discard results that nobody reads, and the work that
            // produced them.
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    countPoints(state, points.size());
}

void GaussKrugerInverse(benchmark::State& state)
{
    const CKD_Projection projection;
    const std::vector<Point>& points = planePoints();
    for (auto _ : state) {
        for (const Point& p : points) {
            double longitude = 0.0;
            double latitude = 0.0;
            projection.GetGeographicBasedGaussKrugerProjection(kCentralMeridian, p.first, p.second,
                                                               longitude, latitude);
            benchmark::DoNotOptimize(longitude);
            benchmark::DoNotOptimize(latitude);
        }
    }
    countPoints(state, points.size());
}

void ProjTmercForward(benchmark::State& state)
{
    const Tmerc tmerc;
    if (!tmerc.get()) {
        state.SkipWithError("PROJ could not create tmerc");
        return;
    }
    const std::vector<Point>& points = geographicPoints();
    for (auto _ : state) {
        for (const Point& p : points) {
            // PROJ takes radians here, so the two multiplications per point are part of the
            // measured time; CKD_Projection takes degrees and is likewise timed with its own
            // conversion.
            const PJ_COORD c = proj_trans(tmerc.get(), PJ_FWD,
                                          proj_coord(p.first * kRadian, p.second * kRadian, 0, 0));
            benchmark::DoNotOptimize(c);
        }
    }
    countPoints(state, points.size());
}

void ProjTmercInverse(benchmark::State& state)
{
    const Tmerc tmerc;
    if (!tmerc.get()) {
        state.SkipWithError("PROJ could not create tmerc");
        return;
    }
    const std::vector<Point>& points = planePoints();
    for (auto _ : state) {
        for (const Point& p : points) {
            // PROJ's plane order is (easting, northing).
            const PJ_COORD c = proj_trans(tmerc.get(), PJ_INV, proj_coord(p.second, p.first, 0, 0));
            benchmark::DoNotOptimize(c);
        }
    }
    countPoints(state, points.size());
}

} // namespace

// Registered in pairs, so each direction is reported next to its PROJ counterpart.
BENCHMARK(GaussKrugerForward);
BENCHMARK(ProjTmercForward);
BENCHMARK(GaussKrugerInverse);
BENCHMARK(ProjTmercInverse);
