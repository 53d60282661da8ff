// Gauss–Krüger projection by series in the longitude difference.
#include "MeridianArc.h"
#include "projection/Projection.h"

#include <cmath>

// Angles are in degrees. x runs along the central meridian and y across it, with no false easting
// and no scale factor. The series stop at l⁶ for x and l⁵ for y, so accuracy falls as the point
// moves away from the central meridian.
void CKD_Projection::GetPlaneBasedGaussKrugerProjection(double centralMeridian, double longitude,
                                                        double latitude, double& x, double& y) const
{
    const double b = ParseRadianBasedDegree(latitude);
    // The difference is not wrapped: longitude −179 with central meridian 177 gives −356, not 4.
    // Both must be given on the same turn.
    const double l = ParseRadianBasedDegree(longitude - centralMeridian);
    // One sine and cosine of B serve tan B, N and the meridian arc.
    const double sine = std::sin(b);
    const double cosine = std::cos(b);
    const double t = sine / cosine;
    const double t2 = t * t;
    const double c2 = cosine * cosine;
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const double eta2 = e2 / (1.0 - e2) * c2;
    const double n = majorRadius_ / std::sqrt(1.0 - e2 * sine * sine);
    // As GetArcLengthBasedMeridian (B, 0) gives it: the arc between the two
    // latitudes, so south of the equator it is the arc's magnitude.
    const double arcFromEquator = projection_detail::MeridianArcFromEquator(
        majorRadius_, e2, b, 2.0 * sine * cosine, c2 - sine * sine);
    const double meridianArc = b < 0.0 ? -arcFromEquator : arcFromEquator;
    const double l2 = l * l;

    // Even powers of l only, so points equally far east and west share x; at l = 0 it is the
    // meridian arc alone.
    x = meridianArc + (n / 2.0) * t * c2 * l2 +
        (n * 0.041666666666666664) * t * c2 * c2 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta2 * eta2) *
            l2 * l2 +
        (n * 0.001388888888888889) * t * c2 * c2 * c2 *
            (61.0 - 58.0 * t2 + t2 * t2 + 270.0 * eta2 - 330.0 * eta2 * t2) * l2 * l2 * l2;
    // Odd powers of l only, so y changes sign with l and is 0 on the central meridian.
    y = n * cosine * l + (n * 0.16666666666666666) * c2 * cosine * (1.0 - t2 + eta2) * l2 * l +
        (n * 0.008333333333333333) * c2 * c2 * cosine *
            (5.0 - 18.0 * t2 + t2 * t2 + 14.0 * eta2 - 58.0 * eta2 * t2) * l2 * l2 * l;
}

void CKD_Projection::GetGeographicBasedGaussKrugerProjection(double centralMeridian, double x,
                                                             double y, double& longitude,
                                                             double& latitude) const
{
    // The footpoint is the latitude on the central meridian whose arc is x. It comes back in
    // degrees, hence the conversion on the next line.
    const double footpoint = GetGeographicBasedEquidistantIsometricLatitude(x);
    const double bf = ParseRadianBasedDegree(footpoint);
    // One sine and cosine of the footpoint latitude serve tan Bf and N.
    const double sine = std::sin(bf);
    const double cosine = std::cos(bf);
    const double t = sine / cosine;
    const double t2 = t * t;
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const double eta2 = e2 / (1.0 - e2) * cosine * cosine;
    const double n = majorRadius_ / std::sqrt(1.0 - e2 * sine * sine);
    const double n2 = n * n;
    const double y2 = y * y;

    // The correction is even in y and vanishes at y = 0, which leaves the footpoint latitude. The
    // factor outside carries 1/2, so the inner 12 and 360 stand for 24 and 720.
    const double b = bf - t * (1.0 + eta2) * y2 / (2.0 * n2) *
                              (1.0 - (5.0 + 3.0 * t2 + eta2 - 9.0 * eta2 * t2) * y2 / (12.0 * n2) +
                               (61.0 + 90.0 * t2 + 45.0 * t2 * t2) * y2 * y2 / (360.0 * n2 * n2));
    // Odd in y, so the sign of y decides the side of the central meridian.
    const double l = y / (n * cosine) *
                     (1.0 - (1.0 + 2.0 * t2 + eta2) * y2 / (6.0 * n2) +
                      (5.0 + 28.0 * t2 + 24.0 * t2 * t2 + 6.0 * eta2 + 8.0 * eta2 * t2) * y2 * y2 /
                          (120.0 * n2 * n2));
    latitude = ParseDegreeBasedRadian(b);
    longitude = centralMeridian + ParseDegreeBasedRadian(l);
}
