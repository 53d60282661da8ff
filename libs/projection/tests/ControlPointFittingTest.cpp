/*
 * Checks a linear equation solver and three polynomial fits from control points, all reached
 * through CKD_ProjectionTestAccess. The solver tests use small systems with known answers and
 * systems that must be refused. The fit tests share one table, which pairs each fit with a
 * function listing its polynomial terms and with as many points as there are terms. They build
 * targets from known coefficients and expect those back, or feed unusable input and expect a
 * return of 0 with the output arrays unchanged.
 */
#include "ProjectionTestAccess.h"

#include <array>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

using Access = CKD_ProjectionTestAccess;

// Dividing by the first element would fail here, so the solver has to choose a pivot. The matrix
// is stored row by row: 2·2 + 3 = 7, 1 + 2 + 27 = 30 and 3 + 2 + 6 = 11.
TEST(ProjectionGaussEliminant, SolvesWithAZeroLeadingElement)
{
    const CKD_Projection projection;
    // Solution (1, 2, 3); A(0, 0) = 0 and the largest element sits off the diagonal.
    std::array<double, 9> a = {0.0, 2.0, 1.0, 1.0, 1.0, 9.0, 3.0, 1.0, 2.0};
    std::array<double, 3> b = {7.0, 30.0, 11.0};
    // On success the solution replaces the right-hand side in b.
    ASSERT_EQ(Access::EquationSolveBasedGaussEliminant(projection, a.data(), b.data(), 3), 1);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 2.0, 1e-12);
    EXPECT_NEAR(b[2], 3.0, 1e-12);
}

// The dominant elements 9, 8, 7, 6 and 5 lie in columns 3, 4, 1, 0 and 2. A solver that exchanges
// columns must put the unknowns back in their original order; the five distinct values expose any
// that stay misplaced.
TEST(ProjectionGaussEliminant, UndoesColumnExchanges)
{
    const CKD_Projection projection;
    // Every step pivots on a different column; solution (1, −2, 3, −4, 5).
    const std::size_t n = 5;
    const double solution[] = {1.0, -2.0, 3.0, -4.0, 5.0};
    std::vector<double> a = {
        0.1, 0.2, 0.3, 9.0, 0.4, //
        0.5, 7.0, 0.6, 0.7, 0.8, //
        0.9, 1.0, 1.1, 1.2, 8.0, //
        6.0, 1.3, 1.4, 1.5, 1.6, //
        1.7, 1.8, 5.0, 1.9, 2.0, //
    };
    // The right-hand side is the matrix times the known solution, computed before the call because
    // b is overwritten.
    std::vector<double> b(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            b[i] += a[i * n + j] * solution[j];
        }
    }
    ASSERT_EQ(Access::EquationSolveBasedGaussEliminant(projection, a.data(), b.data(), 5), 1);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(b[i], solution[i], 1e-12) << i;
    }
}

TEST(ProjectionGaussEliminant, RefusesSingularAndMeaninglessSystems)
{
    const CKD_Projection projection;
    // The second row is twice the first, and so is its right-hand side. The system has infinitely
    // many solutions and still has to be refused.
    std::array<double, 4> singular = {1.0, 2.0, 2.0, 4.0};
    std::array<double, 2> b = {1.0, 2.0};
    EXPECT_EQ(Access::EquationSolveBasedGaussEliminant(projection, singular.data(), b.data(), 2),
              0);

    std::array<double, 1> zero = {0.0};
    std::array<double, 1> c = {1.0};
    EXPECT_EQ(Access::EquationSolveBasedGaussEliminant(projection, zero.data(), c.data(), 1), 0);
    // A size of 0 and a null matrix are refused as well.
    EXPECT_EQ(Access::EquationSolveBasedGaussEliminant(projection, zero.data(), c.data(), 0), 0);
    EXPECT_EQ(Access::EquationSolveBasedGaussEliminant(projection, nullptr, c.data(), 1), 0);

    std::array<double, 1> one = {4.0};
    ASSERT_EQ(Access::EquationSolveBasedGaussEliminant(projection, one.data(), c.data(), 1), 1);
    // 4x = 1 gives exactly 0.25. This also shows that the three refused calls before it left c at
    // 1.
    EXPECT_EQ(c[0], 0.25);
}

using Fit = int (*)(const CKD_Projection&, double*, const double*, double*, const double*, double*,
                    double*, long);
using Terms = std::function<std::vector<double>(double, double)>;

// The number of points must equal the number of terms, since the tests use it as the length of
// every array: 4, 9 and 10 for the three fits.
struct FitCase
{
    const char* name;
    Fit fit;
    Terms terms;
    std::vector<std::array<double, 2>> points;
};

