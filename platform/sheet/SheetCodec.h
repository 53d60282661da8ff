#pragma once

// Encoding and decoding of the four sheet files.
//
// Every file starts with the same 16-byte header:
//   char[4] magic ("KSVW", "KTOD", "KTOT", "KIDX"), u16 format version (1), u16 flags (0),
//   i32 sheet number, i32 region code.
// All integers are little-endian; coordinates are i32 in 1/360000 degree. Tables are counted
// (u32) and every count is checked against the bytes that remain before anything is allocated.
// Strings are a table of (u16 byte length, UTF-8 bytes); records refer to them by index.
//
// .svw  header; bounds (4 x i32: min lon, min lat, max lon, max lat); strings;
//       features: u32 n, n x {u8 class, u8 flags, u16 0, u32 name, i32 attribute, u32 parts};
//       parts: u32 n, n x {u32 points}; points: u32 n, n x {i32 lon, i32 lat}
// .tod  header; strings;
//       cities: u32 n, n x {u32 name, u8 region, u8 kind, u16 0, i32 code, i32 lon, i32 lat};
//       places: u32 n, n x {i32 lon, i32 lat, u8 kind, u8 major, u8 sub, u8 0, u16 city,
//                           u16 rank, u32 name, u32 initials, u32 address, u32 phone}
// .tot  header; strings; nodes: u32 n, n x {i32 lon, i32 lat, u8 flags, u8[3] 0};
//       edges: u32 n, n x {u32 from, u32 to, u8 class, u8 flags, u16 km/h, u32 length dm,
//                          u32 name, u32 first shape, u32 shapes};
//       shapes: u32 n, n x {i32 lon, i32 lat}
// .idx  header; u32 version; bounds; u16 name length + UTF-8 name; u8 files (3), u8[3] 0;
//       files x {u8 kind, u8[3] 0, u64 size, u32 crc32}; u32 crc32 of everything before it
//
// A decoder accepts a buffer only when it is exactly one well-formed file: right magic and
// version, every index in range, every coordinate on the globe, no bytes left over. Otherwise it
// returns false with a one-line reason and leaves the output in an unspecified but valid state.

#include "sheet/SheetModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelda {

constexpr std::uint16_t kSheetFormatVersion = 1;
constexpr std::size_t kSheetHeaderSize = 16;
constexpr std::size_t kMaxSheetNameBytes = 255;

// Encoders lay the geometry out afresh in feature order, so a model whose parts or points are not
// consecutive still writes a valid file. They fail only on an inconsistent model (an index out
// of range) or a value the format cannot hold.
bool EncodeDrawingSheet(const DrawingSheet& sheet, std::vector<std::uint8_t>& out,
                        std::string* error = nullptr);
bool EncodePlaceSheet(const PlaceSheet& sheet, std::vector<std::uint8_t>& out,
                      std::string* error = nullptr);
bool EncodeRoadGraphSheet(const RoadGraphSheet& sheet, std::vector<std::uint8_t>& out,
                          std::string* error = nullptr);
bool EncodeSheetManifest(const SheetManifest& manifest, std::vector<std::uint8_t>& out,
                         std::string* error = nullptr);

bool DecodeDrawingSheet(const std::uint8_t* data, std::size_t size, DrawingSheet& out,
                        std::string* error = nullptr);
bool DecodePlaceSheet(const std::uint8_t* data, std::size_t size, PlaceSheet& out,
                      std::string* error = nullptr);
bool DecodeRoadGraphSheet(const std::uint8_t* data, std::size_t size, RoadGraphSheet& out,
                          std::string* error = nullptr);
bool DecodeSheetManifest(const std::uint8_t* data, std::size_t size, SheetManifest& out,
                         std::string* error = nullptr);

inline bool DecodeDrawingSheet(const std::vector<std::uint8_t>& b, DrawingSheet& out,
                               std::string* error = nullptr)
{
    return DecodeDrawingSheet(b.data(), b.size(), out, error);
}
inline bool DecodePlaceSheet(const std::vector<std::uint8_t>& b, PlaceSheet& out,
                             std::string* error = nullptr)
{
    return DecodePlaceSheet(b.data(), b.size(), out, error);
}
inline bool DecodeRoadGraphSheet(const std::vector<std::uint8_t>& b, RoadGraphSheet& out,
                                 std::string* error = nullptr)
{
    return DecodeRoadGraphSheet(b.data(), b.size(), out, error);
}
inline bool DecodeSheetManifest(const std::vector<std::uint8_t>& b, SheetManifest& out,
                                std::string* error = nullptr)
{
    return DecodeSheetManifest(b.data(), b.size(), out, error);
}

} // namespace kelda
