/*
 * Fixes the lock-file path in the constructor, then takes and drops a non-blocking flock on that
 * file; an open fd_ means the lock is held.
 */
#include "shell/InstanceLock.h"

#include <QDir>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <utility>

InstanceLock::InstanceLock(const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    path_ = QDir(dir).filePath(QString::fromLatin1(kName) + ".lock");
}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::TryAcquire()
{
    if (fd_.IsOpen())
        return true;
    UniqueFd fd(::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // Without a lock file there is nothing to enforce: start rather than refuse.
    if (!fd.IsOpen())
        return true;
    // flock belongs to the open file description, so a second InstanceLock in the same process is
    // refused too.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Stored only once locked, so Release never unlocks a lock it did not get.
    fd_ = std::move(fd);
    return true;
}

void InstanceLock::Release()
{
    if (!fd_.IsOpen())
        return;
    ::flock(fd_.Get(), LOCK_UN);
    fd_.Close();
}
