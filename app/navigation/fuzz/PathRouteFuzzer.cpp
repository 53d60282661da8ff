// The route data inside a path file "%d.ccj". The input is the route's bytes
// without their CRC-32, which is computed and appended here so that the
// decoder itself is reached; the file then goes through the path file reader
// and both ways the engine takes a route back.

#include "keldamap/navigation/RouteCodec.h"
#include "navigation/paths/PathFile.h"
#include "sheet/Crc32.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> route(data, data + size);
    const std::uint32_t crc = kelda::Crc32(route.data(), route.size());
    for (int shift = 0; shift < 32; shift += 8)
        route.push_back(static_cast<std::uint8_t>(crc >> shift));

    const QByteArray file = EncodePath(QByteArray(reinterpret_cast<const char*>(route.data()),
                                                  static_cast<qsizetype>(route.size())));
    const QByteArray stored = DecodePath(file);
    kelda::Route whole;
    const bool decoded =
        kelda::DecodeRoute(reinterpret_cast<const std::uint8_t*>(stored.constData()),
                           static_cast<std::size_t>(stored.size()), whole);

    kelda::RouteDataInput input;
    for (char byte : stored) {
        if (input.put(static_cast<unsigned char>(byte)) < 0)
            break;
    }
    // Taken back byte by byte, a route is what the whole-buffer decoder accepts.
    kelda::Route byBytes;
    if (input.finish(byBytes) && !decoded)
        std::abort();
    return 0;
}
