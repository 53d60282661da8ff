#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One stored item of an index file ("index.fci", "index.ccj"): its number,
// which names its data file, and the name the user gave it.
struct IndexEntry
{
    int number = 0;
    QString name;

    bool operator==(const IndexEntry& other) const
    {
        return number == other.number && name == other.name;
    }
};

namespace indexfile {
// 4-byte number, 50-byte zero-filled GBK name, 2 bytes of padding.
constexpr int kEntrySize = 56;
constexpr int kNameField = 50;
constexpr int kMaxNameBytes = kNameField - 1;
// More entries than anyone stores by hand; bounds what a damaged file costs.
constexpr int kMaxEntries = 100000;
} // namespace indexfile

// The index file: the 32-bit count, then the entries in list order.
QByteArray EncodeIndex(const std::vector<IndexEntry>& entries);
// The entries of an index file, bounded by the file's size.
std::vector<IndexEntry> DecodeIndex(const QByteArray& file);

// `name` cut on a GBK character boundary to what an entry's name field holds.
QString FitIndexName(const QString& name);
