#pragma once

// A sample NMEA 0183 log: a 20-minute drive along the streets of the Beijing sheet, with
// $GPRMC, $GPGGA, $GPGSA and $GPGSV at 1 Hz from a model of the GPS constellation.

#include "Geometry.h"
#include "RoadNetwork.h"

#include <string>
#include <vector>

namespace samplemap {

// The drive starts near `centre` and loops through the city; false when the roads offer no
// route. `out` holds the log's text (CR LF line ends, as receivers send).
bool WriteDriveLog(const std::vector<Road>& roads, Vec2 centre, std::string& out,
                   std::string& error);

// "$<body>*hh" with the checksum of the body.
std::string NmeaSentence(const std::string& body);

} // namespace samplemap
