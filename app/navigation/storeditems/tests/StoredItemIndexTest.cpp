/*
 * Checks StoredItemIndex against real files in a temporary folder, and IsDamagedIndex against byte
 * arrays built in memory. The index cases store a list, change it through the index object and
 * then compare the entries in memory with what is left on disk. A data file holds "item k" for the
 * number k it was first stored under, so its contents still tell where it came from once it has
 * been renumbered.
 */
#include "navigation/storeditems/StoredItemIndex.h"

#include "common/LittleEndian.h"
#include "navigation/storeditems/tests/StoredItemFixture.h"

#include <gtest/gtest.h>

namespace {

class StoredItemIndexTest : public ::testing::Test
{
protected:
    // Uses EXPECT_EQ because the ASSERT macros return without a value and so can't stand in a
    // function that returns one.
    StoredItemIndex Loaded(const QStringList& names)
    {
        folder.Store("index.fci", ".fci", names);
        StoredItemIndex index(folder.Path(), "index.fci", ".fci");
        EXPECT_EQ(index.Load(), StoredItemIndex::LoadResult::Loaded);
        return index;
    }

    TempProgramFolder folder;
};

// Builds the entries a consistent list must have, numbers running from 1 in list order: {"a", "B"}
// gives {1, "a"} and {2, "B"}.
std::vector<IndexEntry> Numbered(const QStringList& names)
{
    std::vector<IndexEntry> entries;
    for (int k = 1; k <= names.size(); ++k)
        entries.push_back({k, names[k - 1]});
    return entries;
}

} // namespace

TEST_F(StoredItemIndexTest, MissingIndexIsAnEmptyListAndTheFolderIsMadeOnSave)
{
    // The fixture's constructor made this folder, so it has to go before the load can find neither
    // folder nor index.
    QDir(folder.Path() + "Center").removeRecursively();
    StoredItemIndex index(folder.Path(), "index.fci", ".fci");
    EXPECT_EQ(index.Load(), StoredItemIndex::LoadResult::Missing);
    EXPECT_EQ(index.Count(), 0);
    // With an empty list count + 1 is 1, so number 1 is an append.
    ASSERT_TRUE(index.RecordSave(1, "first"));
    EXPECT_EQ(folder.ReadIndex("index.fci"), Numbered({"first"}));
}

TEST_F(StoredItemIndexTest, SaveAppendsANewNumberAndRenamesAListedOne)
{
    StoredItemIndex index = Loaded({"a", "b", "c"});
    ASSERT_TRUE(index.RecordSave(4, "d"));
    ASSERT_TRUE(index.RecordSave(2, "B"));
    EXPECT_EQ(index.Entries(), Numbered({"a", "B", "c", "d"}));
    // Decoding the file again shows that both saves reached the disk and not just the entries in
    // memory.
    EXPECT_EQ(folder.ReadIndex("index.fci"), index.Entries());
    EXPECT_EQ(index.NameOf(2), "B");
    // Only count + 1 keeps numbers equal to positions.
    EXPECT_FALSE(index.RecordSave(6, "f"));
    // Zero lies below the first number, so it neither renames nor appends.
    EXPECT_FALSE(index.RecordSave(0, "z"));
    EXPECT_EQ(index.Count(), 4);
}

// Remove takes a position counted from 0, while files are numbered from 1. In the first case
// position 1 takes out file 2, then file 3 becomes 2 and file 4 becomes 3, leaving items 1, 3 and
// 4 in files 1 to 3.
TEST_F(StoredItemIndexTest, RemoveRenumbersTheLaterFiles)
{
    struct Case
    {
        int position;
        QStringList names;
        QList<QByteArray> files; // contents of files 1..n-1 afterwards
    };
    const Case cases[] = {
        {1, {"a", "b", "c", "d"}, {"item 1", "item 3", "item 4"}},
        {0, {"a", "b", "c"}, {"item 2", "item 3"}},
        {2, {"a", "b", "c"}, {"item 1", "item 2"}},
        {0, {"a"}, {}},
    };
    for (const Case& c : cases) {
        // Each case needs its own folder, since files left by the case before would break the
        // exact listing compared at the end.
        TempProgramFolder fresh;
        fresh.Store("index.fci", ".fci", c.names);
        StoredItemIndex index(fresh.Path(), "index.fci", ".fci");
        index.Load();
        ASSERT_TRUE(index.Remove(c.position)) << c.position;
        QStringList expectedNames = c.names;
        expectedNames.removeAt(c.position);
        EXPECT_EQ(index.Entries(), Numbered(expectedNames));
        EXPECT_EQ(fresh.ReadIndex("index.fci"), Numbered(expectedNames));
        QStringList expectedFiles{"index.fci"};
        for (int k = 1; k <= c.files.size(); ++k) {
            EXPECT_EQ(fresh.Read(QString("%1.fci").arg(k)), c.files[k - 1]) << k;
            expectedFiles << QString("%1.fci").arg(k);
        }
        // CenterFiles lists by name, and "index.fci", put in first here, sorts after the digits.
        expectedFiles.sort();
        EXPECT_EQ(fresh.CenterFiles(), expectedFiles);
    }
}

