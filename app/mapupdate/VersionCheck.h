#pragma once

#include "mapupdate/DownloadCancel.h"
#include "mapupdate/DownloadMapFile.h"
#include "mapupdate/MapServer.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Fetches the server's version file into map/version.conf on a thread of its
// own. A failed fetch leaves the local copy as it was.
class VersionCheck
{
public:
    static constexpr const char* kServerPath = "orvixmap2009/map/";
    static constexpr const char* kFileName = "version.conf";
    // A catalogue of every sheet in the country stays far below this.
    static constexpr long long kMaxFileBytes = 1024 * 1024;

    VersionCheck(std::filesystem::path programFolder,
                 int receiveTimeoutMs = kMapServerReceiveTimeoutMs);
    // Stops a running check at once and waits for its thread.
    ~VersionCheck();
    VersionCheck(const VersionCheck&) = delete;
    VersionCheck& operator=(const VersionCheck&) = delete;

    // Starts a check against server; onFetched runs on the check's thread
    // after a successful fetch, onFailed after any other end but a stop.
    // Ignored (false) while a check runs; false too, after onFailed ran on
    // the caller's thread, when no thread can be started.
    bool Start(const MapServer& server, std::function<void()> onFetched,
               std::function<void()> onFailed = {});
    bool IsRunning() const { return running_.load(); }
    // Waits for the running check, if any, to end.
    void Wait();

private:
    std::filesystem::path programFolder_;
    int receiveTimeoutMs_;
    std::mutex mutex_;
    std::atomic<bool> running_{false};
    std::unique_ptr<DownloadCancel> cancel_;
    std::thread thread_;
};
