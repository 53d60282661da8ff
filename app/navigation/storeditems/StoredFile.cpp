/*
 * Wraps file reading, renaming and removal so that failures come back as results, using error
 * codes instead of exceptions for the filesystem calls.
 */
#include "navigation/storeditems/StoredFile.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}
} // namespace

StoredFileRead ReadStoredFile(const QString& path, qint64 maxBytes, QByteArray& contents)
{
    contents.clear();
    QFile file(path);
    if (!file.exists())
        return StoredFileRead::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return StoredFileRead::Unreadable;
    contents = file.read(maxBytes);
    // A failed read may leave partial bytes in `contents`; use them only when the result is Read.
    return file.error() == QFileDevice::NoError ? StoredFileRead::Read : StoredFileRead::Unreadable;
}

bool MoveStoredFile(const QString& from, const QString& to)
{
    std::error_code error;
    // A failed existence check also refuses, because rename could replace an existing target.
    if (std::filesystem::exists(NativePath(to), error) || error)
        return false;
    std::filesystem::rename(NativePath(from), NativePath(to), error);
    return !error;
}

bool RemoveStoredFile(const QString& path)
{
    std::error_code error;
    // Removing an absent file returns false without setting an error, so the error decides.
    std::filesystem::remove(NativePath(path), error);
    return !error;
}
