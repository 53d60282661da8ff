#pragma once

#include <array>
#include <cstdint>

// The two letters of an NMEA talker, e.g. {'G', 'P'}.
using NmeaTalker = std::array<char, 2>;
inline constexpr NmeaTalker kGpsTalker{'G', 'P'};

// One decoded position report, taken from a single RMC sentence; the fields
// after altitude come from the receiver's latest GGA sentence, if any.
struct GPSFix
{
    std::uint16_t year = 0; // four-digit year
    std::uint8_t month = 0; // 1..12
    std::uint8_t day = 0;   // day of month
    std::uint8_t hour = 0;  // UTC+8, 0..23; the date above moves with it
    std::uint8_t minute = 0;
    std::uint8_t second = 0;   // whole seconds, any fraction dropped
    double course = 0.0;       // degrees over ground
    double speed = 0.0;        // km/h
    double latitude = 0.0;     // decimal degrees, negative south
    double longitude = 0.0;    // decimal degrees, negative west
    std::int32_t altitude = 0; // metres above mean sea level, rounded; 0 without GGA

    std::uint16_t millisecond = 0; // the fraction of the second as sent
    NmeaTalker talker = kGpsTalker;
    static constexpr std::int8_t kNoQuality = -1;
    std::int8_t quality = kNoQuality; // GGA fix quality: 0 none, 1 GPS, 2 differential, ...
    std::uint8_t satellitesUsed = 0;
    double hdop = 0.0;
};

// One satellite in view, from a GSV block.
struct GPSSatellite
{
    std::uint8_t prn = 0;
    std::uint8_t elevation = 0;     // degrees, 0 horizon .. 90 zenith
    std::int16_t azimuth = 0;       // degrees, 0..359
    std::uint8_t snr = 0;           // dB; 0 when the satellite is not tracked
    NmeaTalker system = kGpsTalker; // talker of the GSV group it came from
};
