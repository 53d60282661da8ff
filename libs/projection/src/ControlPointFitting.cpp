// Exact polynomial fits between two plane systems from control points, and
// the linear solver they share.
#include "projection/Projection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Square matrix stored row by row, the layout the solver expects: element (i, j) is at i·N + j.
template <std::size_t N> using Matrix = std::array<double, N * N>;

// A pivot smaller than this share of its column's largest original element leaves fewer
// than half the digits in the solution: the system is treated as singular.
const double kRelativePivotTolerance = std::sqrt(std::numeric_limits<double>::epsilon());

bool allFinite(const double* values, std::size_t count)
{
    return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

// Row i of the matrix holds the polynomial terms of control point i.
template <std::size_t N, typename Terms>
Matrix<N> termMatrix(const double* x, const double* y, Terms terms)
{
    Matrix<N> matrix{};
    for (std::size_t i = 0; i < N; ++i) {
        terms(x[i], y[i], &matrix[i * N]);
    }
    return matrix;
}

// Solves the term matrix once for U and once for V (the solver destroys the
// matrix, so it is built twice) and copies both coefficient sets out.
template <std::size_t N, typename Terms, typename Solver>
int fitPolynomial(double* U, const double* x, double* V, const double* y, double* outU,
                  double* outV, long mode, Terms terms, Solver solve)
{
    // The only accepted mode is 0. Each input array must hold N values, one for each polynomial
    // term; the lengths cannot be checked here.
    if (!U || !x || !V || !y || !outU || !outV || mode != 0) {
        return 0;
    }
    // The solver works in place: U enters as the right-hand side and leaves holding the
    // coefficients, so the caller's array is overwritten.
    Matrix<N> matrix = termMatrix<N>(x, y, terms);
    if (!solve(matrix.data(), U, static_cast<int>(N))) {
        return 0;
    }
    matrix = termMatrix<N>(x, y, terms);
    if (!solve(matrix.data(), V, static_cast<int>(N))) {
        return 0;
    }
    // Copied only after both solutions succeed, so a failure leaves outU and outV untouched,
    // although U and V may already have changed.
    std::copy(U, U + N, outU);
    std::copy(V, V + N, outV);
    return 1;
}

// The order of the terms is the order of the coefficients. The points (0,0), (1,0), (0,1), (1,1)
// with U = 0, 1, 1, 2 give 0, 1, 1, 0, that is u = x + y.
void simpleTerms(double x, double y, double* row)
{
    const double terms[] = {1.0, x, y, x * y};
    std::copy(std::begin(terms), std::end(terms), row);
}

// The nine products of powers 0 to 2 of x with powers 0 to 2 of y. They are not sorted by degree:
// coefficient 4 belongs to x·y² and coefficient 6 to y².
void quadraticTerms(double x, double y, double* row)
{
    const double terms[] = {1.0, x, y, x * y, x * y * y, x * x * y, y * y, x * x, x * x * y * y};
    std::copy(std::begin(terms), std::end(terms), row);
}

// The ten terms of total degree 3 or less, so x²·y² of the quadratic set does not appear here.
void cubicTerms(double x, double y, double* row)
{
    const double terms[] = {1.0,   x,         y,         x * x,     x * y,
                            y * y, x * x * x, x * x * y, x * y * y, y * y * y};
    std::copy(std::begin(terms), std::end(terms), row);
}

} // namespace

// Needs four control points. Two equal points give two equal rows, a singular system, and the
// result is 0.
int CKD_Projection::SolvePolynomialDualitySimple(double* U, const double* x, double* V,
                                                 const double* y, double* outU, double* outV,
                                                 long mode) const
{
    return fitPolynomial<4>(
        U, x, V, y, outU, outV, mode, simpleTerms,
        [this](double* a, double* b, int n) { return EquationSolveBasedGaussEliminant(a, b, n); });
}

int CKD_Projection::SolvePolynomialDualityQuadratic(double* U, const double* x, double* V,
                                                    const double* y, double* outU, double* outV,
                                                    long mode) const
{
    return fitPolynomial<9>(
        U, x, V, y, outU, outV, mode, quadraticTerms,
        [this](double* a, double* b, int n) { return EquationSolveBasedGaussEliminant(a, b, n); });
}

int CKD_Projection::SolvePolynomialDualityCubic(double* U, const double* x, double* V,
                                                const double* y, double* outU, double* outV,
                                                long mode) const
{
    return fitPolynomial<10>(
        U, x, V, y, outU, outV, mode, cubicTerms,
        [this](double* a, double* b, int n) { return EquationSolveBasedGaussEliminant(a, b, n); });
}

