#pragma once

#include <atomic>
#include <mutex>

// Lets another thread stop a fetch that may be blocked in connect or receive.
// The fetching socket registers itself; Cancel shuts it down, which wakes the
// blocked call at once instead of after the receive time-out.
class DownloadCancel
{
public:
    void Cancel();
    bool IsCancelled() const { return cancelled_.load(); }

    // Called by CHttpSocket around the life of its socket. Attach fails when
    // the fetch has already been cancelled.
    bool Attach(int socket);
    void Detach(int socket);

private:
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    int socket_ = -1;
};
