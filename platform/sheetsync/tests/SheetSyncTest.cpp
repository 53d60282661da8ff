/*
 * Drives CKD_SheetSync against a throwaway program folder and checks which map sheets it finds,
 * installs, refuses, recovers after an interruption and verifies. Downloads lie directly in map,
 * while installed copies lie in its numbered subfolders. Many checks go through
 * installedVersion(), which opens a fresh CKD_SheetSync and so reports what is on disk. The
 * directory has to be set on an object before it can import; without it the import returns 0.
 */
#include "sheetsync/SheetSync.h"

#include "sheet/SheetFiles.h"
#include "sheet/testing/FixtureSheets.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using kelda::fixtures::kFixtureBeijing;
using kelda::fixtures::kFixtureTianjin;

namespace {

// The members are public because the spoil functions reach them through a SheetSyncTest&. TEST_F
// derives a new class for each test, and C++ refuses protected access from there through a
// reference to the base.
class SheetSyncTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        std::random_device rd;
        program = fs::temp_directory_path() / ("kelda_sheetsync_" + std::to_string(rd()));
        fs::create_directories(program);
        // Leaves sheet 101 at version 3 in map/1, sheet 202 in map/22, and sheet 303 listed with
        // no installed copy; the numbers expected in the tests below come from this store.
        kelda::fixtures::WriteFixtureStore(program, 3, 1);
        downloads = program / "map";
    }
    void TearDown() override { fs::remove_all(program); }

    std::string folder() const { return program.string() + "/"; }

    // Writes a sheet of the Beijing fixture with `version` where a download would leave it.
    void download(std::uint32_t version, int regionCode = kFixtureBeijing.regionCode)
    {
        auto region = kFixtureBeijing;
        region.regionCode = regionCode;
        std::string error;
        ASSERT_TRUE(
            kelda::fixtures::MakeFixtureSheet(region).write(downloads, version, "北京市", &error))
            << error;
    }
    fs::path downloaded(const char* ext) const
    {
        return kelda::SheetFilePath(downloads, kFixtureBeijing.sheet, ext);
    }
    fs::path installed(int folderNumber, const char* ext) const
    {
        return kelda::SheetFilePath(program / "map" / std::to_string(folderNumber),
                                    kFixtureBeijing.sheet, ext);
    }

    // Opens a new CKD_SheetSync on each call, so the answer comes from the files and not from an
    // object that has just imported. In the interruption test this call is also the next use that
    // triggers recovery. folderOut is written only when the sheet is found.
    std::string installedVersion(int sheet, long* folderOut = nullptr)
    {
        CKD_SheetSync sync;
        sync.SetMapSheetDirectory(folder());
        long region = 0, version = 0, bytes = 0, folderNumber = 0;
        std::string name, text;
        if (!sync.GetMapSheetBasedDistrict(sheet, region, version, bytes, folderNumber, name, text))
            return "not installed";
        if (folderOut)
            *folderOut = folderNumber;
        return text;
    }

    static std::vector<std::uint8_t> bytesOf(const fs::path& p)
    {
        std::vector<std::uint8_t> b;
        kelda::ReadFileBytes(p, b);
        return b;
    }

    fs::path program;
    fs::path downloads;
};

} // namespace

TEST_F(SheetSyncTest, KnowsListedSheetsInstalledOrNot)
{
    CKD_SheetSync sync;
    ASSERT_EQ(sync.SetMapSheetDirectory(folder()), 1);
    long region = -1;
    std::string name;
    ASSERT_EQ(sync.GetMapSheetInformationBasedDistrict(303, region, name), 1);
    EXPECT_EQ(region, 3243);
    EXPECT_EQ(name, "上海市");
    ASSERT_EQ(sync.GetMapSheetInformationBasedDistrict(202, region, name), 1);
    EXPECT_EQ(region, 22);

    // The last lookup left 22 here; going back to -1 lets the check below show that a failed
    // lookup does not touch the output.
    region = -1;
    EXPECT_EQ(sync.GetMapSheetInformationBasedDistrict(999, region, name), 0);
    EXPECT_EQ(region, -1);
    EXPECT_FALSE(sync.GetLastError().empty());

    // An installed sheet missing from the directory is still known through its manifest.
    fs::remove(program / "map" / "sheets.lst");
    ASSERT_EQ(sync.GetMapSheetInformationBasedDistrict(101, region, name), 1);
    EXPECT_EQ(region, 1);
    EXPECT_EQ(name, "北京市");
}