// Gaussian elimination with the pivot sought in the whole remaining block, then back substitution.
// A is n by n, stored by rows; both arrays are overwritten and b ends as the solution. For rows
// (1, 2), (3, 4) and b = (5, 11) the pivot is 4; after both exchanges b becomes (2, 1), and
// undoing the column exchange gives (1, 2).
int CKD_Projection::EquationSolveBasedGaussEliminant(double* A, double* b, int n) const
{
    if (!A || !b || n < 1) {
        return 0;
    }
    // The two vectors allocate memory and may throw; such a failure is returned as 0 like a
    // singular system.
    try {
        const auto size = static_cast<std::size_t>(n);
        // Tested before anything is written, so input with a NaN or an infinity is refused with A
        // and b unchanged.
        if (!allFinite(A, size * size) || !allFinite(b, size)) {
            return 0;
        }
        const auto at = [A, size](std::size_t i, std::size_t j) -> double& {
            return A[i * size + j];
        };
        // js[k]: the column the pivot of step k came from.
        std::vector<std::size_t> js(size, 0);
        // The largest original element of each column, exchanged with the columns, so that
        // a pivot is judged against the scale of its own polynomial term.
        std::vector<double> columnScale(size, 0.0);
        for (std::size_t i = 0; i < size; ++i) {
            for (std::size_t j = 0; j < size; ++j) {
                columnScale[j] = std::max(columnScale[j], std::fabs(at(i, j)));
            }
        }
        // The limit is about 1.5e-8 of the column's scale. A column of ones rejects pivots up to
        // 1.5e-8, while one reaching 1e12 rejects them up to about 15000, which there is only
        // rounding noise.
        const auto negligible = [&columnScale](double pivot, std::size_t column) {
            return std::fabs(pivot) <= kRelativePivotTolerance * columnScale[column];
        };

        // Stops one step early because the last pivot has nothing to choose from or eliminate;
        // with n = 1 the loop does not run.
        for (std::size_t k = 0; k + 1 < size; ++k) {
            double largest = 0.0;
            std::size_t pivotRow = k;
            for (std::size_t i = k; i < size; ++i) {
                for (std::size_t j = k; j < size; ++j) {
                    const double magnitude = std::fabs(at(i, j));
                    if (magnitude > largest) {
                        largest = magnitude;
                        js[k] = j;
                        pivotRow = i;
                    }
                }
            }
            if (largest == 0.0 || negligible(largest, js[k])) {
                return 0;
            }
            if (js[k] != k) {
                // Covers all rows, including those already finished, because back substitution
                // reads their elements by the new column order.
                for (std::size_t i = 0; i < size; ++i) {
                    std::swap(at(i, k), at(i, js[k]));
                }
                std::swap(columnScale[k], columnScale[js[k]]);
            }
            if (pivotRow != k) {
                // Starts at k because columns to the left are not read again. The right-hand side
                // must move with its row.
                for (std::size_t j = k; j < size; ++j) {
                    std::swap(at(k, j), at(pivotRow, j));
                }
                std::swap(b[k], b[pivotRow]);
            }

            const double pivot = at(k, k);
            // Makes the pivot row's diagonal 1 by convention: the stored element keeps its old
            // value, but back substitution does not read it.
            for (std::size_t j = k + 1; j < size; ++j) {
                at(k, j) /= pivot;
            }
            b[k] /= pivot;
            for (std::size_t i = k + 1; i < size; ++i) {
                // Column k below the pivot is not set to zero; it is still needed for b in this
                // step and ignored afterwards.
                for (std::size_t j = k + 1; j < size; ++j) {
                    at(i, j) -= at(i, k) * at(k, j);
                }
                b[i] -= at(i, k) * b[k];
            }
        }

        const std::size_t last = size - 1;
        if (at(last, last) == 0.0 || negligible(at(last, last), last)) {
            return 0;
        }
        b[last] /= at(last, last);
        // Counts down from last − 1 to 0; the test precedes the decrement, so the unsigned index
        // does not wrap inside the loop. No division is needed, as these rows were already divided
        // by their pivots.
        for (std::size_t i = last; i-- > 0;) {
            double sum = 0.0;
            for (std::size_t j = i + 1; j < size; ++j) {
                sum += at(i, j) * b[j];
            }
            b[i] -= sum;
        }

        // Undo the column exchanges, last first.
        js[last] = last;
        // Exchanging columns renumbered the unknowns, and the exchanges must be reversed in the
        // opposite order. The last entry must point to itself, or its initial 0 would move the
        // first unknown.
        for (std::size_t k = size; k-- > 0;) {
            if (js[k] != k) {
                std::swap(b[k], b[js[k]]);
            }
        }
        // Catches overflow during the elimination, which the test of the input cannot foresee.
        return allFinite(b, size) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
