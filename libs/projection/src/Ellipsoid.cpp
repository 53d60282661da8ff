// The reference ellipsoid, angle conversions, radii of curvature and the
// radii of equivalent spheres.
#include "projection/Projection.h"

#include <cmath>

namespace {

// Takes degrees. Squaring drops the sign, so the radii built on this are the same at 40 and −40
// degrees.
double squaredSine(const CKD_Projection& projection, double latitude)
{
    const double s = std::sin(projection.ParseRadianBasedDegree(latitude));
    return s * s;
}

} // namespace

// With these defaults the minor radius comes out near 6356863 and the second eccentricity near
// 0.0820885.
CKD_Projection::CKD_Projection() : firstEccentricity_(0.081813334), majorRadius_(6378245.0) {}

CKD_Projection::~CKD_Projection() = default;

// Takes radians and returns degrees, so π/2 gives 90.
double CKD_Projection::ParseDegreeBasedRadian(double radians) const
{
    return radians * 57.29577951308232;
}

// Takes degrees and returns radians, so 180 gives π.
double CKD_Projection::ParseRadianBasedDegree(double degrees) const
{
    return degrees * 0.017453292519943295;
}

double CKD_Projection::GetFirstEccentricityEllipsoid() const
{
    return firstEccentricity_;
}

// Stored as given. The formulas below divide by 1 − e² or take its root, so they need e below 1 in
// magnitude.
void CKD_Projection::SetFirstEccentricityEllipsoid(double firstEccentricity)
{
    firstEccentricity_ = firstEccentricity;
}

double CKD_Projection::GetMajorRadiusEllipsoid() const
{
    return majorRadius_;
}

// The lengths computed here come out in the unit of this radius.
void CKD_Projection::SetMajorRadiusEllipsoid(double majorRadius)
{
    majorRadius_ = majorRadius;
}

double CKD_Projection::GetMinorRadiusEllipsoid() const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    return majorRadius_ * std::sqrt(1.0 - e2);
}

double CKD_Projection::GetSecondEccentricityEllipsoid() const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    return std::sqrt(e2 / (1.0 - e2));
}

// Grows from a(1 − e²) at the equator to a/√(1 − e²) at the poles, by default from about 6335552
// to 6399699.
double CKD_Projection::GetRadiusCurvatureMeridian(double latitude) const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    return majorRadius_ * (1.0 - e2) / std::pow(1.0 - e2 * squaredSine(*this, latitude), 1.5);
}

// Equals a at the equator and meets the meridian radius at the poles.
double CKD_Projection::GetRadiusCurvaturePrimeVertical(double latitude) const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    return majorRadius_ / std::sqrt(1.0 - e2 * squaredSine(*this, latitude));
}

// The geometric mean √(M·N) of the two radii above, with the powers already combined.
double CKD_Projection::GetMeanRadiusCurvature(double latitude) const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    return majorRadius_ * std::sqrt(1.0 - e2) / (1.0 - e2 * squaredSine(*this, latitude));
}

// The prime vertical radius times |cos B|; the absolute value matters only for latitudes beyond
// ±90.
double CKD_Projection::GetRadiusCurvatureParallel(double latitude) const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const double cosine = std::cos(ParseRadianBasedDegree(latitude));
    return std::fabs(cosine) * majorRadius_ / std::sqrt(1.0 - e2 * squaredSine(*this, latitude));
}

double CKD_Projection::GetRadiusBasedMeanEllipsoid() const
{
    return (2.0 * majorRadius_ + GetMinorRadiusEllipsoid()) / 3.0;
}

double CKD_Projection::GetRadiusBasedEquidistantEllipsoid() const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const double e4 = e2 * e2;
    const double e6 = e2 * e4;
    const double e8 = e4 * e4;
    // Up to e⁶ these are the terms of (1 − e²)·m0 in the meridian arc series, for example 0.703125
    // − 0.75 = −0.046875. With e = 0 the result is a.
    return majorRadius_ *
           (1.0 - e2 / 4.0 - 0.046875 * e4 - 0.01953125 * e6 - 0.009519147084421236 * e8);
}

double CKD_Projection::GetRadiusBasedHomalographicEllipsoid() const
{
    const double e = firstEccentricity_;
    // A sphere: (b²/4e)·ln((1+e)/(1−e)) tends to b²/2, so the radius is a.
    if (e == 0.0) {
        return majorRadius_;
    }
    const double b = GetMinorRadiusEllipsoid();
    // The radius of the sphere with the ellipsoid's surface area. The logarithm needs |e| < 1.
    return std::sqrt(majorRadius_ * majorRadius_ / 2.0 +
                     (b * b / (4.0 * e)) * std::log((1.0 + e) / (1.0 - e)));
}

double CKD_Projection::GetRadiusBasedEquivolumeEllipsoid() const
{
    // The cube root of a²b, because a sphere and an ellipsoid of revolution share the factor 4π/3.
    return std::pow(majorRadius_ * majorRadius_ * GetMinorRadiusEllipsoid(), 0.3333333333333333);
}
