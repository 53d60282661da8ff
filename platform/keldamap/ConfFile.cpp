/*
 * Reads and writes small "key=value" text files. Reading gives an empty list when the file cannot
 * be used, so callers fall back on their defaults without an error to handle.
 */
#include "keldamap/ConfFile.h"

#include "common/AtomicFile.h"
#include "common/SetAside.h"

#include <QFile>
#include <QTextStream>

namespace kelda {
namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr qint64 kMaxLineChars = 1024;

} // namespace

ConfEntries ReadConfFile(const QString& path)
{
    ConfEntries entries;
    QFile file(path);
    // A damaged file is kept aside before the next write replaces it.
    if (SetAsideDamagedConf(path) || file.size() > kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine(kMaxLineChars).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips comments, lines without "=" (-1) and lines with an empty key (0).
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". Repeated keys are all
        // kept, in file order.
        entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}

// Nothing is escaped, so keys and values must each fit on one line.
bool WriteConfFile(const QString& path, const QString& comment, const ConfEntries& entries)
{
    QString text = QStringLiteral("# ") + comment + QLatin1Char('\n');
    for (const auto& [key, value] : entries)
        text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    return WriteFileAtomically(path, text.toUtf8());
}

} // namespace kelda
