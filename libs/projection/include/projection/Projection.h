#ifndef PROJECTION_PROJECTION_H
#define PROJECTION_PROJECTION_H

#include "projection/ProjectionExport.h"

// Geodesy and map projections on one reference ellipsoid.
//
// Angles that enter or leave a member are decimal degrees unless a member
// says otherwise; lengths are in the unit of the major radius (metres for the
// default ellipsoid). Plane x runs along the central meridian (northing) and
// plane y across it (easting). Arguments are not validated: results follow
// the floating-point arithmetic.
//
// Members only read the object, except the two setters; an object may be
// shared between threads while no setter runs.
class PROJECTION_EXPORT CKD_Projection
{
public:
    // Krassovsky 1940: a = 6378245.0 m, e = 0.081813334.
    CKD_Projection();
    CKD_Projection(const CKD_Projection& other) = default;
    CKD_Projection& operator=(const CKD_Projection& other) = default;
    virtual ~CKD_Projection();

    // Radians to degrees.
    double ParseDegreeBasedRadian(double radians) const;
    // Degrees to radians.
    double ParseRadianBasedDegree(double degrees) const;

    double GetFirstEccentricityEllipsoid() const;
    void SetFirstEccentricityEllipsoid(double firstEccentricity);
    double GetMajorRadiusEllipsoid() const;
    void SetMajorRadiusEllipsoid(double majorRadius);
    double GetMinorRadiusEllipsoid() const;
    double GetSecondEccentricityEllipsoid() const;

    // Radii of curvature at latitude B.
    double GetRadiusCurvatureMeridian(double latitude) const;
    double GetRadiusCurvaturePrimeVertical(double latitude) const;
    double GetMeanRadiusCurvature(double latitude) const;
    double GetRadiusCurvatureParallel(double latitude) const;

    // Arc of the parallel at B from L1 to L2; negative when L2 < L1.
    double GetArcLengthBasedParallel(double latitude, double longitude1, double longitude2) const;
    // Meridian arc between two latitudes, never negative whatever their order.
    double GetArcLengthBasedMeridian(double latitude1, double latitude2) const;
    // Area of the trapezium between two meridians and two parallels, in km²
    // when a is in metres. Signed: positive when B1 > B2 and L1 > L2, or when
    // both differences are negative.
    double GetAreaEllipsoidBasedTrapezia(double longitude1, double latitude1, double longitude2,
                                         double latitude2) const;

    // Radii of spheres equivalent to the ellipsoid.
    double GetRadiusBasedMeanEllipsoid() const;
    double GetRadiusBasedEquidistantEllipsoid() const;
    double GetRadiusBasedHomalographicEllipsoid() const;
    double GetRadiusBasedEquivolumeEllipsoid() const;

    // Isometric latitude q of B, a pure number; unbounded towards ±90°.
    double GetIsometricLatitudeBasedGeographic(double latitude) const;
    // Latitude B of the isometric latitude q.
    double GetGeographicLatitudeBasedIsometric(double isometricLatitude) const;
    // Footpoint latitude: where the meridian arc from the equator equals X.
    double GetGeographicBasedEquidistantIsometricLatitude(double meridianArc) const;
    // Latitude whose zone from the equator has area F per radian of longitude.
    double GetGeographicBasedHomalographicLatitude(double zoneArea) const;
    // θ in radians with 2θ + sin 2θ = π sin B (the Mollweide auxiliary angle).
    double ParseNewtonIterativeMethod(double latitude) const;

    // Polar distance z and azimuth α (clockwise from north, in [0, 360)) of
    // the point (λ, φ) seen from the pole (λ0, φ0) of an oblique system on
    // the sphere.
    void GetSphericalBasedGeographic(double poleLongitude, double poleLatitude, double longitude,
                                     double latitude, double& polarDistance, double& azimuth) const;
    // The point at polar distance z and azimuth α from the pole (λ0, φ0).
    void GetGeographicBasedSpherical(double poleLongitude, double poleLatitude,
                                     double polarDistance, double azimuth, double& longitude,
                                     double& latitude) const;

