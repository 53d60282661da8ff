// The stored tracks: a GPX document on its own, and a tracks folder whose
// "tracks.json" and one GPX file are the two halves of the input, loaded as
// the engine loads them.

#include "common/fuzz/ScratchFolder.h"
#include "keldamap/tracks/GpxFile.h"
#include "keldamap/tracks/TrackStore.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kelda::GpxTrack track;
    if (kelda::ReadGpx(bytes, track) && track.segments.empty())
        std::abort();

    const QString folder = fuzz::ScratchFolder() + QStringLiteral("tracks");
    QDir(folder).removeRecursively();
    const std::size_t half = size / 2;
    fuzz::WriteScratchFile(QStringLiteral("tracks/tracks.json"), data, half);
    fuzz::WriteScratchFile(QStringLiteral("tracks/20090101-000000.gpx"), data + half, size - half);
    kelda::TrackStore store(folder);
    for (int i = 0; i < store.count(); ++i) {
        if (store.track(i) == nullptr)
            std::abort();
    }
    return 0;
}
