#include "mapupdate/CatalogueReload.h"

#include <utility>

CatalogueReload::CatalogueReload(std::filesystem::path programFolder)
    : programFolder_(std::move(programFolder))
{
}

CatalogueReload::~CatalogueReload()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        thread_.join();
}

void CatalogueReload::Start(std::unique_ptr<SheetSyncOperations> sheetSync, Finished onFinished)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (thread_.joinable())
        thread_.join();
    thread_ = std::thread([folder = programFolder_, sheetSync = std::move(sheetSync),
                           onFinished = std::move(onFinished)] {
        MapSheetCatalogue catalogue;
        if (catalogue.Reload(folder, *sheetSync))
            onFinished(std::move(catalogue));
        else
            onFinished(std::nullopt);
    });
}
