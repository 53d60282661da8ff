// Sanson (sinusoidal) and Mollweide projections on the sphere of radius a.
#include "projection/Projection.h"

#include <cmath>

void CKD_Projection::GetPlaneBasedSansonProjection(double centralMeridian, double longitude,
                                                   double latitude, double& x, double& y) const
{
    const double phi = ParseRadianBasedDegree(latitude);
    x = majorRadius_ * phi;
    y = majorRadius_ * ParseRadianBasedDegree(longitude - centralMeridian) * std::cos(phi);
}

void CKD_Projection::GetGeographicBasedSansonProjection(double centralMeridian, double x, double y,
                                                        double& latitude, double& longitude) const
{
    const double a = majorRadius_;
    latitude = ParseDegreeBasedRadian(x / a);
    // At a pole the parallel has shrunk to a point: no longitude can be read off y.
    if (std::fabs(2.0 * x / a) == 3.141592653589793) {
        longitude = 0.0;
    } else {
        longitude = centralMeridian + ParseDegreeBasedRadian(y / (a * std::cos(x / a)));
    }
}

void CKD_Projection::GetPlaneBasedMollweideProjection(double centralMeridian, double longitude,
                                                      double latitude, double& x, double& y) const
{
    const double theta = ParseNewtonIterativeMethod(latitude);
    const double root2 = std::sqrt(2.0);
    x = root2 * majorRadius_ * std::sin(theta);
    y = 0.6366197723675814 * root2 * majorRadius_ *
        ParseRadianBasedDegree(longitude - centralMeridian) * std::cos(theta);
}
