#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `contents` through a temporary file in the
// same folder, so a crash leaves either the old or the new file (the one writer
// of program and engine, keldamap/sheet/SheetFiles.h). Creates the folder when it
// is missing. False, with the reason in `error`, when nothing could be written;
// the old file is then untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& contents, QString* error = nullptr);

// The whole file, or an empty array with `ok` false when it cannot be read.
QByteArray ReadWholeFile(const QString& path, bool* ok = nullptr);
