/*
 * Turns settings text into ordered key and value pairs and writes such pairs back. Reading checks
 * the file for damage and size before the parser sees its bytes; writing builds the whole text in
 * memory and replaces the file in one step.
 */
#include "common/KeyValueFile.h"

#include "common/AtomicFile.h"
#include "common/SetAside.h"

#include <QFile>

KeyValueEntries ParseKeyValueText(QByteArrayView text)
{
    KeyValueEntries entries;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = text.first(end < 0 ? text.size() : end);
        text = text.sliced(end < 0 ? text.size() : end + 1);
        const qsizetype comment = line.indexOf('#');
        // Cut before the '=' is looked for, so "# key=value" gives no entry and "key=#x" gives an
        // empty value.
        if (comment >= 0)
            line = line.first(comment);
        // The first '=' splits the line: "a=b=c" is key "a" with value "b=c".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = QString::fromUtf8(line.first(equals)).trimmed();
        if (!key.isEmpty())
            entries.emplace_back(key, QString::fromUtf8(line.sliced(equals + 1)).trimmed());
    }
    return entries;
}

KeyValueEntries ReadKeyValueFile(const QString& path)
{
    QFile file(path);
    // A damaged file is kept aside before the next write replaces it.
    if (SetAsideDamagedConf(path) || file.size() > kMaxKeyValueFileBytes ||
        !file.open(QIODevice::ReadOnly))
        return {};
    // The read is capped as well, in case the file grew after its size was checked.
    return ParseKeyValueText(file.read(kMaxKeyValueFileBytes));
}

bool WriteKeyValueFile(const QString& path, const QString& comment, const KeyValueEntries& entries)
{
    QString text = QStringLiteral("# ") + comment + QLatin1Char('\n');
    // Nothing is escaped, so callers keep '#' and line breaks out of keys and values.
    for (const auto& [key, value] : entries)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return WriteFileAtomically(path, text.toUtf8());
}
