// Isometric, rectifying and authalic latitudes and their inverses, and the
// Mollweide auxiliary angle.
#include "projection/Projection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

// Powers of e shared by the three inverse series.
struct EccentricityPowers
{
    explicit EccentricityPowers(double e) : e2(e * e), e4(e2 * e2), e6(e2 * e4), e8(e4 * e4) {}
    double e2;
    double e4;
    double e6;
    double e8;
};

// Reverts an auxiliary latitude ψ (radians) to the geodetic latitude in
// radians, from the coefficients of the forward series in sin 2ψ … sin 8ψ.
double revertLatitudeSeries(double psi, double a2, double a4, double a6, double a8)
{
    const double a2p2 = a2 * a2;
    const double a2p3 = a2p2 * a2;
    const double b2 =
        a2 - a2 * a4 - a4 * a6 - a2p3 / 2.0 - a2 * a4 * a4 + a2p2 * a6 / 2.0 - 18.3 * a2p3 * a4;
    const double b4 = a4 + a2p2 - 2.0 * a2 * a6 - 4.0 * a2p2 * a4 - 1.3 * a2p2 * a2p2;
    const double b6 = 3.0 * a2 * a4 + a6 - 3.0 * a2 * a8 + 1.5 * a2p3 -
                      a2 * (a4 * (12.5 * a2p2 + 4.5 * a4) + 9.0 * a2 * a6);
    const double b8 = a8 + a2 * (a2 * (2.7 * a2p2 + 8.0 * a4) + 4.0 * a6) + 2.0 * a4 * a4;
    // b2 sin 2ψ + b4 sin 4ψ + b6 sin 6ψ + b8 sin 8ψ by Clenshaw's recurrence:
    // one sine and one cosine instead of four sines.
    const double theta = 2.0 * psi;
    const double twoCos = 2.0 * std::cos(theta);
    const double u4 = b8;
    const double u3 = b6 + twoCos * u4;
    const double u2 = b4 + twoCos * u3 - u4;
    const double u1 = b2 + twoCos * u2 - u3;
    return psi + u1 * std::sin(theta);
}

} // namespace

double CKD_Projection::GetIsometricLatitudeBasedGeographic(double latitude) const
{
    const double e = firstEccentricity_;
    const double es = e * std::sin(ParseRadianBasedDegree(latitude));
    return std::log(std::pow((1.0 - es) / (1.0 + es), e / 2.0) *
                    std::tan(ParseRadianBasedDegree(45.0 + latitude / 2.0)));
}

double CKD_Projection::GetGeographicLatitudeBasedIsometric(double isometricLatitude) const
{
    const EccentricityPowers p(firstEccentricity_);
    const double psi =
        2.0 * std::atan(std::pow(2.718281828, isometricLatitude)) - 1.5707963267948966;
    const double a2 =
        p.e2 / 2.0 + 0.20833333333333331 * p.e4 + 0.09375 * p.e6 + 0.026023065476190477 * p.e8;
    const double a4 =
        -(0.10416666666666666 * p.e4 + 0.08750000000000001 * p.e6 + 0.038448660714285716 * p.e8);
    const double a6 = 0.027083333333333334 * p.e6 + 0.07606026785714286 * p.e8;
    const double a8 = -0.006296502976190476 * p.e8;
    return ParseDegreeBasedRadian(revertLatitudeSeries(psi, a2, a4, a6, a8));
}

double CKD_Projection::GetGeographicBasedEquidistantIsometricLatitude(double meridianArc) const
{
    const EccentricityPowers p(firstEccentricity_);
    const double k =
        1.0 + 0.75 * p.e2 + 0.703125 * p.e4 + 0.68359375 * p.e6 + 0.67291259765625 * p.e8;
    // The rectifying latitude: the arc over the meridian's mean radius a(1 − e²)·K.
    const double psi = meridianArc / (majorRadius_ * (1.0 - p.e2) * k);
    const double a2 =
        (0.75 * p.e2 + 0.9375 * p.e4 + 1.025390625 * p.e6 + 1.07666015625 * p.e8) / (2.0 * k);
    const double a4 = -(0.234375 * p.e4 + 0.41015625 * p.e6 + 0.538330078125 * p.e8) / (4.0 * k);
    const double a6 = (0.068359375 * p.e6 + 0.15380859375 * p.e8) / (6.0 * k);
    const double a8 = -0.01922607421875 * p.e8 / (8.0 * k);
    return ParseDegreeBasedRadian(revertLatitudeSeries(psi, a2, a4, a6, a8));
}

double CKD_Projection::GetGeographicBasedHomalographicLatitude(double zoneArea) const
{
    const EccentricityPowers p(firstEccentricity_);
    const double a = majorRadius_;
    const double sphereFactor = 1.0 + 0.6666666666666666 * p.e2 + 0.6 * p.e4 +
                                0.5714285714285714 * p.e6 + 0.5555555555555556 * p.e8;
    // The truncated factor is a little short of the pole's zone area, which
    // would otherwise put latitudes next to the poles out of the arcsine's domain.
    const double ratio = zoneArea / (sphereFactor * a * a * (1.0 - p.e2));
    const double psi = std::asin(std::clamp(ratio, -1.0, 1.0));
    const double a2 = 0.3333333333333333 * p.e2 + 0.17222222222222222 * p.e4 +
                      0.10535714285714286 * p.e6 + 0.24470100308641976 * p.e8;
    const double a4 =
        -(0.04722222222222222 * p.e4 + 0.048412698412698414 * p.e6 + 0.0384999723667653 * p.e8);
    const double a6 = 0.008443562610229277 * p.e6 + 0.01015451381297341 * p.e8;
    const double a8 = -0.0011812995272591233 * p.e8;
    return ParseDegreeBasedRadian(revertLatitudeSeries(psi, a2, a4, a6, a8));
}

double CKD_Projection::ParseNewtonIterativeMethod(double latitude) const
{
    // Far more than the iteration needs anywhere but next to the poles, where
    // the derivative vanishes at the root and convergence slows down.
    constexpr int kMaxSteps = 100;
    const double s = std::sin(ParseRadianBasedDegree(latitude));
    if (std::fabs(s) >= 1.0) {
        return std::copysign(kPi / 2.0, s);
    }
    double theta = -(-kPi * s) / (2.0 * (std::cos(0.0) + 1.0));
    if (std::fabs(theta) <= 1e-12) {
        return theta;
    }
    for (int step = 0; step < kMaxSteps; ++step) {
        const double next = theta - (2.0 * theta + std::sin(2.0 * theta) - kPi * s) /
                                        (2.0 * (1.0 + std::cos(2.0 * theta)));
        if (std::fabs(next - theta) <= 1e-12) {
            return next;
        }
        theta = next;
    }
    return theta;
}
