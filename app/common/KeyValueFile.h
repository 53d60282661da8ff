#pragma once

// The small settings files under Conf/, one "key=value" per line, UTF-8. One rule set for all
// of them: '#' starts a comment that runs to the end of the line, wherever it stands; key and
// value are trimmed of white space on both sides; a line without '=' or with an empty key is
// skipped; entries keep the file's order, repeats included (the reader of a key decides).

#include <QByteArrayView>
#include <QString>
#include <utility>
#include <vector>

using KeyValueEntries = std::vector<std::pair<QString, QString>>;

// Settings files are small; a larger file is not one of them and reads as empty.
constexpr qint64 kMaxKeyValueFileBytes = 64 * 1024;

KeyValueEntries ParseKeyValueText(QByteArrayView text);
// The entries of the file; nothing when it is missing, unreadable or larger than
// kMaxKeyValueFileBytes, or damaged (then it is set aside and reported, see common/SetAside.h).
KeyValueEntries ReadKeyValueFile(const QString& path);
// Replaces the file as a whole (a crash leaves the old or the new one), making its folder;
// `comment` becomes its first line.
bool WriteKeyValueFile(const QString& path, const QString& comment, const KeyValueEntries& entries);
