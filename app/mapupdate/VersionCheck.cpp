#include "mapupdate/VersionCheck.h"

#include "common/WorkerThread.h"
#include "mapupdate/DownloadResult.h"

#include <memory>
#include <utility>

VersionCheck::VersionCheck(std::filesystem::path programFolder, int receiveTimeoutMs)
    : m_programFolder(std::move(programFolder)), m_receiveTimeoutMs(receiveTimeoutMs)
{
}

VersionCheck::~VersionCheck()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancel)
        m_cancel->Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool VersionCheck::Start(const MapServer& server, std::function<void()> onFetched,
                         std::function<void()> onFailed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_cancel = std::make_unique<DownloadCancel>();
    m_running = true;
    DownloadOptions options;
    options.receiveTimeoutMs = m_receiveTimeoutMs;
    options.cancel = m_cancel.get();
    options.maxBytes = kMaxFileBytes;
    auto failed = std::make_shared<std::function<void()>>(std::move(onFailed));
    const bool started =
        StartWorker(m_thread, [this, server, options, onFetched = std::move(onFetched), failed] {
            const DownloadResult result =
                DownloadMapFile(server, kServerPath, kFileName, m_programFolder / "map", options);
            const std::function<void()>& report = result == DL_OK ? onFetched : *failed;
            if (!options.cancel->IsCancelled() && report)
                report();
            m_running = false;
        });
    if (started)
        return true;
    m_running = false;
    if (*failed)
        (*failed)();
    return false;
}

void VersionCheck::Wait()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}
