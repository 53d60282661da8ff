// The meridian arc series shared by the arc member and the Gauss–Krüger projection.
#pragma once

namespace projection_detail {

// Meridian arc from the equator to latitude b (radians) on the ellipsoid of
// major radius a and squared first eccentricity e2, given sin 2b and cos 2b.
// sin 4b and sin 6b follow from them, so a caller that already knows sin b and
// cos b needs no further trigonometry.
inline double MeridianArcFromEquator(double a, double e2, double b, double sin2b, double cos2b)
{
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double m0 = 1.0 + 0.75 * e2 + 0.703125 * e4 + 0.68359375 * e6;
    const double m2 = 0.75 * e2 + 0.9375 * e4 + 1.025390625 * e6;
    const double m4 = 0.234375 * e4 + 0.41015625 * e6;
    const double m6 = 0.068359375 * e6;
    const double sin4b = 2.0 * sin2b * cos2b;
    const double sin6b = sin2b * (3.0 - 4.0 * sin2b * sin2b);
    return a * (1.0 - e2) * (m0 * b - (m2 / 2.0) * sin2b + (m4 / 4.0) * sin4b - (m6 / 6.0) * sin6b);
}

} // namespace projection_detail
