// The C interface: each function forwards to the member of the same name.
#include "projection/ProjectionC.h"

#include "projection/Projection.h"

#include <new>

// Holds its projection by value, so each handle has its own eccentricity and major radius, and a
// setter called on one handle leaves the others as they were.
struct CKD_ProjectionHandle
{
    CKD_Projection projection;
};

namespace {

// A member with one result.
template <typename Member, typename... Args>
int single(const CKD_ProjectionHandle* handle, Member member, double* result, Args... args)
{
    // Both pointers are tested before the member runs, so a return of 0 means nothing was computed
    // and the caller's variable keeps its old value.
    if (!handle || !result) {
        return 0;
    }
    *result = (handle->projection.*member)(args...);
    // 1 says that the pointers were usable and the member ran. The number itself is not examined,
    // so a NaN from arguments outside a formula's range is also reported with 1.
    return 1;
}

// A member that writes two results through references after its arguments.
template <typename Member, typename... Args>
int pair(const CKD_ProjectionHandle* handle, Member member, double* first, double* second,
         Args... args)
{
    // Both result pointers are required, even by a caller who wants one value. The member then
    // writes straight into the caller's two doubles, in the order first, second, which has to be
    // the order of the member's own reference parameters.
    if (!handle || !first || !second) {
        return 0;
    }
    (handle->projection.*member)(args..., *first, *second);
    return 1;
}

// A setter.
template <typename Member> int set(CKD_ProjectionHandle* handle, Member member, double value)
{
    // The value goes on unexamined; only a null handle gives 0.
    if (!handle) {
        return 0;
    }
    (handle->projection.*member)(value);
    return 1;
}

} // namespace

// The nothrow form turns a failed allocation into a null pointer, so no std::bad_alloc crosses
// into C code. A caller who misses the null gets 0 from the functions below. The handle belongs to
// the caller until it is passed to CKD_Projection_Destroy.
CKD_ProjectionHandle* CKD_Projection_Create(void)
{
    return new (std::nothrow) CKD_ProjectionHandle();
}

// Null is accepted, as delete does nothing with it. After this call the handle must not be used or
// destroyed again.
void CKD_Projection_Destroy(CKD_ProjectionHandle* projection)
{
    delete projection;
}

// Radians in, degrees out: π gives 180. The ellipsoid plays no part, but a handle is still needed
// to call the member.
int CKD_Projection_ParseDegreeBasedRadian(const CKD_ProjectionHandle* projection, double radians,
                                          double* degrees)
{
    // The result pointer comes last in the C signature but before the inputs in the helper call;
    // the helper hands everything after it to the member in the order written.
    return single(projection, &CKD_Projection::ParseDegreeBasedRadian, degrees, radians);
}

// Degrees in, radians out: 180 gives π. The members convert their own angles, so callers need this
// only for their own arithmetic.
int CKD_Projection_ParseRadianBasedDegree(const CKD_ProjectionHandle* projection, double degrees,
                                          double* radians)
{
    return single(projection, &CKD_Projection::ParseRadianBasedDegree, radians, degrees);
}

// Gives 0.081813334 on a new handle, or the last value set.
int CKD_Projection_GetFirstEccentricityEllipsoid(const CKD_ProjectionHandle* projection, double* e)
{
    return single(projection, &CKD_Projection::GetFirstEccentricityEllipsoid, e);
}

// Changes the shape for every later call on this handle. The major radius stays, so the minor
// radius moves: with a = 5, setting e to 0.8 makes it 5·√(1 − 0.64) = 3.
int CKD_Projection_SetFirstEccentricityEllipsoid(CKD_ProjectionHandle* projection, double e)
{
    return set(projection, &CKD_Projection::SetFirstEccentricityEllipsoid, e);
}

// Gives 6378245 on a new handle, or the last value set.
int CKD_Projection_GetMajorRadiusEllipsoid(const CKD_ProjectionHandle* projection, double* a)
{
    return single(projection, &CKD_Projection::GetMajorRadiusEllipsoid, a);
}

// The eccentricity stays, so the minor radius scales along with a. It also fixes the unit: with a
// in kilometres, the radii and plane coordinates computed from it are in kilometres.
int CKD_Projection_SetMajorRadiusEllipsoid(CKD_ProjectionHandle* projection, double a)
{
    return set(projection, &CKD_Projection::SetMajorRadiusEllipsoid, a);
}

