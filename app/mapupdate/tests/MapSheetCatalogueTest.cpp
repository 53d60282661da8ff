/*
 * Checks how the installed sheets and the server's version list are merged into a catalogue, and
 * how the text files for versions and for the server setting are parsed. In the fixture, Known and
 * Installed fill the fake library's table and VersionFile writes the list into a temporary program
 * folder; Reload then reads both, so they must be in place before it. A listed sheet that the
 * library does not know is left out of the result. One test works on the real library instead, to
 * show that damage inside a file on disk is noticed.
 */
#include "mapupdate/MapSheetCatalogue.h"

#include "mapupdate/MapServer.h"
#include "mapupdate/SheetSyncAdapter.h"
#include "mapupdate/VersionFile.h"
#include "sheet/testing/FixtureSheets.h"
#include "support/FakeSheetSync.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

class MapSheetCatalogueTest : public ::testing::Test
{
protected:
    // Named by the library but not installed, so it can never be current.
    void Known(int sheet, long region, const char* name)
    {
        sync.sheets[sheet] = {region, QString::fromUtf8(name), false, 0, ""};
    }
    // Installed under map/<folder>/ with the given version text.
    void Installed(int sheet, long region, const char* name, long folder, const char* version,
                   bool svwPresent = true)
    {
        sync.sheets[sheet] = {region, QString::fromUtf8(name), true, folder, version};
        // With the file left out, the library still reports the sheet as installed with its
        // version, so only a look at the disk can tell that it is incomplete.
        if (svwPresent)
            WriteFile(InstalledSheetPath(folder_.Path(), folder, sheet), "svw");
    }
    void VersionFile(const std::string& text) { WriteFile(VersionFilePath(folder_.Path()), text); }

    TempFolder folder_;
    FakeSheetSync sync;
    MapSheetCatalogue catalogue;
};

TEST_F(MapSheetCatalogueTest, ComparesInstalledWithServerVersions)
{
    Installed(10, 1958, "广州市", 1958, "3");
    Installed(11, 1958, "深圳市", 1958, "2");
    Known(12, 1958, "珠海市");
    Installed(13, 1958, "佛山市", 1958, "5", false);
    Installed(14, 1, "北京城区", 1, "9");
    Installed(16, 1, "延庆区", 1, "abc");
    Installed(20, 9999, "未知", 9999, "1");
    VersionFile("10 3\n"   // equal version: current
                "11 3\n"   // one lower: to download
                "12 1\n"   // not installed
                "13 5\n"   // installed, but its .svw is missing
                "14 3\n"   // newer than the server's: current
                "15 1\n"   // unknown to the library: not shown
                "16 1\n"   // version text that is no number
                "20 1\n"); // region without a label

    ASSERT_TRUE(catalogue.Reload(folder_.Path(), sync));
    // The folder is passed on with a closing slash. The fake does not log its lookups, so this is
    // the first logged call, not proof of an order against them.
    EXPECT_EQ(sync.calls.front(), "SetMapSheetDirectory " + folder_.Path().string() + "/");

    // Flattened to sheet numbers in a map, so the expected pairs below stand in ascending order
    // whatever region they belong to.
    std::map<int, bool> current;
    for (const auto& [region, sheets] : catalogue.SheetsByRegion())
        for (const auto& [sheet, entry] : sheets)
            current[sheet] = entry.current;
    // A sheet is current when its installed version is at least the server's and its file is
    // there: 14 passes with 9 against 3, 11 fails with 2 against 3. Sheet 13 matches at 5 but
    // lacks its file, and the text "abc" of 16 does not count as a version even against 1.
    EXPECT_THAT(current,
                ElementsAre(Pair(10, true), Pair(11, false), Pair(12, false), Pair(13, false),
                            Pair(14, true), Pair(16, false), Pair(20, true)));
    EXPECT_THAT(catalogue.RegionOfSheet(),
                ElementsAre(Pair(10, 1958), Pair(11, 1958), Pair(12, 1958), Pair(13, 1958),
                            Pair(14, 1), Pair(16, 1), Pair(20, 9999)));
    EXPECT_TRUE(catalogue.DownloadPending());

    const MapSheetEntry* entry = catalogue.FindSheet(11);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->region, 1958);
    EXPECT_EQ(entry->name, QString::fromUtf8("深圳市"));
    EXPECT_EQ(entry->serverVersion, 3);
    EXPECT_EQ(catalogue.FindSheet(15), nullptr);
}

TEST(MapSheetCatalogueStoreTest, ASheetDamagedInPlaceIsOfferedForDownloadWithANotice)
{
    TempFolder folder;
    kelda::fixtures::WriteFixtureStore(folder.Path(), 3, 3);
    WriteFile(VersionFilePath(folder.Path()), "101 3\n202 3\n");
    const std::filesystem::path tod = folder.Path() / "map" / "1" / "101.tod";
    std::string bytes = ReadFile(tod);
    // Flips bits of the middle byte. The exclusive-or with a non-zero value is sure to change it,
    // while the file keeps its size, so a check of presence or length would not notice.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    WriteFile(tod, bytes);

    MapSheetCatalogue catalogue;
    // The library object lives only until the end of this statement; the lookups below depend on
    // what Reload has stored.
    ASSERT_TRUE(catalogue.Reload(folder.Path(), *MakeSheetSync()));
    ASSERT_NE(catalogue.FindSheet(101), nullptr);
    EXPECT_FALSE(catalogue.FindSheet(101)->current);
    EXPECT_TRUE(catalogue.FindSheet(101)->damaged);
    EXPECT_TRUE(catalogue.FindSheet(202)->current);
    EXPECT_TRUE(catalogue.DownloadPending());
    // Sheet 202 is intact and must not be named; the notice text is built from this list.
    ASSERT_THAT(catalogue.DamagedSheetNames(), ElementsAre(QString::fromUtf8("北京市")));
    EXPECT_EQ(DamagedSheetsNotice(catalogue.DamagedSheetNames()),
              QString::fromUtf8("北京市 地图文件已损坏，请重新下载"));
}

