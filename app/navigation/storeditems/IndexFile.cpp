/*
 * Converts between index entries and their fixed-size records, with decoding delegated to the
 * bounded record reader.
 */
#include "navigation/storeditems/IndexFile.h"

#include "common/Gbk.h"
#include "common/LittleEndian.h"
#include "navigation/storeditems/CountedRecords.h"

QByteArray EncodeIndex(const std::vector<IndexEntry>& entries)
{
    QByteArray file;
    file.reserve(4 + static_cast<qsizetype>(entries.size()) * indexfile::kEntrySize);
    le::AppendInt32(file, static_cast<std::int32_t>(entries.size()));
    for (const IndexEntry& entry : entries) {
        le::AppendInt32(file, entry.number);
        // Cutting to 49 bytes leaves at least one zero in the 50-byte field to end the name.
        le::AppendField(file, CutGbk(ToGbk(entry.name), indexfile::kMaxNameBytes),
                        indexfile::kNameField);
        // Brings 4 + 50 bytes up to the 56 that DecodeIndex steps by.
        file.append(2, '\0');
    }
    return file;
}

std::vector<IndexEntry> DecodeIndex(const QByteArray& file)
{
    std::vector<IndexEntry> entries;
    ReadCountedRecords(file, indexfile::kEntrySize, indexfile::kMaxEntries,
                       [&entries](const char* record) {
                           entries.push_back({le::ReadInt32(record),
                                              FromGbkField(record + 4, indexfile::kNameField)});
                       });
    return entries;
}

QString FitIndexName(const QString& name)
{
    // Going through GBK and back gives the name a later DecodeIndex will return, so memory and
    // disk agree.
    return FromGbk(CutGbk(ToGbk(name), indexfile::kMaxNameBytes));
}