    // Azimuthal projections about the centre (λ0, φ0) with scale factor k.
    // Stereographic: ρ = 2ak·tan(z/2).
    void GetPlaneBasedAzimuthalOrthomorphicProjection(double centreLongitude, double centreLatitude,
                                                      double longitude, double latitude,
                                                      double scale, double& x, double& y) const;
    // Gnomonic on the sphere of radius a: ρ = ak·tan z.
    void GetPlaneBasedAzimuthalProjection(double centreLongitude, double centreLatitude,
                                          double longitude, double latitude, double scale,
                                          double& x, double& y) const;
    // Gnomonic with the mean radius of curvature at the point's latitude.
    void GetPlaneBasedObliqueGnomonicProjection(double centreLongitude, double centreLatitude,
                                                double longitude, double latitude, double scale,
                                                double& x, double& y) const;
    // Azimuthal equidistant: ρ = a·z.
    void GetPlaneBasedEquidistantObliqueAzimuthalProjection(double centreLongitude,
                                                            double centreLatitude, double longitude,
                                                            double latitude, double& x,
                                                            double& y) const;
    // Inverses of the stereographic and equidistant projections; the plane
    // origin returns the centre.
    void GetGeographicBasedAzimuthalOrthomorphicProjection(double centreLongitude,
                                                           double centreLatitude, double x,
                                                           double y, double scale,
                                                           double& longitude,
                                                           double& latitude) const;
    void GetGeographicBasedEquidistantObliqueAzimuthalProjection(double centreLongitude,
                                                                 double centreLatitude, double x,
                                                                 double y, double& longitude,
                                                                 double& latitude) const;

    // Mercator, true to scale along the parallel φ0.
    void GetPlaneBasedConformalCylindricalProjection(double centreLongitude,
                                                     double standardLatitude, double longitude,
                                                     double latitude, double& x, double& y) const;
    void GetGeographicBasedConformalCylindricalProjection(double centreLongitude,
                                                          double standardLatitude, double x,
                                                          double y, double& longitude,
                                                          double& latitude) const;

    // Gauss–Krüger about the central meridian L0, by series in l = L − L0
    // (accurate within a few degrees of L0). Northern hemisphere only: for
    // B < 0 the meridian term is the unsigned arc |X(B)| while the series
    // terms keep the sign of tan B, so x is neither the signed northing nor
    // its mirror, and the inverse maps every x ≥ 0 back to B ≥ 0.
    void GetPlaneBasedGaussKrugerProjection(double centralMeridian, double longitude,
                                            double latitude, double& x, double& y) const;
    void GetGeographicBasedGaussKrugerProjection(double centralMeridian, double x, double y,
                                                 double& longitude, double& latitude) const;

    // Sanson (sinusoidal) on the sphere of radius a. The inverse writes the
    // latitude first; at the poles (|x| = aπ/2) it gives longitude 0.
    void GetPlaneBasedSansonProjection(double centralMeridian, double longitude, double latitude,
                                       double& x, double& y) const;
    void GetGeographicBasedSansonProjection(double centralMeridian, double x, double y,
                                            double& latitude, double& longitude) const;

    // Mollweide on the sphere of radius a.
    void GetPlaneBasedMollweideProjection(double centralMeridian, double longitude, double latitude,
                                          double& x, double& y) const;

    // The equiangular spiral is not defined by this library; both return 0.0.
    double GetAngleBasedEquiangularSpiral(double, double, double, double) const;
    double GetArcLengthBasedEquiangularSpiral(double, double, double, double) const;

private:
    // Exact polynomial transformations between two plane systems from n
    // control points (n = 4, 9, 10). U and V hold the target coordinates on
    // entry and the coefficients on success, which are also copied to outU
    // and outV. Only mode 0 is served. Returns 1 on success, 0 otherwise;
    // on 0 outU and outV are left untouched.
    int SolvePolynomialDualitySimple(double* U, const double* x, double* V, const double* y,
                                     double* outU, double* outV, long mode) const;
    int SolvePolynomialDualityQuadratic(double* U, const double* x, double* V, const double* y,
                                        double* outU, double* outV, long mode) const;
    int SolvePolynomialDualityCubic(double* U, const double* x, double* V, const double* y,
                                    double* outU, double* outV, long mode) const;
    // Solves the n × n row-major system A·s = b by Gaussian elimination with
    // complete pivoting. A is destroyed, b receives s. Returns 1, or 0 for a
    // singular matrix: a non-finite element, or a pivot negligible against its column.
    int EquationSolveBasedGaussEliminant(double* A, double* b, int n) const;

    // Test suites reach the private solvers through this class; the library
    // does not define it.
    friend class CKD_ProjectionTestAccess;

    double firstEccentricity_;
    double majorRadius_;
};

#endif
