#pragma once

#include <QByteArray>
#include <QString>

// Reading and moving the files of the program's "Center" folder.

enum class StoredFileRead
{
    Read,
    Missing,
    Unreadable
};

// Reads at most `maxBytes` from the start of the file at `path`: a damaged
// file cannot make the program read without bound.
StoredFileRead ReadStoredFile(const QString& path, qint64 maxBytes, QByteArray& contents);

// Renames `from` to `to`; refuses to replace an existing `to`.
bool MoveStoredFile(const QString& from, const QString& to);
// Removes the file; true when it is gone (also when it never existed).
bool RemoveStoredFile(const QString& path);
