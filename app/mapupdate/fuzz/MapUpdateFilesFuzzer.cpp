// The map-update files read from disk: "map/version.conf" from the server and
// the key=value settings "Conf/MapServer.conf". The first input byte picks the
// file.

#include "common/fuzz/ScratchFolder.h"
#include "mapupdate/MapServer.h"
#include "mapupdate/VersionFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::filesystem::path program = fuzz::ScratchFolder().toStdString();
    if (data[0] % 2 == 0) {
        fuzz::WriteScratchFile(QStringLiteral("map/version.conf"), data + 1, size - 1);
        ReadVersionFile(VersionFilePath(program));
    } else {
        fuzz::WriteScratchFile(QStringLiteral("Conf/MapServer.conf"), data + 1, size - 1);
        const MapServer server = ReadMapServerSetting(program);
        if (server.host.empty() || server.port <= 0 || server.port > 65535)
            std::abort();
    }
    return 0;
}
