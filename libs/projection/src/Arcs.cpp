// Arcs of meridians and parallels and the area of an ellipsoidal trapezium.
#include "MeridianArc.h"
#include "projection/Projection.h"

#include <cmath>
#include <utility>

double CKD_Projection::GetArcLengthBasedParallel(double latitude, double longitude1,
                                                 double longitude2) const
{
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const double b = ParseRadianBasedDegree(latitude);
    const double sine = std::sin(b);
    return ParseRadianBasedDegree(longitude2 - longitude1) * std::cos(b) * majorRadius_ /
           std::sqrt(1.0 - e2 * sine * sine);
}

double CKD_Projection::GetArcLengthBasedMeridian(double latitude1, double latitude2) const
{
    if (latitude1 < latitude2) {
        std::swap(latitude1, latitude2);
    }
    const double e2 = firstEccentricity_ * firstEccentricity_;
    const auto arc = [this, e2](double latitude) {
        // Gauss–Krüger asks for arcs from the equator: sin 0 needs no call.
        if (latitude == 0.0) {
            return 0.0;
        }
        const double b = ParseRadianBasedDegree(latitude);
        return projection_detail::MeridianArcFromEquator(majorRadius_, e2, b, std::sin(2.0 * b),
                                                         std::cos(2.0 * b));
    };
    return arc(latitude1) - arc(latitude2);
}

double CKD_Projection::GetAreaEllipsoidBasedTrapezia(double longitude1, double latitude1,
                                                     double longitude2, double latitude2) const
{
    const double e = firstEccentricity_;
    const double e2 = e * e;
    // Zone area from the equator per radian of longitude, divided by b².
    const auto zone = [this, e, e2](double latitude) {
        const double sine = std::sin(ParseRadianBasedDegree(latitude));
        const double curvature = sine / (2.0 * (1.0 - e2 * sine * sine));
        // On a sphere the logarithmic term tends to sin B / 2.
        if (e == 0.0) {
            return sine / 2.0 + curvature;
        }
        return std::log((1.0 + e * sine) / (1.0 - e * sine)) * 0.25 / e + curvature;
    };
    return (zone(latitude1) - zone(latitude2)) * (1.0 - e2) * majorRadius_ * majorRadius_ *
           ParseRadianBasedDegree(longitude1 - longitude2) * 1e-6;
}
