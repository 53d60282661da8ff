#include "common/AtomicFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AtomicFile, ReplacesWholeFileAndCreatesFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Center/index.fci");
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    ASSERT_TRUE(WriteFileAtomically(path, "2nd"));
    bool ok = false;
    EXPECT_EQ(ReadWholeFile(path, &ok), QByteArray("2nd"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(QDir(dir.filePath("Center")).entryList(QDir::Files), QStringList{"index.fci"});
}

TEST(AtomicFile, MissingFileReadsAsFailure)
{
    QTemporaryDir dir;
    bool ok = true;
    EXPECT_TRUE(ReadWholeFile(dir.filePath("none"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}