// Derived from a and e at each call, not stored. To obtain a given b, set e to √(1 − b²/a²).
int CKD_Projection_GetMinorRadiusEllipsoid(const CKD_ProjectionHandle* projection, double* b)
{
    return single(projection, &CKD_Projection::GetMinorRadiusEllipsoid, b);
}

// Depends on the first eccentricity alone: e = 0.6 gives √(0.36 / 0.64) = 0.75.
int CKD_Projection_GetSecondEccentricityEllipsoid(const CKD_ProjectionHandle* projection,
                                                  double* secondEccentricity)
{
    return single(projection, &CKD_Projection::GetSecondEccentricityEllipsoid, secondEccentricity);
}

// Latitude is in degrees. With a = 1 and e = 0.6 the result is 0.64 at the equator and 0.64 /
// 0.512 = 1.25 at a pole.
int CKD_Projection_GetRadiusCurvatureMeridian(const CKD_ProjectionHandle* projection,
                                              double latitude, double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusCurvatureMeridian, radius, latitude);
}

// For the same a = 1 and e = 0.6 this runs from 1 at the equator to 1 / 0.8 = 1.25 at a pole,
// where the two curvature radii meet.
int CKD_Projection_GetRadiusCurvaturePrimeVertical(const CKD_ProjectionHandle* projection,
                                                   double latitude, double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusCurvaturePrimeVertical, radius, latitude);
}

// Lies between the two radii above: at the equator with a = 1 and e = 0.6 it is √(0.64 · 1) = 0.8.
int CKD_Projection_GetMeanRadiusCurvature(const CKD_ProjectionHandle* projection, double latitude,
                                          double* radius)
{
    return single(projection, &CKD_Projection::GetMeanRadiusCurvature, radius, latitude);
}

// The radius of the circle of latitude itself: a at the equator, shrinking to almost 0 at the
// poles.
int CKD_Projection_GetRadiusCurvatureParallel(const CKD_ProjectionHandle* projection,
                                              double latitude, double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusCurvatureParallel, radius, latitude);
}

// The latitude comes first, then the two longitudes. All are plain doubles, so the compiler
// accepts them in a wrong order without complaint.
int CKD_Projection_GetArcLengthBasedParallel(const CKD_ProjectionHandle* projection,
                                             double latitude, double longitude1, double longitude2,
                                             double* arc)
{
    return single(projection, &CKD_Projection::GetArcLengthBasedParallel, arc, latitude, longitude1,
                  longitude2);
}

// The Gauss–Krüger projection relies on the same quantity, measured from the equator, for the main
// part of its x.
int CKD_Projection_GetArcLengthBasedMeridian(const CKD_ProjectionHandle* projection,
                                             double latitude1, double latitude2, double* arc)
{
    return single(projection, &CKD_Projection::GetArcLengthBasedMeridian, arc, latitude1,
                  latitude2);
}

// Here each longitude precedes its latitude, corner by corner, unlike the parallel arc above,
// where the latitude leads.
int CKD_Projection_GetAreaEllipsoidBasedTrapezia(const CKD_ProjectionHandle* projection,
                                                 double longitude1, double latitude1,
                                                 double longitude2, double latitude2, double* area)
{
    return single(projection, &CKD_Projection::GetAreaEllipsoidBasedTrapezia, area, longitude1,
                  latitude1, longitude2, latitude2);
}

// The average of the three semi-axes, (2a + b) / 3: with a = 5 and b = 3 it is 13 / 3.
int CKD_Projection_GetRadiusBasedMeanEllipsoid(const CKD_ProjectionHandle* projection,
                                               double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusBasedMeanEllipsoid, radius);
}

// Comes from a series in e², so it suits small eccentricities; at e = 0 it equals the major
// radius.
int CKD_Projection_GetRadiusBasedEquidistantEllipsoid(const CKD_ProjectionHandle* projection,
                                                      double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusBasedEquidistantEllipsoid, radius);
}

// Works at e = 0 too, where the member returns the major radius before it would divide by e.
int CKD_Projection_GetRadiusBasedHomalographicEllipsoid(const CKD_ProjectionHandle* projection,
                                                        double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusBasedHomalographicEllipsoid, radius);
}

// The cube root of a²b: with a = 5 and b = 3 it is the cube root of 75, about 4.217.
int CKD_Projection_GetRadiusBasedEquivolumeEllipsoid(const CKD_ProjectionHandle* projection,
                                                     double* radius)
{
    return single(projection, &CKD_Projection::GetRadiusBasedEquivolumeEllipsoid, radius);
}

