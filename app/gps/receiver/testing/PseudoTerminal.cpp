/*
 * Provides the two things a test needs to act as a receiver: a pseudo-terminal whose master end it
 * writes to, and a port map file that leads a port name to the other end. The constructor leaves
 * the object closed when any step fails, so a test should check IsOpen before using Path.
 */
#include "gps/receiver/testing/PseudoTerminal.h"

#include "gps/receiver/PortMap.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        Close();
        return;
    }
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    Close();
}

bool PseudoTerminal::Write(std::string_view text)
{
    // One deadline covers the whole text, but it is checked only when the terminal is full.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!text.empty()) {
        const ssize_t written = ::write(master_, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || errno != EAGAIN || std::chrono::steady_clock::now() > deadline)
            return false;
        // Waits for room in slices of 10 ms, so the deadline is looked at again soon.
        pollfd entry{master_, POLLOUT, 0};
        ::poll(&entry, 1, 10);
    }
    return true;
}

void PseudoTerminal::Close()
{
    if (master_ >= 0)
        ::close(master_);
    // Marks the descriptor as gone, so that a second Close does nothing and Write fails.
    master_ = -1;
}

bool WritePortMapFile(const QString& programFolder, const std::string& lines)
{
    if (!QDir(programFolder).mkpath(QStringLiteral("Conf")))
        return false;
    // As in PortMap::Load, programFolder must end in a slash.
    QFile file(programFolder + QLatin1String(PortMap::kFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(lines.data(), static_cast<qint64>(lines.size())) ==
           static_cast<qint64>(lines.size());
}
