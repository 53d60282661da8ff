/*
 * Gives C callers map-projection arithmetic behind an opaque pointer: create a handle, change the
 * ellipsoid if needed, make any number of calls, then destroy it. The eccentricity and major
 * radius held by the handle are state that the calculations share, so a forward call and its
 * inverse agree only while both stay unchanged between them. The plane projections build on the
 * simpler groups: the azimuthal ones first turn a point into polar distance and azimuth, and the
 * cylindrical pair goes through the isometric latitude. The return value reports null pointers,
 * not arguments outside the domain of a formula, so callers must keep to the valid ranges.
 */
#ifndef PROJECTION_PROJECTIONC_H
#define PROJECTION_PROJECTIONC_H

#include "projection/ProjectionExport.h"

/*
 * The plain C interface of the Projection library, for clients in any language or built with
 * any compiler (the C++ class ties its clients to the library's C++ ABI).
 *
 * A handle carries one CKD_Projection object, Krassovsky 1940 when created. Each function
 * calls the class member of the same name with the same arguments, in the same units (decimal
 * degrees, the unit of the major radius), and writes its results through the pointers at the
 * end. Every function returns 1, or 0 when the handle or a result pointer is null; then
 * nothing is written.
 */

#ifdef __cplusplus
extern "C" {
#endif

/* Left incomplete on purpose of the language rule that such a type can only be used through
   pointers: a client cannot copy the object or allocate one itself, and does not depend on its
   size or layout. */
typedef struct CKD_ProjectionHandle CKD_ProjectionHandle;

/* A new object on the Krassovsky 1940 ellipsoid, or null when memory is short. */
PROJECTION_EXPORT CKD_ProjectionHandle* CKD_Projection_Create(void);
/* Releases the object; a null handle is ignored. */
PROJECTION_EXPORT void CKD_Projection_Destroy(CKD_ProjectionHandle* projection);

/* Takes radians and writes degrees: π gives 180. Results of inverse trigonometric functions pass
   through this conversion before they are returned as latitudes or longitudes. */
PROJECTION_EXPORT int CKD_Projection_ParseDegreeBasedRadian(const CKD_ProjectionHandle* projection,
                                                            double radians, double* degrees);
/* Takes degrees and writes radians: 180 gives π. Angles in degrees pass through it before a sine,
   cosine or tangent is taken. */
PROJECTION_EXPORT int CKD_Projection_ParseRadianBasedDegree(const CKD_ProjectionHandle* projection,
                                                            double degrees, double* radians);

/* The value is e itself, not e² and not the flattening; the formulas square it where they need to.
   Zero means a sphere. */
PROJECTION_EXPORT int
CKD_Projection_GetFirstEccentricityEllipsoid(const CKD_ProjectionHandle* projection, double* e);
/* Changes the ellipsoid for the later calls on this handle. Keep e at 0 or above and below 1: the
   formulas use 1 − e² as a factor and a divisor, and it must stay positive. */
PROJECTION_EXPORT int CKD_Projection_SetFirstEccentricityEllipsoid(CKD_ProjectionHandle* projection,
                                                                   double e);
PROJECTION_EXPORT int CKD_Projection_GetMajorRadiusEllipsoid(const CKD_ProjectionHandle* projection,
                                                             double* a);
/* The unit chosen here becomes the unit of lengths and plane coordinates. Keep it above zero,
   since the inverse functions divide by it. */
PROJECTION_EXPORT int CKD_Projection_SetMajorRadiusEllipsoid(CKD_ProjectionHandle* projection,
                                                             double a);
/* This interface has no setter for b: the ellipsoid is described by a and e alone. */
PROJECTION_EXPORT int CKD_Projection_GetMinorRadiusEllipsoid(const CKD_ProjectionHandle* projection,
                                                             double* b);
PROJECTION_EXPORT int
CKD_Projection_GetSecondEccentricityEllipsoid(const CKD_ProjectionHandle* projection,
                                              double* secondEccentricity);

PROJECTION_EXPORT int
CKD_Projection_GetRadiusCurvatureMeridian(const CKD_ProjectionHandle* projection, double latitude,
                                          double* radius);
/* Multiplied by the cosine of the latitude, this radius gives the radius of the parallel, which is
   how the cylindrical projection finds its scale. */
PROJECTION_EXPORT int
CKD_Projection_GetRadiusCurvaturePrimeVertical(const CKD_ProjectionHandle* projection,
                                               double latitude, double* radius);
PROJECTION_EXPORT int CKD_Projection_GetMeanRadiusCurvature(const CKD_ProjectionHandle* projection,
                                                            double latitude, double* radius);
PROJECTION_EXPORT int
CKD_Projection_GetRadiusCurvatureParallel(const CKD_ProjectionHandle* projection, double latitude,
                                          double* radius);

/* The arc is signed: positive when longitude2 is greater than longitude1, zero when they are
   equal. The difference is not wrapped, so 179 to −179 measures −358 degrees of arc, not 2. */
PROJECTION_EXPORT int
CKD_Projection_GetArcLengthBasedParallel(const CKD_ProjectionHandle* projection, double latitude,
                                         double longitude1, double longitude2, double* arc);
/* The latitudes are put in order first, so the arc does not depend on which comes first and is not
   negative. It is the difference of two arcs from the equator. */
PROJECTION_EXPORT int
CKD_Projection_GetArcLengthBasedMeridian(const CKD_ProjectionHandle* projection, double latitude1,
                                         double latitude2, double* arc);
/* The corners are two opposite ones. The result is the product of a latitude and a longitude
   difference, so exchanging both corners keeps its sign, while exchanging only the latitudes
   reverses it. It is scaled by 1e-6: with the radius in metres the area is in square kilometres. */
PROJECTION_EXPORT int
CKD_Projection_GetAreaEllipsoidBasedTrapezia(const CKD_ProjectionHandle* projection,
                                             double longitude1, double latitude1, double longitude2,
                                             double latitude2, double* area);

/* This radius and the three after it take no latitude: each is a single value for the whole
   ellipsoid. */
PROJECTION_EXPORT int
CKD_Projection_GetRadiusBasedMeanEllipsoid(const CKD_ProjectionHandle* projection, double* radius);
PROJECTION_EXPORT int
CKD_Projection_GetRadiusBasedEquidistantEllipsoid(const CKD_ProjectionHandle* projection,
                                                  double* radius);
PROJECTION_EXPORT int
CKD_Projection_GetRadiusBasedHomalographicEllipsoid(const CKD_ProjectionHandle* projection,
                                                    double* radius);
PROJECTION_EXPORT int
CKD_Projection_GetRadiusBasedEquivolumeEllipsoid(const CKD_ProjectionHandle* projection,
                                                 double* radius);

/* The result is a dimensionless number, not an angle in degrees: 0 at the equator, growing without
   bound towards the poles, so keep the latitude strictly between −90 and 90. */
PROJECTION_EXPORT int
CKD_Projection_GetIsometricLatitudeBasedGeographic(const CKD_ProjectionHandle* projection,
                                                   double latitude, double* isometricLatitude);
/* Expects the dimensionless value from the function above. It first finds the latitude a sphere
   would have and then corrects it with a sine series in powers of e, so a round trip is close but
   not exact. */
PROJECTION_EXPORT int
CKD_Projection_GetGeographicLatitudeBasedIsometric(const CKD_ProjectionHandle* projection,
                                                   double isometricLatitude, double* latitude);
/* meridianArc is measured from the equator in the unit of the major radius; a negative arc gives a
   southern latitude. */
PROJECTION_EXPORT int CKD_Projection_GetGeographicBasedEquidistantIsometricLatitude(
    const CKD_ProjectionHandle* projection, double meridianArc, double* latitude);
/* zoneArea runs from the equator to the latitude, per radian of longitude, in the square of the
   radius unit and without the 1e-6 of the trapezium function. On a sphere an area of 0.5·a² gives
   asin 0.5, or 30 degrees. A value beyond that of a pole is clamped to the pole. */
PROJECTION_EXPORT int
CKD_Projection_GetGeographicBasedHomalographicLatitude(const CKD_ProjectionHandle* projection,
                                                       double zoneArea, double* latitude);
/* theta is in radians. */
PROJECTION_EXPORT int
CKD_Projection_ParseNewtonIterativeMethod(const CKD_ProjectionHandle* projection, double latitude,
                                          double* theta);

/* Moves a point to a spherical system whose pole is the given one. Both results are in degrees;
   the azimuthal projections use the projection centre as that pole. */
PROJECTION_EXPORT int CKD_Projection_GetSphericalBasedGeographic(
    const CKD_ProjectionHandle* projection, double poleLongitude, double poleLatitude,
    double longitude, double latitude, double* polarDistance, double* azimuth);
PROJECTION_EXPORT int CKD_Projection_GetGeographicBasedSpherical(
    const CKD_ProjectionHandle* projection, double poleLongitude, double poleLatitude,
    double polarDistance, double azimuth, double* longitude, double* latitude);

/* The distance from the origin is 2·a·scale·tan(z/2) for polar distance z, so it stays finite up
   to the point opposite the centre. */
PROJECTION_EXPORT int CKD_Projection_GetPlaneBasedAzimuthalOrthomorphicProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double scale, double* x, double* y);
/* The distance is a·scale·tan z, so it is meaningful only for points less than 90 degrees from the
   centre. */