TEST_F(MapSheetCatalogueTest, FirstLineOfASheetWinsAndOddLinesAreSkipped)
{
    Installed(10, 1958, "广州市", 1958, "3");
    Installed(11, 1958, "深圳市", 1958, "4");
    // Four lines are dropped: the empty one, the one with a single number, the over-long one and
    // the one that starts with a word.
    VersionFile("\n"
                "7\n"
                "10 3\n"
                "10 99\n" +
                std::string(1500, ' ') + "x\n" + // an over-long line
                "junk 5\n"
                "11 4"); // the last line has no line end
    ASSERT_TRUE(catalogue.Reload(folder_.Path(), sync));
    EXPECT_THAT(catalogue.RegionOfSheet(), ElementsAre(Pair(10, 1958), Pair(11, 1958)));
    // Taking the second line, 99, would make the installed version 3 look outdated.
    EXPECT_EQ(catalogue.FindSheet(10)->serverVersion, 3);
    EXPECT_TRUE(catalogue.FindSheet(10)->current);
    // The duplicate's higher version must not raise the notice either.
    EXPECT_FALSE(catalogue.DownloadPending());
}

TEST_F(MapSheetCatalogueTest, MissingVersionFileKeepsThePreviousCatalogue)
{
    // A catalogue that has never been loaded stays empty and has nothing pending when the list is
    // missing.
    MapSheetCatalogue empty;
    EXPECT_FALSE(empty.Reload(folder_.Path(), sync));
    EXPECT_TRUE(empty.SheetsByRegion().empty());
    EXPECT_FALSE(empty.DownloadPending());

    Known(12, 1958, "珠海市");
    VersionFile("12 1\n");
    ASSERT_TRUE(catalogue.Reload(folder_.Path(), sync));
    std::filesystem::remove(VersionFilePath(folder_.Path()));
    // The failed reload reports false but leaves sheet 12 and its pending state from the load
    // before.
    EXPECT_FALSE(catalogue.Reload(folder_.Path(), sync));
    EXPECT_NE(catalogue.FindSheet(12), nullptr);
    EXPECT_TRUE(catalogue.DownloadPending());
}

TEST(VersionFileTest, ReadsLinesInFileOrder)
{
    TempFolder folder;
    // Leading blanks and text after the second number are accepted, and so is a negative sheet
    // number. 99999999999 does not fit an int and "x" is no number, so those two lines are
    // dropped.
    WriteFile(folder / "v.conf", "5 6\n\t7   8 trailing\n-1 2\n99999999999 1\n1 x\n");
    const auto lines = ReadVersionFile(folder / "v.conf");
    ASSERT_TRUE(lines.has_value());
    std::vector<std::pair<int, int>> pairs;
    for (const VersionFileLine& line : *lines)
        pairs.emplace_back(line.sheet, line.version);
    EXPECT_THAT(pairs, ElementsAre(Pair(5, 6), Pair(7, 8), Pair(-1, 2)));
    // A file that cannot be read gives no value at all, which callers can tell apart from a file
    // without usable lines.
    EXPECT_FALSE(ReadVersionFile(folder / "missing.conf").has_value());
    EXPECT_FALSE(ReadVersionFile(folder.Path()).has_value()); // a folder is no file
}

TEST(MapServerSettingTest, ReadsHostAndPortFromConf)
{
    TempFolder folder;
    // The new folder has no setting file yet, so both values are the defaults.
    const MapServer defaults = ReadMapServerSetting(folder.Path());
    EXPECT_EQ(defaults.host, MapServer::kDefaultHost);
    EXPECT_EQ(defaults.port, MapServer::kDefaultPort);

    struct Case
    {
        const char* text;
        const char* host;
        int port;
    };
    // Blanks around keys and values and text after # are ignored. A host with a blank or a slash,
    // a port above 65535, a port with trailing letters and empty values all fall back to the
    // defaults.
    const Case cases[] = {
        {"host=maps.example\nport=8080\n", "maps.example", 8080},
        {"# map server\n  host = 10.1.2.3  # office\nport= 81\n", "10.1.2.3", 81},
        {"host=bad host\nport=70000\n", MapServer::kDefaultHost, MapServer::kDefaultPort},
        {"host=a/b\nport=12x\n", MapServer::kDefaultHost, MapServer::kDefaultPort},
        {"host=\nport=\n", MapServer::kDefaultHost, MapServer::kDefaultPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(MapServerSettingPath(folder.Path()), c.text);
        const MapServer server = ReadMapServerSetting(folder.Path());
        EXPECT_EQ(server.host, c.host);
        EXPECT_EQ(server.port, c.port);
    }
}

} // namespace