int CKD_Projection_GetIsometricLatitudeBasedGeographic(const CKD_ProjectionHandle* projection,
                                                       double latitude, double* isometricLatitude)
{
    return single(projection, &CKD_Projection::GetIsometricLatitudeBasedGeographic,
                  isometricLatitude, latitude);
}

int CKD_Projection_GetGeographicLatitudeBasedIsometric(const CKD_ProjectionHandle* projection,
                                                       double isometricLatitude, double* latitude)
{
    return single(projection, &CKD_Projection::GetGeographicLatitudeBasedIsometric, latitude,
                  isometricLatitude);
}

// The input is a length in the unit of the major radius, and the result is in degrees. The inverse
// Gauss–Krüger projection calls the same member with its x to find the footpoint latitude.
int CKD_Projection_GetGeographicBasedEquidistantIsometricLatitude(
    const CKD_ProjectionHandle* projection, double meridianArc, double* latitude)
{
    return single(projection, &CKD_Projection::GetGeographicBasedEquidistantIsometricLatitude,
                  latitude, meridianArc);
}

int CKD_Projection_GetGeographicBasedHomalographicLatitude(const CKD_ProjectionHandle* projection,
                                                           double zoneArea, double* latitude)
{
    return single(projection, &CKD_Projection::GetGeographicBasedHomalographicLatitude, latitude,
                  zoneArea);
}

// The latitude goes in as degrees, but theta comes back in radians: the Mollweide projection takes
// its sine and cosine without converting it.
int CKD_Projection_ParseNewtonIterativeMethod(const CKD_ProjectionHandle* projection,
                                              double latitude, double* theta)
{
    return single(projection, &CKD_Projection::ParseNewtonIterativeMethod, theta, latitude);
}

// All angles are in degrees and the azimuth lies from 0 up to 360. With the pole at (0, 0), the
// point at longitude 90 on the equator has polar distance 90 and azimuth 90.
int CKD_Projection_GetSphericalBasedGeographic(const CKD_ProjectionHandle* projection,
                                               double poleLongitude, double poleLatitude,
                                               double longitude, double latitude,
                                               double* polarDistance, double* azimuth)
{
    return pair(projection, &CKD_Projection::GetSphericalBasedGeographic, polarDistance, azimuth,
                poleLongitude, poleLatitude, longitude, latitude);
}

// A polar distance of 0 gives back the pole whatever the azimuth. The longitude is not wrapped:
// from pole (100, 60), distance 50 at azimuth 0 crosses the geographic pole and gives longitude
// 280, latitude 70.
int CKD_Projection_GetGeographicBasedSpherical(const CKD_ProjectionHandle* projection,
                                               double poleLongitude, double poleLatitude,
                                               double polarDistance, double azimuth,
                                               double* longitude, double* latitude)
{
    return pair(projection, &CKD_Projection::GetGeographicBasedSpherical, longitude, latitude,
                poleLongitude, poleLatitude, polarDistance, azimuth);
}

// The scale is the last input, after centre and point, and the two results follow it. The next two
// functions have the same parameter list, so only the member pointer tells the three apart.
int CKD_Projection_GetPlaneBasedAzimuthalOrthomorphicProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double scale, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedAzimuthalOrthomorphicProjection, x, y,
                centreLongitude, centreLatitude, longitude, latitude, scale);
}

int CKD_Projection_GetPlaneBasedAzimuthalProjection(const CKD_ProjectionHandle* projection,
                                                    double centreLongitude, double centreLatitude,
                                                    double longitude, double latitude, double scale,
                                                    double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedAzimuthalProjection, x, y,
                centreLongitude, centreLatitude, longitude, latitude, scale);
}

int CKD_Projection_GetPlaneBasedObliqueGnomonicProjection(const CKD_ProjectionHandle* projection,
                                                          double centreLongitude,
                                                          double centreLatitude, double longitude,
                                                          double latitude, double scale, double* x,
                                                          double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedObliqueGnomonicProjection, x, y,
                centreLongitude, centreLatitude, longitude, latitude, scale);
}

// Unlike the three functions above, this one takes no scale.
int CKD_Projection_GetPlaneBasedEquidistantObliqueAzimuthalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedEquidistantObliqueAzimuthalProjection, x,
                y, centreLongitude, centreLatitude, longitude, latitude);
}

