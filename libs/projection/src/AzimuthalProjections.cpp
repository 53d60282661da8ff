// Azimuthal projections on the oblique spherical system.
#include "projection/Projection.h"

#include <cmath>

namespace {

// Plane point at distance ρ(z) from the origin in the direction of azimuth α.
template <typename Radius>
void projectAzimuthal(const CKD_Projection& projection, double centreLongitude,
                      double centreLatitude, double longitude, double latitude, Radius radius,
                      double& x, double& y)
{
    // The centre serves as the pole of the oblique system, so every projection here differs only
    // in the radius function that maps z to a distance.
    double polarDistance = 0.0;
    double azimuth = 0.0;
    projection.GetSphericalBasedGeographic(centreLongitude, centreLatitude, longitude, latitude,
                                           polarDistance, azimuth);
    // The radius function receives z in radians, as the tangent and the plain product a·z both
    // need, while the spherical coordinates arrive in degrees.
    const double rho = radius(projection.ParseRadianBasedDegree(polarDistance));
    const double alpha = projection.ParseRadianBasedDegree(azimuth);
    // Azimuth 0 lies along the x axis and 90 along the y axis; planeAzimuth uses the same
    // convention, so the inverses depend on these two lines.
    x = rho * std::cos(alpha);
    y = rho * std::sin(alpha);
}

// Direction of (x, y) from the x axis towards the y axis, in [0, 360).
double planeAzimuth(const CKD_Projection& projection, double x, double y)
{
    // Handled apart because y / x would divide by zero. The origin gives 90, which does no harm:
    // its distance is 0, and there every azimuth means the same point.
    if (x == 0.0) {
        return y >= 0.0 ? 90.0 : 270.0;
    }
    // The arctangent of the quotient covers only −90 to 90 and cannot tell opposite directions
    // apart, so the signs of x and y choose the quadrant. For (−1, −1) it gives 45, and adding 180
    // makes 225; for (1, −1) it gives −45, and adding 360 makes 315.
    double alpha = projection.ParseDegreeBasedRadian(std::atan(y / x));
    if (x < 0.0) {
        alpha += 180.0;
    } else if (y < 0.0) {
        alpha += 360.0;
    }
    return alpha;
}

} // namespace

// Stereographic: with scale 1 a point 90 degrees from the centre lands at 2a·tan 45°, or 2a.
void CKD_Projection::GetPlaneBasedAzimuthalOrthomorphicProjection(double centreLongitude,
                                                                  double centreLatitude,
                                                                  double longitude, double latitude,
                                                                  double scale, double& x,
                                                                  double& y) const
{
    const double a = majorRadius_;
    projectAzimuthal(
        *this, centreLongitude, centreLatitude, longitude, latitude,
        [a, scale](double z) { return 2.0 * a * scale * std::tan(z / 2.0); }, x, y);
}

// The tangent grows without bound as z nears 90 degrees and is negative beyond it, which would put
// the point on the opposite side of the centre.
void CKD_Projection::GetPlaneBasedAzimuthalProjection(double centreLongitude, double centreLatitude,
                                                      double longitude, double latitude,
                                                      double scale, double& x, double& y) const
{
    const double a = majorRadius_;
    projectAzimuthal(
        *this, centreLongitude, centreLatitude, longitude, latitude,
        [a, scale](double z) { return a * scale * std::tan(z); }, x, y);
}

void CKD_Projection::GetPlaneBasedObliqueGnomonicProjection(double centreLongitude,
                                                            double centreLatitude, double longitude,
                                                            double latitude, double scale,
                                                            double& x, double& y) const
{
    // The radius is taken at the latitude of the projected point, not of the centre, so it changes
    // from point to point, where the function above keeps a fixed a.
    const double r = GetMeanRadiusCurvature(latitude);
    projectAzimuthal(
        *this, centreLongitude, centreLatitude, longitude, latitude,
        [r, scale](double z) { return r * scale * std::tan(z); }, x, y);
}

// The radius is the arc a·z on a sphere of radius a, so a point 90 degrees away lies at a·π/2.
void CKD_Projection::GetPlaneBasedEquidistantObliqueAzimuthalProjection(double centreLongitude,
                                                                        double centreLatitude,
                                                                        double longitude,
                                                                        double latitude, double& x,
                                                                        double& y) const
{
    const double a = majorRadius_;
    projectAzimuthal(
        *this, centreLongitude, centreLatitude, longitude, latitude,
        [a](double z) { return a * z; }, x, y);
}

void CKD_Projection::GetGeographicBasedAzimuthalOrthomorphicProjection(
    double centreLongitude, double centreLatitude, double x, double y, double scale,
    double& longitude, double& latitude) const
{
    const double rho = std::sqrt(x * x + y * y);
    // Solves ρ = 2·a·scale·tan(z/2) for z. With scale 1, ρ = 2a gives 2·atan 1, or 90 degrees, the
    // reverse of the forward case.
    const double polarDistance =
        ParseDegreeBasedRadian(2.0 * std::atan(rho / (2.0 * majorRadius_ * scale)));
    // The distance fixes z and the direction fixes the azimuth; going back from the oblique system
    // then needs the same centre as the forward call.
    GetGeographicBasedSpherical(centreLongitude, centreLatitude, polarDistance,
                                planeAzimuth(*this, x, y), longitude, latitude);
}

void CKD_Projection::GetGeographicBasedEquidistantObliqueAzimuthalProjection(double centreLongitude,
                                                                             double centreLatitude,
                                                                             double x, double y,
                                                                             double& longitude,
                                                                             double& latitude) const
{
    const double rho = std::sqrt(x * x + y * y);
    // Inverts ρ = a·z by a division. Nothing limits ρ: beyond a·π it stands for more than 180
    // degrees, past the point opposite the centre.
    const double polarDistance = ParseDegreeBasedRadian(rho / majorRadius_);
    GetGeographicBasedSpherical(centreLongitude, centreLatitude, polarDistance,
                                planeAzimuth(*this, x, y), longitude, latitude);
}