// The gap moves along with the rest: file 2 becomes 1, there is no file 3 to become 2, and file 4
// becomes 3.
TEST_F(StoredItemIndexTest, RemoveSkipsAListedFileThatIsMissing)
{
    StoredItemIndex index = Loaded({"a", "b", "c", "d"});
    QFile::remove(folder.CenterPath("3.fci"));
    ASSERT_TRUE(index.Remove(0));
    EXPECT_EQ(folder.Read("1.fci"), "item 2");
    EXPECT_FALSE(folder.Exists("2.fci"));
    EXPECT_EQ(folder.Read("3.fci"), "item 4");
    EXPECT_FALSE(folder.Exists("4.fci"));
}

TEST_F(StoredItemIndexTest, FailedIndexWritePutsEveryFileBack)
{
    StoredItemIndex index = Loaded({"a", "b", "c"});
    // The index can no longer be replaced: its name is taken by a folder.
    QFile::remove(folder.CenterPath("index.fci"));
    QDir(folder.Path() + "Center").mkpath("index.fci/blocker");

    EXPECT_FALSE(index.Remove(0));
    EXPECT_FALSE(index.Rename(0, "x"));
    EXPECT_FALSE(index.RecordSave(4, "d"));
    // The three refused calls must leave the entries in memory as they were loaded, in step with
    // the files that were put back.
    EXPECT_EQ(index.Entries(), Numbered({"a", "b", "c"}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(folder.Read(QString("%1.fci").arg(k)), "item " + QByteArray::number(k));
    // The listing includes folders, so "index.fci" here is the blocking folder.
    EXPECT_EQ(folder.CenterFiles(), (QStringList{"1.fci", "2.fci", "3.fci", "index.fci"}));
}

// A listed file that is already gone doesn't make the clearing fail, and a file with another
// suffix that the index doesn't list stays.
TEST_F(StoredItemIndexTest, ClearDeletesEveryListedFileAndTheIndex)
{
    StoredItemIndex index = Loaded({"a", "b", "c"});
    QFile::remove(folder.CenterPath("2.fci"));
    folder.Write("9.ccj", "other kind");
    ASSERT_TRUE(index.Clear());
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(folder.CenterFiles(), QStringList{"9.ccj"});
}

// A folder in the index's place exists but can't be read as a file, which must be told apart from
// a missing index. Number 1 would be a valid append to an empty list, so its refusal shows that
// the failed load blocks writing.
TEST_F(StoredItemIndexTest, UnreadableIndexIsNeverOverwritten)
{
    QDir(folder.Path() + "Center").mkpath("index.fci/blocker");
    folder.Write("1.fci", "item 1");
    StoredItemIndex index(folder.Path(), "index.fci", ".fci");
    EXPECT_EQ(index.Load(), StoredItemIndex::LoadResult::Unreadable);
    EXPECT_FALSE(index.RecordSave(1, "x"));
    EXPECT_FALSE(index.Clear());
    EXPECT_TRUE(QDir(folder.CenterPath("index.fci/blocker")).exists());
    EXPECT_TRUE(folder.Exists("1.fci"));
}

TEST(IsDamagedIndexTest, OnlyWhatTheDecoderWouldDropIsDamage)
{
    // Makes a file image: the count as a little-endian 32-bit integer, then a body of the given
    // number of zero bytes.
    const auto withCount = [](std::int32_t count, int bodyBytes) {
        QByteArray file;
        le::AppendInt32(file, count);
        return file + QByteArray(bodyBytes, '\0');
    };
    // Files shorter than the four-byte count are damaged. With a count of 2, one entry and a
    // single byte more is accepted because the second entry has begun, while exactly one entry is
    // damage because the second is wholly absent.
    const struct
    {
        QByteArray file;
        bool damaged;
    } cases[] = {
        {QByteArray(), true},
        {QByteArray("\x01\x00", 2), true},
        {withCount(0, 0), false},
        {withCount(2, 2 * indexfile::kEntrySize), false},
        {withCount(2, indexfile::kEntrySize + 1), false}, // the last entry cut short
        {withCount(2, indexfile::kEntrySize), true},
        {withCount(-1, 0), true},
        {withCount(indexfile::kMaxEntries + 1, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDamagedIndex(c.file), c.damaged) << c.file.toHex().toStdString();
}
