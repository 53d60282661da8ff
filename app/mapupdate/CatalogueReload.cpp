#include "mapupdate/CatalogueReload.h"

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
    m_thread = std::thread([folder = m_programFolder, sheetSync = std::move(sheetSync),
                            onFinished = std::move(onFinished)] {
        MapSheetCatalogue catalogue;
        if (catalogue.Reload(folder, *sheetSync))
            onFinished(std::move(catalogue));
        else
            onFinished(std::nullopt);
    });
}
