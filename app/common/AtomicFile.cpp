/*
 * Connects Qt paths and byte arrays to the engine's own file writer and gives the matching
 * whole-file read. The write makes the folder first, then passes the bytes on, and hands back the
 * reason for a failure if the caller asked for one.
 */
#include "common/AtomicFile.h"

#include "sheet/SheetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <string>

bool WriteFileAtomically(const QString& path, const QByteArray& contents, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("%1: the folder cannot be made").arg(path);
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.constData());
    std::string why;
    // The path goes over as UTF-16, so std::filesystem does the conversion to the native form and
    // Chinese names survive.
    if (kelda::WriteFileAtomically(std::filesystem::path(path.toStdU16String()),
                                   std::vector<std::uint8_t>(bytes, bytes + contents.size()), &why))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

QByteArray ReadWholeFile(const QString& path, bool* ok)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    // An empty file and a failed open both give an empty array; only `ok` tells them apart.
    return opened ? file.readAll() : QByteArray();
}
