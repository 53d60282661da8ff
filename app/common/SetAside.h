#pragma once

#include <QString>
#include <vector>

// A free name beside `path` for a damaged file that is kept for the user:
// "<path>.damaged", then ".damaged-2" and on, so an earlier copy is never replaced.
QString AsideName(const QString& path);

// A damaged stored file and where it was moved to.
struct SetAsideFile
{
    QString original;
    QString keptAs;
};

// Moves the damaged file at `path` to AsideName(path) and remembers it for the
// program's notice; the new path, or empty when the file could not be moved.
QString SetAside(const QString& path);
// Sets aside the settings file ("key=value" lines) at `path` when it holds a zero
// byte: no settings file does, but one zero-filled by a power cut does. True
// when it was set aside; the caller then reads it as missing.
bool SetAsideDamagedConf(const QString& path);
// What was set aside since the last call, oldest first. Any thread.
std::vector<SetAsideFile> TakeSetAsideFiles();
// The one notice about them: "文件已损坏，已移至: <new path>; <new path> …".
QString SetAsideNotice(const std::vector<SetAsideFile>& files);
