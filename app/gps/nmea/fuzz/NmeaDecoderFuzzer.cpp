// Receiver text in arbitrary chunks through both passes: nothing may crash,
// read out of bounds or keep more than a line of text between chunks.

#include "gps/nmea/NmeaDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NmeaDecoder decoder([](NmeaDecoder::Update) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Odd lengths also read the other satellite systems' talkers.
    decoder.SetMultiGnss(size % 2 == 1);
    std::vector<GPSFix> fixes;
    std::vector<GPSSatellite> satellites;
    // Each chunk's length is taken from the byte before it, so the fuzzer also
    // explores where reads cut the text.
    while (!text.empty()) {
        const std::size_t length = static_cast<unsigned char>(text.front()) + 1u;
        text.remove_prefix(1);
        const std::string_view chunk = text.substr(0, length);
        text.remove_prefix(chunk.size());
        decoder.RunFixPass(chunk);
        decoder.RunSatellitePass(chunk);
        decoder.RunStreamPass(chunk);
        decoder.TakeFixes(fixes);
        decoder.TakeSatellites(satellites);
    }
    return 0;
}
