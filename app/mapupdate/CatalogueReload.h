#pragma once

#include "mapupdate/MapSheetCatalogue.h"
#include "mapupdate/SheetSyncOperations.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Rebuilds the map-sheet catalogue on a thread of its own, so that reading
// "map/version.conf" and the installed sheets never holds up the UI thread.
class CatalogueReload
{
public:
    // The rebuilt catalogue, or none when the version file could not be read.
    using Finished = std::function<void(std::optional<MapSheetCatalogue> catalogue)>;

    explicit CatalogueReload(std::filesystem::path programFolder);
    // Waits for a running reload.
    ~CatalogueReload();
    CatalogueReload(const CatalogueReload&) = delete;
    CatalogueReload& operator=(const CatalogueReload&) = delete;

    // Starts a reload through sheetSync; onFinished runs on the reload's
    // thread, or at once on the caller's with no catalogue when no thread can
    // be started. A reload still running is waited for first, so results come
    // in the order of the calls.
    void Start(std::unique_ptr<SheetSyncOperations> sheetSync, Finished onFinished);

private:
    std::filesystem::path programFolder_;
    std::mutex mutex_;
    std::thread thread_;
};
