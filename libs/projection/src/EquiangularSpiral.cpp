// The equiangular spiral members belong to the interface but compute nothing yet.
#include "projection/Projection.h"

double CKD_Projection::GetAngleBasedEquiangularSpiral(double, double, double, double) const
{
    return 0.0;
}

double CKD_Projection::GetArcLengthBasedEquiangularSpiral(double, double, double, double) const
{
    return 0.0;
}
