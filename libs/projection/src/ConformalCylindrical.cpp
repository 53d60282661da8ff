// Mercator projection true to scale along one parallel.
#include "projection/Projection.h"

#include <cmath>

void CKD_Projection::GetPlaneBasedConformalCylindricalProjection(double centreLongitude,
                                                                 double standardLatitude,
                                                                 double longitude, double latitude,
                                                                 double& x, double& y) const
{
    // The radius of the standard parallel, N·cos B, scales both axes equally, which keeps angles
    // true and makes lengths along that parallel exact.
    const double r0 = GetRadiusCurvaturePrimeVertical(standardLatitude) *
                      std::cos(ParseRadianBasedDegree(standardLatitude));
    x = r0 * GetIsometricLatitudeBasedGeographic(latitude);
    // The difference is not wrapped: with the centre at 179, a point at −179 is placed 358 degrees
    // to the west, so pass longitudes on the same side of the 180 meridian.
    y = r0 * ParseRadianBasedDegree(longitude - centreLongitude);
}

void CKD_Projection::GetGeographicBasedConformalCylindricalProjection(double centreLongitude,
                                                                      double standardLatitude,
                                                                      double x, double y,
                                                                      double& longitude,
                                                                      double& latitude) const
{
    // Must equal the r0 of the forward call, so both need the same standard latitude; it is the
    // divisor of both coordinates.
    const double r0 = GetRadiusCurvaturePrimeVertical(standardLatitude) *
                      std::cos(ParseRadianBasedDegree(standardLatitude));
    longitude = centreLongitude + ParseDegreeBasedRadian(y / r0);
    latitude = GetGeographicLatitudeBasedIsometric(x / r0);
}
