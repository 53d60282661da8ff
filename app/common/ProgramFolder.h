#pragma once

#include <QString>

// The folder of the running executable, ending in a path separator. Every data
// path is this folder plus a relative path ("Center/", "Conf/", "map/", a file).
QString GetAppDir();

// True when `path` names an existing file or folder.
bool FileExists(const QString& path);