// x and y stand where the forward function takes longitude and latitude; the centre stays in front
// and the scale behind. The results are longitude, then latitude.
int CKD_Projection_GetGeographicBasedAzimuthalOrthomorphicProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude, double x,
    double y, double scale, double* longitude, double* latitude)
{
    return pair(projection, &CKD_Projection::GetGeographicBasedAzimuthalOrthomorphicProjection,
                longitude, latitude, centreLongitude, centreLatitude, x, y, scale);
}

int CKD_Projection_GetGeographicBasedEquidistantObliqueAzimuthalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude, double x,
    double y, double* longitude, double* latitude)
{
    return pair(projection,
                &CKD_Projection::GetGeographicBasedEquidistantObliqueAzimuthalProjection, longitude,
                latitude, centreLongitude, centreLatitude, x, y);
}

// The second value is a standard latitude, not the latitude of a centre as in the azimuthal
// functions, though it sits in the same position.
int CKD_Projection_GetPlaneBasedConformalCylindricalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double standardLatitude,
    double longitude, double latitude, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedConformalCylindricalProjection, x, y,
                centreLongitude, standardLatitude, longitude, latitude);
}

int CKD_Projection_GetGeographicBasedConformalCylindricalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double standardLatitude,
    double x, double y, double* longitude, double* latitude)
{
    return pair(projection, &CKD_Projection::GetGeographicBasedConformalCylindricalProjection,
                longitude, latitude, centreLongitude, standardLatitude, x, y);
}

// x is the coordinate along the meridian and y the one across it, the reverse of the usual screen
// axes. West of the central meridian y is negative, as no false easting is added.
int CKD_Projection_GetPlaneBasedGaussKrugerProjection(const CKD_ProjectionHandle* projection,
                                                      double centralMeridian, double longitude,
                                                      double latitude, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedGaussKrugerProjection, x, y,
                centralMeridian, longitude, latitude);
}

// Expects x and y as the forward function gives them, so any zone number or false easting must be
// removed first. y = 0 returns the central meridian as the longitude.
int CKD_Projection_GetGeographicBasedGaussKrugerProjection(const CKD_ProjectionHandle* projection,
                                                           double centralMeridian, double x,
                                                           double y, double* longitude,
                                                           double* latitude)
{
    return pair(projection, &CKD_Projection::GetGeographicBasedGaussKrugerProjection, longitude,
                latitude, centralMeridian, x, y);
}

// Works on a sphere of the major radius, so the eccentricity has no effect. At latitude 60, y is
// half of what the same longitude difference gives on the equator.
int CKD_Projection_GetPlaneBasedSansonProjection(const CKD_ProjectionHandle* projection,
                                                 double centralMeridian, double longitude,
                                                 double latitude, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedSansonProjection, x, y, centralMeridian,
                longitude, latitude);
}

// The results are latitude first, then longitude, the reverse of the other inverse functions here.
// This follows the member's reference parameters; exchanging the two pointers would still compile
// and swap the values. At a pole, where y fixes no longitude, the longitude is 0.
int CKD_Projection_GetGeographicBasedSansonProjection(const CKD_ProjectionHandle* projection,
                                                      double centralMeridian, double x, double y,
                                                      double* latitude, double* longitude)
{
    return pair(projection, &CKD_Projection::GetGeographicBasedSansonProjection, latitude,
                longitude, centralMeridian, x, y);
}

// The auxiliary angle from ParseNewtonIterativeMethod replaces the latitude in both formulas. This
// too uses the sphere of the major radius, so the eccentricity has no effect.
int CKD_Projection_GetPlaneBasedMollweideProjection(const CKD_ProjectionHandle* projection,
                                                    double centralMeridian, double longitude,
                                                    double latitude, double* x, double* y)
{
    return pair(projection, &CKD_Projection::GetPlaneBasedMollweideProjection, x, y,
                centralMeridian, longitude, latitude);
}

int CKD_Projection_GetAngleBasedEquiangularSpiral(const CKD_ProjectionHandle* projection, double a,
                                                  double b, double c, double d, double* angle)
{
    return single(projection, &CKD_Projection::GetAngleBasedEquiangularSpiral, angle, a, b, c, d);
}

int CKD_Projection_GetArcLengthBasedEquiangularSpiral(const CKD_ProjectionHandle* projection,
                                                      double a, double b, double c, double d,
                                                      double* arc)
{
    return single(projection, &CKD_Projection::GetArcLengthBasedEquiangularSpiral, arc, a, b, c, d);
}
