/*
 * Serves the list of search radii from a constant table in which label and distance share a row,
 * so the text shown and the metres used cannot get out of step by position.
 */
#include "interface/SearchRadiusTable.h"

namespace SearchRadiusTable {
namespace {

struct Radius
{
    const char* label;
    double metres;
};

const Radius kRadii[kRadiusCount] = {
    {"100米", 100.0},  {"300米", 300.0},  {"500米", 500.0},  {"1公里", 1000.0},
    {"2公里", 2000.0}, {"3公里", 3000.0}, {"4公里", 4000.0}, {"5公里", 5000.0},
};

// Guards both lookups, since kRadii is indexed directly.
bool IsPosition(int position)
{
    return position >= 0 && position < kRadiusCount;
}

} // namespace

int Count()
{
    return kRadiusCount;
}

QString Label(int position)
{
    return IsPosition(position) ? QString::fromUtf8(kRadii[position].label) : QString();
}

double Metres(int position)
{
    return IsPosition(position) ? kRadii[position].metres : -1.0;
}

int DefaultPosition()
{
    return kDefaultPosition;
}

} // namespace SearchRadiusTable
