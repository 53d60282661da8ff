// libFuzzer target: every sheet reader must refuse or accept any input without reading outside
// it, and whatever it accepts must encode again.

#include "sheet/SheetCodec.h"
#include "sheet/SheetDirectory.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kelda;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> again;
    DrawingSheet drawing;
    if (DecodeDrawingSheet(data, size, drawing) && !EncodeDrawingSheet(drawing, again))
        std::abort();
    PlaceSheet places;
    if (DecodePlaceSheet(data, size, places) && !EncodePlaceSheet(places, again))
        std::abort();
    RoadGraphSheet roads;
    if (DecodeRoadGraphSheet(data, size, roads) && !EncodeRoadGraphSheet(roads, again))
        std::abort();
    SheetManifest manifest;
    if (DecodeSheetManifest(data, size, manifest) && !EncodeSheetManifest(manifest, again))
        std::abort();
    ParseSheetDirectory(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