TEST_F(SheetSyncTest, ReportsInstalledFolderAndVersionText)
{
    CKD_SheetSync sync;
    sync.SetMapSheetDirectory(folder());
    long region = 0, version = 0, bytes = 0, folderNumber = 0;
    std::string name, text;
    ASSERT_EQ(sync.GetMapSheetBasedDistrict(101, region, version, bytes, folderNumber, name, text),
              1);
    EXPECT_EQ(folderNumber, 1);
    EXPECT_EQ(text, "3");
    EXPECT_EQ(version, 3);
    EXPECT_GT(bytes, 1000);
    EXPECT_TRUE(fs::exists(program / "map" / "1" / "101.svw"));
    EXPECT_EQ(sync.GetMapSheetBasedDistrict(303, region, version, bytes, folderNumber, name, text),
              0);

    const auto sheets = sync.GetInstalledMapSheets();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[1].sheet, 202);
    EXPECT_EQ(sheets[1].folder, 22);

    // A cut-short data file no longer counts as installed.
    fs::resize_file(program / "map" / "1" / "101.tod", 10);
    EXPECT_EQ(installedVersion(101), "not installed");
}

TEST_F(SheetSyncTest, ImportInstallsANewerSheetAndLeavesTheDownloads)
{
    download(4);
    CKD_SheetSync sync;
    sync.SetMapSheetDirectory(folder());
    ASSERT_EQ(sync.ImportMapData(downloaded(".svw").string()), 1) << sync.GetLastError();
    long folderNumber = 0;
    EXPECT_EQ(installedVersion(101, &folderNumber), "4");
    EXPECT_EQ(folderNumber, 1);
    EXPECT_EQ(bytesOf(installed(1, ".svw")), bytesOf(downloaded(".svw")));
    EXPECT_TRUE(fs::exists(downloaded(".idx")));
    // Staged copies are named like 101.svw.new, and extension() yields the last suffix, so a
    // staging file left behind shows up here.
    for (const auto& entry : fs::directory_iterator(program / "map" / "1"))
        EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

TEST_F(SheetSyncTest, RefusedImportLeavesTheInstalledCopyUntouched)
{
    // One way to ruin a download: spoil is run on a freshly written set of files, and reason must
    // occur somewhere in GetLastError().
    struct Case
    {
        const char* name;
        std::function<void(SheetSyncTest&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"changed data file",
         [](SheetSyncTest& t) {
             auto b = bytesOf(t.downloaded(".tod"));
             // Flipping one bit keeps the length, so a size check cannot catch it and the checksum
             // has to.
             b[b.size() / 2] ^= 0x40;
             kelda::WriteFileAtomically(t.downloaded(".tod"), b);
         },
         "checksum"},
        {"missing road file", [](SheetSyncTest& t) { fs::remove(t.downloaded(".tot")); },
         "cannot be opened"},
        {"truncated drawing", [](SheetSyncTest& t) { fs::resize_file(t.downloaded(".svw"), 100); },
         "size"},
        {"damaged manifest",
         [](SheetSyncTest& t) {
             auto b = bytesOf(t.downloaded(".idx"));
             b[17] ^= 1;
             kelda::WriteFileAtomically(t.downloaded(".idx"), b);
         },
         "checksum"},
        {"manifest of another sheet",
         [](SheetSyncTest& t) {
             // Sheet 202's manifest is itself intact, so its own checksum holds; the import must
             // notice that it describes a different sheet.
             std::string error;
             kelda::fixtures::MakeFixtureSheet(kFixtureTianjin)
                 .write(t.program / "other", 9, "天津市", &error);
             fs::copy_file(t.program / "other" / "202.idx", t.downloaded(".idx"),
                           fs::copy_options::overwrite_existing);
         },
         "differs from the manifest"},
    };
    const auto before = bytesOf(installed(1, ".svw"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the files anew before each case, which undoes the damage or deletion of the case
        // before.
        download(5);
        c.spoil(*this);
        CKD_SheetSync sync;
        sync.SetMapSheetDirectory(folder());
        EXPECT_EQ(sync.ImportMapData(downloaded(".svw").string()), 0);
        EXPECT_NE(sync.GetLastError().find(c.reason), std::string::npos) << sync.GetLastError();
        EXPECT_EQ(installedVersion(101), "3");
        EXPECT_EQ(bytesOf(installed(1, ".svw")), before);
    }

    CKD_SheetSync sync;
    EXPECT_EQ(sync.ImportMapData(downloaded(".svw").string()), 0); // no directory set
    sync.SetMapSheetDirectory(folder());
    // Neither path names a sheet's drawing: the first has no sheet number, and the second is a
    // real downloaded file with another extension.
    EXPECT_EQ(sync.ImportMapData((downloads / "notasheet.svw").string()), 0);
    EXPECT_EQ(sync.ImportMapData((downloads / "101.tod").string()), 0);
    EXPECT_EQ(sync.SetMapSheetDirectory((program / "absent").string()), 0);
}

TEST_F(SheetSyncTest, ASheetMovedToAnotherRegionLeavesItsOldFolder)
{
    // Same sheet 101, now with region code 22, so its folder becomes map/22, where sheet 202
    // already lies.
    download(6, 22);
    CKD_SheetSync sync;
    sync.SetMapSheetDirectory(folder());
    ASSERT_EQ(sync.ImportMapData(downloaded(".svw").string()), 1) << sync.GetLastError();
    long folderNumber = 0;
    EXPECT_EQ(installedVersion(101, &folderNumber), "6");
    EXPECT_EQ(folderNumber, 22);
    // With the old copy left in map/1, sheet 101 would be installed twice.
    EXPECT_FALSE(fs::exists(installed(1, ".svw")));
    EXPECT_FALSE(fs::exists(installed(1, ".idx")));
}

TEST_F(SheetSyncTest, InterruptedImportIsFinishedOrRolledBack)
{
    download(8);
    auto stage = [&](bool withMarker) {
        for (const char* ext : {".svw", ".tod", ".tot", ".idx"}) {
            fs::path staged = installed(1, ext);
            staged += ".new";
            fs::copy_file(downloaded(ext), staged, fs::copy_options::overwrite_existing);
        }
        // The marker comes last, when the four staged copies are complete; a marker over a partial
        // set would promise an import that cannot be finished.
        if (withMarker)
            kelda::WriteFileAtomically(installed(1, ".commit"), {});
    };

    // Copies without the marker: the crash came before the commit; the old sheet stays.
    stage(false);
    EXPECT_EQ(installedVersion(101), "3");
    fs::path leftover = installed(1, ".svw");
    leftover += ".new";
    EXPECT_FALSE(fs::exists(leftover));

    // Marker written and two files already renamed: the next use completes the import.
    stage(true);
    // Leaves .svw and .tod at version 8 while .tot and .idx are still the old ones beside their
    // staged copies, a mix that recovery can resolve only by going forward.
    for (const char* ext : {".svw", ".tod"}) {
        fs::path staged = installed(1, ext);
        staged += ".new";
        fs::rename(staged, installed(1, ext));
    }
    EXPECT_EQ(installedVersion(101), "8");
    EXPECT_FALSE(fs::exists(installed(1, ".commit")));
    EXPECT_EQ(bytesOf(installed(1, ".tot")), bytesOf(downloaded(".tot")));
}

TEST_F(SheetSyncTest, FindsASheetDamagedInPlaceAndRemembersIntactOnes)
{
    const fs::path tod = installed(1, ".tod");
    const fs::path checked = installed(1, ".chk");
    {
        CKD_SheetSync sync;
        sync.SetMapSheetDirectory(folder());
        EXPECT_EQ(sync.VerifyMapSheet(101), 1);
        EXPECT_EQ(sync.VerifyMapSheet(303), 0); // listed, not installed
    }
    ASSERT_TRUE(fs::exists(checked));

    // Same size, one byte changed: still installed, no longer intact.
    auto bytes = bytesOf(tod);
    bytes[bytes.size() / 2] ^= 0x5a;
    ASSERT_TRUE(kelda::WriteFileAtomically(tod, bytes));
    CKD_SheetSync sync;
    sync.SetMapSheetDirectory(folder());
    // The lookup does not notice changed contents of the same size; VerifyMapSheet does, and must
    // not rely on the .chk record left from before the change.
    EXPECT_EQ(installedVersion(101), "3");
    EXPECT_EQ(sync.VerifyMapSheet(101), 0);
    EXPECT_NE(sync.GetLastError().find("damaged"), std::string::npos);
    EXPECT_FALSE(fs::exists(checked));
    EXPECT_EQ(sync.VerifyMapSheet(202), 1);
}
