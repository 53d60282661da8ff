#include "keldamap/ConfFile.h"

#include "common/SetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        entries.emplace_back(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}

bool WriteConfFile(const QString& path, const QString& comment, const ConfEntries& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "# " << comment << '\n';
    for (const auto& [key, value] : entries)
        out << key << '=' << value << '\n';
    out.flush();
    return file.commit();
}

} // namespace kelda
