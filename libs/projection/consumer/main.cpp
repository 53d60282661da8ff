// Uses the installed library the way a client does: construct, call, destroy.
#include <cmath>
#include <cstdio>
#include <projection/Projection.h>

int main()
{
    CKD_Projection projection;
    double x = 0.0;
    double y = 0.0;
    projection.GetPlaneBasedGaussKrugerProjection(117.0, 116.391, 39.907, x, y);

    double longitude = 0.0;
    double latitude = 0.0;
    // Starts from the x and y just computed, so the result should be the original point.
    projection.GetGeographicBasedGaussKrugerProjection(117.0, x, y, longitude, latitude);

    std::printf("a = %.1f m; Gauss-Krüger x = %.3f m, y = %.3f m; back to %.9f, %.9f\n",
                projection.GetMajorRadiusEllipsoid(), x, y, longitude, latitude);
    // The tolerance is in degrees; 1e-6 is roughly 0.1 m on the ground.
    const bool roundTrip =
        std::fabs(longitude - 116.391) < 1e-6 && std::fabs(latitude - 39.907) < 1e-6;
    // Exit status 0 needs both the default major radius, compared exactly, and a closed round
    // trip.
    return projection.GetMajorRadiusEllipsoid() == 6378245.0 && roundTrip ? 0 : 1;
}
