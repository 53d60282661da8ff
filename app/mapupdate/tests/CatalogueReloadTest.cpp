/*
 * Runs catalogue reloads against a fake sheet store and checks what reaches the Finished callback.
 * The callback appends to one shared Results under its mutex, from whichever thread the reload
 * calls it on. Each CatalogueReload lives in an inner block whose end waits for its work, so the
 * assertions afterwards read the vectors without the lock.
 */
#include "mapupdate/CatalogueReload.h"

#include "mapupdate/VersionFile.h"
#include "support/FakeSheetSync.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the reload's thread handed over: for each reload, the sheets of the
// catalogue or -1 when it failed.
struct Results
{
    std::mutex mutex;
    std::vector<int> sheetCounts;
    std::vector<bool> onCallerThread;
};

// A sheet store that knows the first `count` of the sheets 10, 11, 12.
std::unique_ptr<SheetSyncOperations> SyncKnowing(int count)
{
    auto sync = std::make_unique<FakeSheetSync>();
    for (int i = 0; i < count; ++i)
        sync->sheets[10 + i] = {1958, QStringLiteral("广州市"), false, 0, ""};
    return sync;
}

} // namespace

TEST(CatalogueReloadTest, HandsEachCatalogueOverFromItsOwnThreadInCallOrder)
{
    TempFolder folder;
    TempFolder noVersionFile;
    // The file lists all three sheets, so each catalogue's size depends on the store alone:
    // knowing 1, 2 and then 3 sheets must give counts 1, 2, 3 in that order.
    WriteFile(VersionFilePath(folder.Path()), "10 3\n11 1\n12 1\n");
    Results results;
    const std::thread::id caller = std::this_thread::get_id();
    const CatalogueReload::Finished record = [&](std::optional<MapSheetCatalogue> catalogue) {
        std::lock_guard<std::mutex> lock(results.mutex);
        results.sheetCounts.push_back(
            catalogue ? static_cast<int>(catalogue->RegionOfSheet().size()) : -1);
        results.onCallerThread.push_back(std::this_thread::get_id() == caller);
    };
    {
        CatalogueReload reload(folder.Path());
        for (int count = 1; count <= 3; ++count)
            reload.Start(SyncKnowing(count), record);
    } // waits for the last reload
    {
        // This folder has no version file, so the reload fails although the store knows all three
        // sheets.
        CatalogueReload failing(noVersionFile.Path());
        failing.Start(SyncKnowing(3), record);
    }

    // An assertion that stops the test, because the checks below index up to the fourth entry.
    ASSERT_EQ(results.sheetCounts.size(), 4u);
    EXPECT_EQ(std::vector<int>(results.sheetCounts.begin(), results.sheetCounts.begin() + 3),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(results.sheetCounts[3], -1);
    EXPECT_EQ(results.onCallerThread, (std::vector<bool>{false, false, false, false}));
}
