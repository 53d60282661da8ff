/*
 * Plants two broken store files, opens both stores on them and checks the record of files moved
 * aside. That record is shared by the process and emptied when taken, so the test drains it first,
 * reads it once after the stores have run, and finally expects it empty.
 */
#include "common/SetAside.h"

#include "keldamap/places/AddressBookStore.h"
#include "keldamap/tracks/TrackStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT_TRUE leaves this helper but not the calling test, which would carry on without
// the file.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SetAsideTest, DamagedStoresAreKeptAsideAndNamedInOneNotice)
{
    TakeSetAsideFiles();
    QTemporaryDir dir;
    const QString book = dir.filePath("Center/address.db");
    const QString index = dir.filePath("tracks/tracks.json");
    WriteBytes(book, "not a database at all, but the user's bytes");
    // With the first backup name taken, the new copy must get the suffix "-2" and leave this one
    // intact.
    WriteBytes(book + ".damaged", "an earlier damaged copy");
    WriteBytes(index, "{\"tracks\": [");

    // Both stores are temporaries, gone at the end of their statements. The address book is opened
    // first, which is why it is files[0] below.
    EXPECT_TRUE(kelda::AddressBookStore(book).isOpen());
    EXPECT_EQ(kelda::TrackStore(dir.filePath("tracks")).count(), 0);

    const std::vector<SetAsideFile> files = TakeSetAsideFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].original, book);
    EXPECT_EQ(files[0].keptAs, book + ".damaged-2");
    EXPECT_EQ(files[1].keptAs, index + ".damaged");
    EXPECT_EQ(ReadBytes(book + ".damaged"), "an earlier damaged copy");
    EXPECT_EQ(ReadBytes(book + ".damaged-2"), "not a database at all, but the user's bytes");
    EXPECT_EQ(ReadBytes(index + ".damaged"), "{\"tracks\": [");

    EXPECT_EQ(SetAsideNotice(files),
              QStringLiteral("文件已损坏，已移至: ") + book + ".damaged-2; " + index + ".damaged");
    EXPECT_TRUE(TakeSetAsideFiles().empty());
}
