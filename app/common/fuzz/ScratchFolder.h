#pragma once

// For fuzz targets whose readers take a file: one temporary folder per
// process, and the input written where the reader looks.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace fuzz {

// The folder, ending in a separator; removed when the process ends.
inline QString ScratchFolder()
{
    static const QTemporaryDir folder;
    return folder.path() + QLatin1Char('/');
}

// Writes the input to `relativePath` below the scratch folder and returns the full path.
inline QString WriteScratchFile(const QString& relativePath, const std::uint8_t* data,
                                std::size_t size)
{
    const QString path = ScratchFolder() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

} // namespace fuzz
