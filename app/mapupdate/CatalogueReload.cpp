#include "mapupdate/CatalogueReload.h"

#include "common/WorkerThread.h"

#include <utility>

CatalogueReload::CatalogueReload(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder))
{
}

CatalogueReload::~CatalogueReload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}

void CatalogueReload::Start(std::unique_ptr<SheetSyncOperations> sheetSync, Finished onFinished)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
    // The callback is shared so that it is still here when no thread takes it.
    auto finished = std::make_shared<Finished>(std::move(onFinished));
    const bool started = StartWorker(
        m_thread, [folder = m_programFolder, sheetSync = std::move(sheetSync), finished] {
            MapSheetCatalogue catalogue;
            if (catalogue.Reload(folder, *sheetSync))
                (*finished)(std::move(catalogue));
            else
                (*finished)(std::nullopt);
        });
    if (!started)
        (*finished)(std::nullopt);
}
