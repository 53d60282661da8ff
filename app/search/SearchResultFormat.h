#pragma once

#include <QString>

// The distance column of the neighbourhood page: kilometres with two decimals
// above 1000 m ("1.50km"), metres with two decimals otherwise ("1000.00m").
QString FormatResultDistance(double metres);

// The progress-bar position (scale 0..1000) once `filled` of `count` result
// rows are listed.
int ResultProgress(int filled, int count);

constexpr int kResultProgressRange = 1000;
