/*
 * Checks that the address book keeps its entries in a database file through reopening, refused
 * calls, a killed process and a damaged file. Each test has its own temporary folder. Opening a
 * second store on the same path shows what really reached the disk, and raw SQLite or file calls
 * produce the states that the store itself would not.
 */
#include "keldamap/places/AddressBookStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>

using kelda::AddressBookStore;

namespace {

class AddressBookStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Must follow dir, which its initializer reads. The Conf folder does not exist yet, so tests
    // that begin with a store rely on it to create the folder.
    QString path = dir.filePath(QStringLiteral("Conf/addressbook.db"));

    // The quote in the address would end a string literal early if the store pasted values into
    // its SQL.
    static AddressBookEntry Entry(const char* name, int type = 12)
    {
        return {QString::fromUtf8(name),
                QStringLiteral("010-88886666"),
                QString::fromUtf8("北京市东城区'; DROP TABLE entries; --"),
                QStringLiteral("note"),
                type,
                116.391,
                39.907};
    }
};

} // namespace

TEST_F(AddressBookStoreTest, EntriesAndChangesSurviveReopening)
{
    {
        AddressBookStore book(path);
        ASSERT_TRUE(book.isOpen());
        EXPECT_EQ(book.count(), 0);
        ASSERT_TRUE(book.add(Entry("加油站")));
        ASSERT_TRUE(book.add(Entry("天安门", 8)));
        ASSERT_TRUE(book.add(Entry("首都机场", 13)));
        // Rows count from 0 in the order added, so this edits 天安门 and the next line 首都机场. Removing
        // row 0 afterwards moves both up by one, which is why 天安门 is read back as row 0.
        ASSERT_TRUE(book.setText(1, AddressBookStore::Text::Note, QString::fromUtf8("广场")));
        ASSERT_TRUE(book.setType(2, 14));
        ASSERT_TRUE(book.remove(0));
    }
    AddressBookStore book(path);
    ASSERT_EQ(book.count(), 2);
    const AddressBookEntry* first = book.entry(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, QString::fromUtf8("天安门"));
    EXPECT_EQ(first->note, QString::fromUtf8("广场"));
    // Text that looks like SQL is stored as text.
    EXPECT_EQ(first->address, QString::fromUtf8("北京市东城区'; DROP TABLE entries; --"));
    EXPECT_EQ(first->type, 8);
    EXPECT_DOUBLE_EQ(first->longitude, 116.391);
    EXPECT_DOUBLE_EQ(first->latitude, 39.907);
    EXPECT_EQ(book.entry(1)->type, 14);

    ASSERT_TRUE(book.clear());
    // Reads the file through a second store while the first is still open, so clear must have
    // written through by now.
    EXPECT_EQ(AddressBookStore(path).count(), 0);
}

TEST_F(AddressBookStoreTest, RefusesBadArgumentsAndKeepsTheBook)
{
    AddressBookStore book(path);
    ASSERT_TRUE(book.add(Entry("A")));
    EXPECT_FALSE(book.add(Entry("bad type", 17)));
    EXPECT_FALSE(book.add(Entry("bad type", -1)));
    AddressBookEntry nowhere = Entry("nowhere");
    // NaN compares false with everything, so a check for values below or above the limits would
    // let it pass. The 91 below tests the ordinary limit.
    nowhere.latitude = std::nan("");
    EXPECT_FALSE(book.add(nowhere));
    nowhere.latitude = 91;
    EXPECT_FALSE(book.add(nowhere));
    EXPECT_FALSE(book.setType(0, 17));
    // The only entry is row 0, so row 1 is the first one past the end.
    EXPECT_FALSE(book.setText(1, AddressBookStore::Text::Name, QStringLiteral("x")));
    EXPECT_FALSE(book.remove(-1));
    EXPECT_EQ(book.entry(1), nullptr);
    EXPECT_EQ(book.count(), 1);
    EXPECT_EQ(AddressBookStore(path).count(), 1);
}

// A process that dies in the middle of a write leaves every committed entry whole and nothing
// of the write; an entry whose add returned is kept although the process ends without closing.
TEST_F(AddressBookStoreTest, CrashMidWriteNeitherLosesNorTearsAnEntry)
{
    // The temporary store closes at the end of this statement, before the child process starts.
    ASSERT_TRUE(AddressBookStore(path).add(Entry("committed")));
    // The statement runs in a child process. _Exit skips destructors, so neither connection is
    // closed in order, and code 2 would tell a failed add from the planned end. The UPDATE has no
    // WHERE clause: if any of it leaked, both entries would show it.
    EXPECT_EXIT(
        {
            AddressBookStore book(path);
            if (!book.add(Entry("added, never closed")))
                std::_Exit(2);
            // Another change, cut off half way: its transaction never commits.
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_exec(db, "UPDATE entries SET name = 'torn', longitude = 0", nullptr, nullptr,
                         nullptr);
            sqlite3_exec(db,
                         "INSERT INTO entries (name, longitude, latitude) VALUES ('half', 1, 1)",
                         nullptr, nullptr, nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    AddressBookStore book(path);
    ASSERT_TRUE(book.isOpen());
    // A third entry would be the uncommitted insert.
    ASSERT_EQ(book.count(), 2);
    EXPECT_EQ(book.entry(0)->name, QStringLiteral("committed"));
    EXPECT_EQ(book.entry(1)->name, QStringLiteral("added, never closed"));
    EXPECT_DOUBLE_EQ(book.entry(1)->longitude, 116.391);
}

TEST_F(AddressBookStoreTest, DamagedFileIsMovedAsideAndANewBookStarted)
{
    // QFile does not create missing folders, so Conf has to exist before the garbage is written.
    QDir().mkpath(dir.filePath(QStringLiteral("Conf")));
    const QByteArray garbage(4096, '\x5A');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    AddressBookStore book(path);
    ASSERT_TRUE(book.isOpen());
    EXPECT_EQ(book.count(), 0);
    EXPECT_TRUE(book.add(Entry("new")));

    // The unreadable file must survive byte for byte under the new name, not be deleted.
    QFile aside(path + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), garbage);
}