PROJECTION_EXPORT int CKD_Projection_GetPlaneBasedAzimuthalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double scale, double* x, double* y);
PROJECTION_EXPORT int CKD_Projection_GetPlaneBasedObliqueGnomonicProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double scale, double* x, double* y);
/* There is no scale argument: distances from the centre are a·z, at full size. */
PROJECTION_EXPORT int CKD_Projection_GetPlaneBasedEquidistantObliqueAzimuthalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude,
    double longitude, double latitude, double* x, double* y);
/* The centre and scale must be those of the forward call. The scale divides the distance, so it
   must not be zero. */
PROJECTION_EXPORT int CKD_Projection_GetGeographicBasedAzimuthalOrthomorphicProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude, double x,
    double y, double scale, double* longitude, double* latitude);
PROJECTION_EXPORT int CKD_Projection_GetGeographicBasedEquidistantObliqueAzimuthalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double centreLatitude, double x,
    double y, double* longitude, double* latitude);

/* x points north and y east: x comes from the latitude and y from the longitude. The standard
   latitude must not be a pole, where the radius of the parallel vanishes. */
PROJECTION_EXPORT int CKD_Projection_GetPlaneBasedConformalCylindricalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double standardLatitude,
    double longitude, double latitude, double* x, double* y);
