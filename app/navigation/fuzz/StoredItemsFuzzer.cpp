// The stored-item files of "Center": the index files "index.fci" and
// "index.ccj", the route-line files "%d.fci" and the path files "%d.ccj",
// each decoded as what it would be, and the index loaded (with any removal
// journal beside it) as the program loads it.

#include "common/fuzz/ScratchFolder.h"
#include "navigation/paths/PathFile.h"
#include "navigation/routelines/RouteLineFile.h"
#include "navigation/storeditems/IndexFile.h"
#include "navigation/storeditems/StoredItemIndex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (DecodeIndex(file).size() > static_cast<std::size_t>(indexfile::kMaxEntries))
        std::abort();
    if (DecodeRouteLine(file).size() > static_cast<std::size_t>(routelinefile::kMaxPoints))
        std::abort();
    if (DecodePath(file).size() > file.size())
        std::abort();

    // Half of the input is the index, the other half a removal cut short.
    const std::size_t half = size / 2;
    fuzz::WriteScratchFile(QStringLiteral("Center/index.fci"), data, half);
    fuzz::WriteScratchFile(QStringLiteral("Center/index.fci.removal"), data + half, size - half);
    StoredItemIndex index(fuzz::ScratchFolder(), QStringLiteral("index.fci"),
                          QStringLiteral(".fci"));
    index.Load();
    return 0;
}
