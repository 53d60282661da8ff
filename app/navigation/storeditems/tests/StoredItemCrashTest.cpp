// Crash and failure injection under the stored-item index: this binary
// replaces rename(), through which every file move and every atomic replace
// of an index ends, so a test can kill the process or fail the call at a
// chosen rename.
#include "navigation/storeditems/StoredItemIndex.h"
#include "navigation/storeditems/tests/StoredItemFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The 1-based rename call that kills the process or fails; 0 for none.
int g_dieAtRename = 0;
int g_failAtRename = 0;
int g_renameCalls = 0;
constexpr int kKilledStatus = 9;
} // namespace

extern "C" int rename(const char* from, const char* to)
{
    ++g_renameCalls;
    if (g_renameCalls == g_dieAtRename)
        _exit(kKilledStatus);
    if (g_renameCalls == g_failAtRename) {
        errno = EIO;
        return -1;
    }
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

class StoredItemCrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_dieAtRename = g_failAtRename = g_renameCalls = 0;
        folder.Store("index.fci", ".fci", {"a", "b", "c"});
        original = folder.Read("index.fci");
    }
    void TearDown() override { g_dieAtRename = g_failAtRename = 0; }

    // Runs `change` in a child process that is killed at its `renameNumber`th
    // rename; true when it was, false when the change finished first.
    template <typename Change> bool KilledAtRename(int renameNumber, Change change)
    {
        const pid_t child = fork();
        if (child == 0) {
            StoredItemIndex index(folder.Path(), "index.fci", ".fci");
            g_renameCalls = 0;
            g_dieAtRename = renameNumber;
            change(index);
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == kKilledStatus;
    }

    // Every name "nK" lists the file written for item K, and nothing else is left in Center.
    void ExpectConsistent(const QStringList& before, const QString& removed)
    {
        StoredItemIndex index(folder.Path(), "index.fci", ".fci");
        ASSERT_EQ(index.Load(), StoredItemIndex::LoadResult::Loaded);
        const bool done = index.Count() == before.size() - 1;
        ASSERT_TRUE(done || index.Count() == before.size());
        QStringList expectedFiles{"index.fci"};
        for (const IndexEntry& entry : index.Entries()) {
            EXPECT_NE(done ? entry.name : QString(), removed);
            EXPECT_EQ(folder.Read(QString("%1.fci").arg(entry.number)),
                      "item " + QByteArray::number(before.indexOf(entry.name) + 1))
                << entry.name.toStdString();
            expectedFiles << QString("%1.fci").arg(entry.number);
        }
        QStringList files = folder.CenterFiles();
        files.sort();
        expectedFiles.sort();
        EXPECT_EQ(files, expectedFiles);
    }

    // Runs `change` in a child process that is killed at its `renameNumber`th rename.
    template <typename Change> void KillAtRename(int renameNumber, Change change)
    {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            StoredItemIndex index(folder.Path(), "index.fci", ".fci");
            index.Load();
            g_renameCalls = 0;
            g_dieAtRename = renameNumber;
            change(index);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kKilledStatus) << "the writer never renamed";
    }

    TempProgramFolder folder;
    QByteArray original;
};

} // namespace

TEST_F(StoredItemCrashTest, WriterKilledBeforeTheRenameLeavesTheOldIndex)
{
    KillAtRename(1, [](StoredItemIndex& index) { index.RecordSave(4, "d"); });
    EXPECT_EQ(folder.Read("index.fci"), original);
    StoredItemIndex index(folder.Path(), "index.fci", ".fci");
    ASSERT_EQ(index.Load(), StoredItemIndex::LoadResult::Loaded);
    EXPECT_EQ(index.Count(), 3);
    EXPECT_EQ(index.NameOf(3), "c");
}

TEST_F(StoredItemCrashTest, RenameFailingMidwayThroughARemovalRestoresEverything)
{
    StoredItemIndex index(folder.Path(), "index.fci", ".fci");
    index.Load();
    // Rename 1 sets file 1 aside, 2 moves file 2 down, 3 would move file 3.
    g_failAtRename = 3;
    EXPECT_FALSE(index.Remove(0));
    g_failAtRename = 0;

    EXPECT_EQ(index.Count(), 3);
    EXPECT_EQ(folder.Read("index.fci"), original);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(folder.Read(QString("%1.fci").arg(k)), "item " + QByteArray::number(k));
    EXPECT_EQ(folder.CenterFiles(), (QStringList{"1.fci", "2.fci", "3.fci", "index.fci"}));
    // With the file system well again the removal goes through.
    ASSERT_TRUE(index.Remove(0));
    EXPECT_EQ(folder.Read("1.fci"), "item 2");
}

TEST_F(StoredItemCrashTest, RemovalKilledAtAnyStepIsFinishedByTheNextLoad)
{
    const QStringList names{"a", "b", "c", "d"};
    auto remove = [](StoredItemIndex& index) {
        index.Load();
        g_renameCalls = 0;
        index.Remove(1);
    };
    // A kill at each rename of the removal, then at each rename of the load
    // that finishes it, then a clean load.
    for (int removalStep = 1;; ++removalStep) {
        SCOPED_TRACE(removalStep);
        folder.Store("index.fci", ".fci", names);
        if (!KilledAtRename(removalStep, remove)) {
            ExpectConsistent(names, "b");
            break;
        }
        const QStringList left = folder.CenterFiles();
        for (int loadStep = 1;; ++loadStep) {
            if (!KilledAtRename(loadStep, [](StoredItemIndex& index) { index.Load(); }))
                break;
        }
        ExpectConsistent(names, "b");
        ASSERT_LT(removalStep, 20) << left.join(' ').toStdString();
    }
}

TEST_F(StoredItemCrashTest, RemovalKilledAtRandomMomentsNeverTearsTheList)
{
    QStringList names;
    for (int k = 1; k <= 40; ++k)
        names << QString("n%1").arg(k);
    std::mt19937 random(2009);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        folder.Store("index.fci", ".fci", names);
        const int position = static_cast<int>(random() % 40);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            StoredItemIndex index(folder.Path(), "index.fci", ".fci");
            index.Load();
            index.Remove(position);
            _exit(0);
        }
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ExpectConsistent(names, names[position]);
    }
}
