/*
 * Lets tests call member functions of CKD_Projection that ordinary code can't reach. It compiles
 * only while that class names CKD_ProjectionTestAccess as a friend, so this name and its global
 * scope can't change on one side alone. The static functions pass their arguments on unchanged and
 * return the solver's int as it is, with no checks or copies.
 */
#ifndef PROJECTION_TESTS_PROJECTIONTESTACCESS_H
#define PROJECTION_TESTS_PROJECTIONTESTACCESS_H

#include "projection/Projection.h"

// The test suite's window on the private control-point solvers.
class CKD_ProjectionTestAccess
{
public:
    // U and V are non-const, unlike x and y, so the solver may write to them; a test that needs
    // the values afterwards keeps its own copy.
    static int SolvePolynomialDualitySimple(const CKD_Projection& projection, double* U,
                                            const double* x, double* V, const double* y,
                                            double* outU, double* outV, long mode)
    {
        return projection.SolvePolynomialDualitySimple(U, x, V, y, outU, outV, mode);
    }
    static int SolvePolynomialDualityQuadratic(const CKD_Projection& projection, double* U,
                                               const double* x, double* V, const double* y,
                                               double* outU, double* outV, long mode)
    {
        return projection.SolvePolynomialDualityQuadratic(U, x, V, y, outU, outV, mode);
    }
    static int SolvePolynomialDualityCubic(const CKD_Projection& projection, double* U,
                                           const double* x, double* V, const double* y,
                                           double* outU, double* outV, long mode)
    {
        return projection.SolvePolynomialDualityCubic(U, x, V, y, outU, outV, mode);
    }
    static int EquationSolveBasedGaussEliminant(const CKD_Projection& projection, double* A,
                                                double* b, int n)
    {
        return projection.EquationSolveBasedGaussEliminant(A, b, n);
    }
};

#endif
