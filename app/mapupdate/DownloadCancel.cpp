/*
 * Guards the cancel flag and the registered socket with one mutex, so that a socket either
 * attaches before Cancel and is shut down by it, or comes later and is refused.
 */
#include "mapupdate/DownloadCancel.h"

#include <sys/socket.h>

void DownloadCancel::Cancel()
{
    // Holding the lock across the shutdown makes a concurrent Detach wait, so the descriptor
    // cannot be closed and its number reused in between.
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

bool DownloadCancel::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return false;
    socket_ = socket;
    return true;
}

void DownloadCancel::Detach(int socket)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (socket_ == socket)
        socket_ = -1;
}
