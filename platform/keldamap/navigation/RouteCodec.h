#pragma once

// The stored form of a route, as GetRouteData gives it and PutRouteDataByte / FinishRouteData
// take it back (little-endian):
//
//   "KRTD"  u16 version (1)  u16 reserved (0)  u32 payload length
//   payload:
//     u8 preference (1 distance, 2 time)
//     u32 n, n road names (u16 length + UTF-8)
//     u32 n, n points (i32 longitude, i32 latitude, 1/360000 degree)
//     u32 n, n spans (u32 first point, u32 last point, u32 name, u8 road class, u8 flags,
//                     u16 speed km/h, u32 time ms)
//     u32 n, n stops (u8 kind, i32 longitude, i32 latitude, u32 point, u16 length + UTF-8 label)
//     u32 n, n manoeuvres (u32 point, u8 turn code, u32 name, i32 stop)
//   u32 CRC-32 of everything before it
//
// A route is taken back only whole: every count, index and order is checked, so damaged or
// foreign bytes give no route at all.

#include "keldamap/navigation/Route.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelda {

constexpr std::uint16_t kRouteDataVersion = 1;
// A route's bytes never come near this; more is refused as it arrives.
constexpr std::uint32_t kMaxRoutePayload = 64u << 20;

std::vector<std::uint8_t> EncodeRoute(const Route& route);
bool DecodeRoute(const std::uint8_t* data, std::size_t size, Route& out);

// Collects the bytes of a stored route one at a time, refusing them as soon as they cannot be
// a route of this version.
class RouteDataInput
{
public:
    // -1 when the byte is refused (and every byte after it, until reset); otherwise the number
    // of bytes taken so far.
    int put(int byte);
    // Decodes what was put; the input is empty again afterwards, whatever the result.
    bool finish(Route& out);
    void reset();

private:
    std::vector<std::uint8_t> bytes_;
    bool refused_ = false;
};

} // namespace kelda
