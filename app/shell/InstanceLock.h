#pragma once

#include "common/UniqueFd.h"

#include <QString>

// The single-instance lock: an exclusive lock on a file named after the
// program's instance name. The operating system drops it when the process
// ends, however it ends, so a crash never blocks the next start.
class InstanceLock
{
public:
    static constexpr const char* kName = "{1C6780D1-4078-41fa-8F5F-8FCC82BD15DD}";

    // `folder` holds the lock file; the user's runtime folder by default.
    explicit InstanceLock(const QString& folder = {});
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object now holds the lock; false when another holds it.
    bool TryAcquire();
    void Release();

private:
    QString path_;
    UniqueFd fd_;
};
