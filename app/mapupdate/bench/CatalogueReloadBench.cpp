// Rebuilding the map-sheet catalogue from a large "map/version.conf" against
// the real sheet store: the store's directory lists 3000 sheets, two of them
// installed, and the version file names every listed sheet and many unknown
// ones, as a server's file for the whole country would.

#include "mapupdate/MapSheetCatalogue.h"
#include "mapupdate/SheetSyncAdapter.h"
#include "mapupdate/VersionFile.h"
#include "sheet/SheetDirectory.h"
#include "sheet/testing/FixtureSheets.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kListedSheets = 3000;

void BM_CatalogueReload(benchmark::State& state)
{
    TempFolder program;
    kelda::fixtures::WriteFixtureStore(program.Path(), 3, 3);
    std::vector<kelda::SheetDirectoryEntry> directory;
    for (int sheet = 1000; sheet < 1000 + kListedSheets; ++sheet)
        directory.push_back({sheet, 1 + sheet % 30, "图幅" + std::to_string(sheet)});
    directory.push_back({101, 1, "北京市"});
    directory.push_back({202, 22, "天津市"});
    kelda::WriteSheetDirectory(program / "map/sheets.lst", directory);

    const int lines = static_cast<int>(state.range(0));
    std::string text = "101 3\n202 3\n";
    for (int i = 0; i < lines; ++i)
        text += std::to_string(1000 + i) + " 2\n";
    WriteFile(VersionFilePath(program.Path()), text);

    for (auto _ : state) {
        MapSheetCatalogue catalogue;
        if (!catalogue.Reload(program.Path(), *MakeSheetSync())) {
            state.SkipWithError("reload failed");
            return;
        }
        benchmark::DoNotOptimize(catalogue.SheetsByRegion().size());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK(BM_CatalogueReload)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