PROJECTION_EXPORT int CKD_Projection_GetGeographicBasedConformalCylindricalProjection(
    const CKD_ProjectionHandle* projection, double centreLongitude, double standardLatitude,
    double x, double y, double* longitude, double* latitude);

PROJECTION_EXPORT int
CKD_Projection_GetPlaneBasedGaussKrugerProjection(const CKD_ProjectionHandle* projection,
                                                  double centralMeridian, double longitude,
                                                  double latitude, double* x, double* y);
/* Writes the longitude first, unlike the Sanson inverse below. Both pointers have the same type,
   so the compiler does not notice an exchange. */
PROJECTION_EXPORT int
CKD_Projection_GetGeographicBasedGaussKrugerProjection(const CKD_ProjectionHandle* projection,
                                                       double centralMeridian, double x, double y,
                                                       double* longitude, double* latitude);

PROJECTION_EXPORT int
CKD_Projection_GetPlaneBasedSansonProjection(const CKD_ProjectionHandle* projection,
                                             double centralMeridian, double longitude,
                                             double latitude, double* x, double* y);
/* Writes the latitude first, as the member does. */
PROJECTION_EXPORT int
CKD_Projection_GetGeographicBasedSansonProjection(const CKD_ProjectionHandle* projection,
                                                  double centralMeridian, double x, double y,
                                                  double* latitude, double* longitude);
PROJECTION_EXPORT int
CKD_Projection_GetPlaneBasedMollweideProjection(const CKD_ProjectionHandle* projection,
                                                double centralMeridian, double longitude,
                                                double latitude, double* x, double* y);

/* The equiangular spiral is not defined by this library; both write 0.0. */
PROJECTION_EXPORT int
CKD_Projection_GetAngleBasedEquiangularSpiral(const CKD_ProjectionHandle* projection, double a,
                                              double b, double c, double d, double* angle);
PROJECTION_EXPORT int
CKD_Projection_GetArcLengthBasedEquiangularSpiral(const CKD_ProjectionHandle* projection, double a,
                                                  double b, double c, double d, double* arc);

#ifdef __cplusplus
}
#endif

#endif
