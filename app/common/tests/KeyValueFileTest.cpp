/*
 * Checks the parser line by line on text in memory, then the file functions on a temporary folder.
 * The first test fixes the rules for comments, white space, repeats and missing parts; the second
 * covers writing, reading back, a missing file and one over the size limit.
 */
#include "common/KeyValueFile.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(KeyValueFile, OneRuleSetForEveryLine)
{
    struct Case
    {
        QByteArray text;
        KeyValueEntries entries;
    };
    // The expected lists also fix the order and the repeats: "k" appears twice and the last line
    // has no line break.
    const Case cases[] = {
        {"host=maps.example\n", {{"host", "maps.example"}}},
        {"  COM3 = /dev/ttyUSB0  \r\n", {{"COM3", "/dev/ttyUSB0"}}},
        {"\tkey\t=\tvalue\t", {{"key", "value"}}},
        {"# a comment line\n", {}},
        {"   # an indented comment\n", {}},
        {"mail=help@maps.example.cn # us\n", {{"mail", "help@maps.example.cn"}}},
        {"key=#all comment\n", {{"key", ""}}},
        {"# key=value\n", {}},
        {"key=\n", {{"key", ""}}},
        {"=value\n", {}},
        {"   =value\n", {}},
        {"no equals sign\n\n\n", {}},
        {"a=b=c\n", {{"a", "b=c"}}},
        {"名称 = 北京\n", {{"名称", "北京"}}},
        {"k=1\nk=2\nj=3", {{"k", "1"}, {"k", "2"}, {"j", "3"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKeyValueText(c.text), c.entries) << c.text.constData();
}

TEST(KeyValueFile, WrittenFilesReadBackAndOversizedFilesReadAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Conf/layers.conf");
    const KeyValueEntries entries{{"roads.motorway", "1"}, {"places.shop", "0"}};
    // "Conf" does not exist yet, so this also covers the creation of the folder.
    ASSERT_TRUE(WriteKeyValueFile(path, "map layers", entries));
    EXPECT_EQ(ReadWholeFile(path), QByteArray("# map layers\nroads.motorway=1\nplaces.shop=0\n"));
    EXPECT_EQ(ReadKeyValueFile(path), entries);

    EXPECT_TRUE(ReadKeyValueFile(dir.filePath("Conf/missing.conf")).empty());

    // A valid first line of 10 bytes puts the file 10 bytes over the limit. Were the limit not
    // applied, the read would give one entry instead of none.
    QByteArray big = "key=value\n";
    big += QByteArray(kMaxKeyValueFileBytes, '#');
    ASSERT_TRUE(WriteFileAtomically(path, big));
    EXPECT_TRUE(ReadKeyValueFile(path).empty());
}