std::vector<FitCase> fitCases()
{
    // Three x values by three y values give nine points, which determine the nine terms xⁱyʲ with
    // i and j up to 2.
    std::vector<std::array<double, 2>> grid;
    for (const double x : {-1.0, 0.5, 2.0}) {
        for (const double y : {-2.0, 0.0, 1.5}) {
            grid.push_back({x, y});
        }
    }
    // The rows hold 4 + 3 + 2 + 1 = 10 points, one for each term of a full cubic in x and y.
    std::vector<std::array<double, 2>> triangle;
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; i + j <= 3; ++j) {
            triangle.push_back({1.0 + i, -2.0 + 0.5 * j});
        }
    }
    return {
        {"simple",
         &Access::SolvePolynomialDualitySimple,
         [](double x, double y) {
             return std::vector<double>{1.0, x, y, x * y};
         },
         {{0.0, 0.0}, {2.0, 0.0}, {0.0, 3.0}, {2.0, 3.0}}},
        {"quadratic", &Access::SolvePolynomialDualityQuadratic,
         [](double x, double y) {
             // The order is part of what is tested and is not sorted by degree: xy² precedes x²y,
             // and y² precedes x².
             return std::vector<double>{1.0,       x,     y,     x * y,        x * y * y,
                                        x * x * y, y * y, x * x, x * x * y * y};
         },
         grid},
        {"cubic", &Access::SolvePolynomialDualityCubic,
         [](double x, double y) {
             // Here the terms do go by degree, with the powers of x falling within each degree.
             return std::vector<double>{1.0,   x,         y,         x * x,     x * y,
                                        y * y, x * x * x, x * x * y, x * y * y, y * y * y};
         },
         triangle},
    };
}

// Targets made from known coefficients come back as those coefficients, in
// the order of the terms.
TEST(ProjectionControlPointFitting, RecoversThePolynomial)
{
    const CKD_Projection projection;
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.points.size();
        std::vector<double> coefficientsU(n);
        std::vector<double> coefficientsV(n);
        // No two coefficients within a set are equal (0.5, 1.5, 2.5 and 3, 2.75, 2 to begin with),
        // so terms returned in a wrong order are noticed.
        for (std::size_t j = 0; j < n; ++j) {
            coefficientsU[j] = 0.5 + static_cast<double>(j);
            coefficientsV[j] = 3.0 - 0.25 * static_cast<double>(j * j);
        }
        std::vector<double> x(n), y(n), u(n, 0.0), v(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = c.points[i][0];
            y[i] = c.points[i][1];
            const std::vector<double> terms = c.terms(x[i], y[i]);
            for (std::size_t j = 0; j < n; ++j) {
                u[i] += coefficientsU[j] * terms[j];
                v[i] += coefficientsV[j] * terms[j];
            }
        }
        std::vector<double> outU(n, -1.0), outV(n, -1.0);
        ASSERT_EQ(
            c.fit(projection, u.data(), x.data(), v.data(), y.data(), outU.data(), outV.data(), 0),
            1);
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_NEAR(outU[j], coefficientsU[j], 1e-9) << j;
            EXPECT_NEAR(outV[j], coefficientsV[j], 1e-9) << j;
            // A successful fit also overwrites its targets with the coefficients. The comparison
            // is exact, so both arrays must hold identical values; a caller who still needs the
            // targets has to keep a copy.
            EXPECT_EQ(u[j], outU[j]);
            EXPECT_EQ(v[j], outV[j]);
        }
    }
}

// The targets equal the points, so U must come out as x alone and V as y alone. The corner at
// (100, 30) makes the products about 3000 beside a constant term of 1, which tests accuracy away
// from the origin.
TEST(ProjectionControlPointFitting, IdentityFromFourPoints)
{
    const CKD_Projection projection;
    double x[] = {100.0, 101.0, 100.0, 101.0};
    double y[] = {30.0, 30.0, 31.0, 31.0};
    double u[] = {100.0, 101.0, 100.0, 101.0};
    double v[] = {30.0, 30.0, 31.0, 31.0};
    double outU[4];
    double outV[4];
    ASSERT_EQ(Access::SolvePolynomialDualitySimple(projection, u, x, v, y, outU, outV, 0), 1);
    const double expectedU[] = {0.0, 1.0, 0.0, 0.0};
    const double expectedV[] = {0.0, 0.0, 1.0, 0.0};
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(outU[j], expectedU[j], 1e-9) << j;
        EXPECT_NEAR(outV[j], expectedV[j], 1e-9) << j;
    }
}

