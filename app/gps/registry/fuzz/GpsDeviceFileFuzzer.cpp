// The device registry "Center/gps.dvc": any bytes give a bounded list, and
// what is read writes back to a file that reads the same.

#include "gps/registry/GpsDeviceRegistry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int defaultIndex = 0;
    const std::vector<GPSDevice> devices = GpsDeviceRegistry::Parse(file, defaultIndex);
    if (devices.size() > static_cast<std::size_t>(GpsDeviceRegistry::kMaxDevices))
        std::abort();
    int again = 0;
    const std::vector<GPSDevice> reread =
        GpsDeviceRegistry::Parse(GpsDeviceRegistry::Serialize(devices, defaultIndex), again);
    if (reread.size() != devices.size() || again != defaultIndex)
        std::abort();
    return 0;
}
