/*
 * Runs catalogue rebuilds one at a time on a member thread, joining the previous worker under the
 * mutex before the next starts. The callback must therefore neither call Start nor destroy this
 * object, or the worker would wait for itself.
 */
#include "mapupdate/CatalogueReload.h"

#include "common/WorkerThread.h"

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
    // The callback is shared so that it is still here when no thread takes it.
    auto finished = std::make_shared<Finished>(std::move(onFinished));
    // The lambda owns a copy of the folder and the sync object, so the worker touches no member.
    const bool started =
        StartWorker(thread_, [folder = programFolder_, sheetSync = std::move(sheetSync), finished] {
            MapSheetCatalogue catalogue;
            if (catalogue.Reload(folder, *sheetSync))
                (*finished)(std::move(catalogue));
            else
                (*finished)(std::nullopt);
        });
    if (!started)
        (*finished)(std::nullopt);
}
