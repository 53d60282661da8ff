/*
 * Checks the write and read helpers on real files in temporary folders: replacing content,
 * creating the folder, and leaving the old state in place when a write fails.
 */
#include "common/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AtomicFile, ReplacesWholeFileAndCreatesFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Center/index.fci");
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    // Shorter than "first", so bytes left over from the old content would show in the read.
    ASSERT_TRUE(WriteFileAtomically(path, "2nd"));
    bool ok = false;
    EXPECT_EQ(ReadWholeFile(path, &ok), QByteArray("2nd"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QDir(dir.filePath("Center")).entryList(QDir::Files), QStringList{"index.fci"});
}

TEST(AtomicFile, MissingFileReadsAsFailure)
{
    QTemporaryDir dir;
    // Starts as true, so the check below proves that the read set it to false.
    bool ok = true;
    EXPECT_TRUE(ReadWholeFile(dir.filePath("none"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("routes.fci");
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    // The temporary file cannot be made where a folder of its name stands.
    const QString temp = dir.filePath(".routes.fci.part");
    ASSERT_TRUE(QDir().mkdir(temp));
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadWholeFile(path), QByteArray("old"));

    // With the blocking folder gone, the next failure can only come from the target itself.
    ASSERT_TRUE(QDir().rmdir(temp));
    // Nor can a file replace a folder.
    const QString folder = dir.filePath("Center");
    // The inner folder shows whether the content of "Center" survives the failed write.
    ASSERT_TRUE(QDir().mkpath(folder + "/kept"));
    EXPECT_FALSE(WriteFileAtomically(folder, "new"));
    EXPECT_TRUE(QFileInfo(folder + "/kept").isDir());
    // Hidden is needed because the temporary name starts with a dot. "Center" is a folder and so
    // is not listed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"routes.fci"})
        << "no temporary file is left behind";
}
