#pragma once

#include <QString>

// The radii the neighbourhood page offers, in list order, in metres.
namespace SearchRadiusTable {

constexpr int kRadiusCount = 8;
constexpr int kDefaultPosition = 2; // "500米"

int Count();
// Empty text, or -1.0, for a position outside 0..7.
QString Label(int position);
double Metres(int position);
int DefaultPosition();

} // namespace SearchRadiusTable
