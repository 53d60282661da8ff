/*
 * Moves damaged files out of the way under a free name and keeps a list of them for a later
 * notice. SetAsideDamagedConf detects the damage and calls SetAside, which renames the file and
 * adds it to the list; TakeSetAsideFiles empties that list for SetAsideNotice. One mutex guards
 * the list.
 */
#include "common/SetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <mutex>
#include <utility>

namespace {

std::mutex& SetAsideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<SetAsideFile>& SetAsideList()
{
    static std::vector<SetAsideFile> files;
    return files;
}

} // namespace

QString AsideName(const QString& path)
{
    QString aside = path + QStringLiteral(".damaged");
    // With ".damaged" and ".damaged-2" taken, the loop ends at ".damaged-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    return aside;
}

QString SetAside(const QString& path)
{
    QString aside = AsideName(path);
    // QFile::rename refuses an existing target, so a name taken since the check makes the move
    // fail and replaces nothing.
    if (!QFile::rename(path, aside))
        return {};
    std::lock_guard<std::mutex> lock(SetAsideMutex());
    SetAsideList().push_back({path, aside});
    return aside;
}

bool SetAsideDamagedConf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 64 * 1024;
    bool damaged = false;
    // Reads in chunks and stops at the first zero byte, so a large file is not held in memory.
    while (!damaged && !file.atEnd()) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        damaged = chunk.contains('\0');
    }
    // Closed before the rename, which some platforms refuse for an open file.
    file.close();
    // A damaged file that could not be moved gives false, the same as an undamaged or missing one.
    return damaged && !SetAside(path).isEmpty();
}

std::vector<SetAsideFile> TakeSetAsideFiles()
{
    std::lock_guard<std::mutex> lock(SetAsideMutex());
    // The exchange empties the list under the lock, so an entry is handed out once.
    return std::exchange(SetAsideList(), {});
}

QString SetAsideNotice(const std::vector<SetAsideFile>& files)
{
    QStringList kept;
    for (const SetAsideFile& file : files)
        kept << QDir::toNativeSeparators(file.keptAs);
    return QStringLiteral("文件已损坏，已移至: ") + kept.join(QStringLiteral("; "));
}