TEST(ProjectionControlPointFitting, RefusalsLeaveTheOutputsUntouched)
{
    const CKD_Projection projection;
    const double sentinel = 42.0;
    {
        SCOPED_TRACE("all control points at the origin");
        // With every x and y at 0 each row of the system is (1, 0, 0, 0), so it is singular
        // whatever the targets are.
        double x[4] = {};
        double y[4] = {};
        double u[] = {1.0, 2.0, 3.0, 4.0};
        double v[] = {5.0, 6.0, 7.0, 8.0};
        double outU[] = {sentinel, sentinel, sentinel, sentinel};
        double outV[] = {sentinel, sentinel, sentinel, sentinel};
        EXPECT_EQ(Access::SolvePolynomialDualitySimple(projection, u, x, v, y, outU, outV, 0), 0);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(outU[j], sentinel);
            EXPECT_EQ(outV[j], sentinel);
        }
    }
    for (const FitCase& c : fitCases()) {
        SCOPED_TRACE(testing::Message() << c.name << ", mode 1");
        const std::size_t n = c.points.size();
        std::vector<double> x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = c.points[i][0];
            y[i] = c.points[i][1];
        }
        // The points are the ones that succeed with a last argument of 0, so the 1 passed below is
        // what causes the refusal. The targets must survive too, unlike after a successful fit.
        std::vector<double> u(n, 1.0), v(n, 2.0), outU(n, sentinel), outV(n, sentinel);
        EXPECT_EQ(
            c.fit(projection, u.data(), x.data(), v.data(), y.data(), outU.data(), outV.data(), 1),
            0);
        EXPECT_EQ(outU, std::vector<double>(n, sentinel));
        EXPECT_EQ(outV, std::vector<double>(n, sentinel));
        EXPECT_EQ(u, std::vector<double>(n, 1.0));
        EXPECT_EQ(v, std::vector<double>(n, 2.0));
    }
}

// Broken control points give 0, never coefficients that are not numbers or mere noise.
TEST(ProjectionControlPointFitting, RefusesNonFiniteAndNearlyCollinearPoints)
{
    const CKD_Projection projection;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double sentinel = 42.0;
    // Alters the inputs in place just before the fit is called; the name goes into the trace so
    // that a failure shows which change was active.
    struct Damage
    {
        const char* name;
        std::function<void(std::vector<double>& x, std::vector<double>& y, std::vector<double>& u,
                           std::vector<double>& v)>
            apply;
    };
    // Each entry spoils one thing. In the overflow case x and y are finite, but their product
    // 1e400 exceeds the largest double, about 1.8e308, so checking the inputs alone would not
    // catch it.
    const Damage damages[] = {
        {"x is NaN", [&](auto& x, auto&, auto&, auto&) { x[1] = nan; }},
        {"y is infinite", [&](auto&, auto& y, auto&, auto&) { y[2] = inf; }},
        {"U is NaN", [&](auto&, auto&, auto& u, auto&) { u[0] = nan; }},
        {"V is infinite", [&](auto&, auto&, auto&, auto& v) { v.back() = -inf; }},
        {"x·y overflows", [&](auto& x, auto& y, auto&, auto&) { x[0] = y[0] = 1e200; }},
        {"all on the line y = x but one, 1e-9 off",
         [](auto& x, auto& y, auto&, auto&) {
             // For the four-term fit the determinant is about 2e-9 in size, not 0. A test for an
             // exactly zero pivot would therefore let it through and return coefficients dominated
             // by rounding.
             for (std::size_t i = 0; i < x.size(); ++i) {
                 x[i] = y[i] = static_cast<double>(i);
             }
             y.back() += 1e-9;
         }},
    };
    for (const FitCase& c : fitCases()) {
        for (const Damage& damage : damages) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << damage.name);
            const std::size_t n = c.points.size();
            // Fresh arrays for each change, so that one does not carry over into the next.
            std::vector<double> x(n), y(n), u(n), v(n);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = c.points[i][0];
                y[i] = c.points[i][1];
                // Both targets are linear in x and y and can be matched by all three fits, so a
                // refusal stems from the change applied below.
                u[i] = 1.0 + x[i];
                v[i] = 2.0 - y[i];
            }
            damage.apply(x, y, u, v);
            std::vector<double> outU(n, sentinel), outV(n, sentinel);
            EXPECT_EQ(c.fit(projection, u.data(), x.data(), v.data(), y.data(), outU.data(),
                            outV.data(), 0),
                      0);
            // Only the outputs are compared. The changed inputs may hold NaN, which is not equal
            // even to itself.
            EXPECT_EQ(outU, std::vector<double>(n, sentinel));
            EXPECT_EQ(outV, std::vector<double>(n, sentinel));
        }
    }
}

} // namespace
