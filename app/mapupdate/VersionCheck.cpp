/*
 * Runs one download at a time on a worker thread and reports its end through a callback. The mutex
 * guards starting, waiting and stopping, while running_ is atomic so that it can be read without
 * the lock. Callbacks must not call Start or Wait: a waiter holds the mutex while it joins the
 * thread.
 */
#include "mapupdate/VersionCheck.h"

#include "common/WorkerThread.h"
#include "mapupdate/DownloadResult.h"

#include <memory>
#include <utility>

VersionCheck::VersionCheck(std::filesystem::path programFolder, int receiveTimeoutMs)
    : programFolder_(std::move(programFolder)), receiveTimeoutMs_(receiveTimeoutMs)
{
}

VersionCheck::~VersionCheck()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Cancelling comes before the join, which would otherwise last until the download ended by
    // itself.
    if (cancel_)
        cancel_->Cancel();
    if (thread_.joinable())
        thread_.join();
}

bool VersionCheck::Start(const MapServer& server, std::function<void()> onFetched,
                         std::function<void()> onFailed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_)
        return false;
    // A finished thread stays joinable, and assigning over a joinable std::thread ends the
    // program.
    if (thread_.joinable())
        thread_.join();
    cancel_ = std::make_unique<DownloadCancel>();
    running_ = true;
    DownloadOptions options;
    options.receiveTimeoutMs = receiveTimeoutMs_;
    options.cancel = cancel_.get();
    options.maxBytes = kMaxFileBytes;
    // Shared because the worker's closure takes one copy and the path below still needs the other
    // when no thread starts.
    auto failed = std::make_shared<std::function<void()>>(std::move(onFailed));
    const bool started =
        StartWorker(thread_, [this, server, options, onFetched = std::move(onFetched), failed] {
            const DownloadResult result =
                DownloadMapFile(server, kServerPath, kFileName, programFolder_ / "map", options);
            const std::function<void()>& report = result == DL_OK ? onFetched : *failed;
            if (!options.cancel->IsCancelled() && report)
                report();
            // Cleared after the report, so IsRunning() is still true inside a callback.
            running_ = false;
        });
    if (started)
        return true;
    running_ = false;
    if (*failed)
        (*failed)();
    return false;
}

void VersionCheck::Wait()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        thread_.join();
}
