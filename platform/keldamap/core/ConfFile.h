#pragma once

// The engine's small settings files under Conf/: "key=value" lines, '#' starting a comment.

#include <QString>
#include <utility>
#include <vector>

namespace kelda {

using ConfEntries = std::vector<std::pair<QString, QString>>;

// The entries in file order; nothing when the file is missing, unreadable or implausibly large,
// or damaged (then it is set aside and reported, see common/SetAside.h).
ConfEntries ReadConfFile(const QString& path);
// Replaces the file as a whole (a crash leaves the old or the new one), making its folder.
bool WriteConfFile(const QString& path, const QString& comment, const ConfEntries& entries);

} // namespace kelda
