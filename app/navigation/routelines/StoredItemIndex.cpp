#include "navigation/routelines/StoredItemIndex.h"

#include "common/AtomicFile.h"
#include "navigation/routelines/StoredFile.h"

#include <QFile>
#include <utility>

namespace {
constexpr qint64 kMaxIndexBytes = 4 + qint64{indexfile::kEntrySize} * indexfile::kMaxEntries;
// Where a removed item's data file waits until the new index is written.
const char* const kRemovingSuffix = ".removing";

struct Move
{
    QString from;
    QString to;
};

// Undoes `moves` in reverse order; true when every file is back.
bool Undo(const std::vector<Move>& moves)
{
    bool restored = true;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
        restored = MoveStoredFile(move->to, move->from) && restored;
    return restored;
}
} // namespace

StoredItemIndex::StoredItemIndex(const QString& programFolder, const QString& indexFile,
                                 const QString& dataSuffix)
    : folder_(programFolder + QStringLiteral("Center/")), indexPath_(folder_ + indexFile),
      dataSuffix_(dataSuffix)
{
}

StoredItemIndex::LoadResult StoredItemIndex::Load()
{
    entries_.clear();
    readable_ = true;
    QByteArray file;
    switch (ReadStoredFile(indexPath_, kMaxIndexBytes, file)) {
    case StoredFileRead::Missing:
        return LoadResult::Missing;
    case StoredFileRead::Unreadable:
        readable_ = false;
        return LoadResult::Unreadable;
    case StoredFileRead::Read:
        break;
    }
    entries_ = DecodeIndex(file);
    return LoadResult::Loaded;
}

QString StoredItemIndex::NameOf(int number) const
{
    for (const IndexEntry& entry : entries_) {
        if (entry.number == number)
            return entry.name;
    }
    return {};
}

QString StoredItemIndex::DataPath(int number) const
{
    return folder_ + QString::number(number) + dataSuffix_;
}

bool StoredItemIndex::WriteIndex(const std::vector<IndexEntry>& entries) const
{
    return Writable() && WriteFileAtomically(indexPath_, EncodeIndex(entries));
}

bool StoredItemIndex::RecordSave(int number, const QString& name)
{
    if (number <= 0 || number > Count() + 1)
        return false;
    std::vector<IndexEntry> entries = entries_;
    if (number <= Count())
        entries[static_cast<std::size_t>(number - 1)].name = FitIndexName(name);
    else
        entries.push_back({number, FitIndexName(name)});
    if (!WriteIndex(entries))
        return false;
    entries_ = std::move(entries);
    return true;
}

bool StoredItemIndex::Rename(int position, const QString& name)
{
    if (position < 0 || position >= Count())
        return false;
    std::vector<IndexEntry> entries = entries_;
    entries[static_cast<std::size_t>(position)].name = FitIndexName(name);
    if (!WriteIndex(entries))
        return false;
    entries_ = std::move(entries);
    return true;
}

bool StoredItemIndex::Remove(int position)
{
    if (!Writable() || position < 0 || position >= Count())
        return false;
    std::vector<IndexEntry> entries = entries_;
    const int removed = entries[static_cast<std::size_t>(position)].number;
    entries.erase(entries.begin() + position);

    // The removed file steps aside rather than going at once, so that a
    // failure further on can still put everything back.
    std::vector<Move> moves;
    const QString removedPath = DataPath(removed);
    const QString asidePath = removedPath + QLatin1String(kRemovingSuffix);
    if (QFile::exists(removedPath)) {
        if (!RemoveStoredFile(asidePath) || !MoveStoredFile(removedPath, asidePath))
            return false;
        moves.push_back({removedPath, asidePath});
    }
    // Later files move down by renaming, in ascending order, so each target
    // has just been vacated; a listed file that is missing stays missing.
    for (auto entry = entries.begin() + position; entry != entries.end(); ++entry) {
        const QString from = DataPath(entry->number);
        const QString to = DataPath(entry->number - 1);
        if (QFile::exists(from)) {
            if (!MoveStoredFile(from, to)) {
                Undo(moves);
                return false;
            }
            moves.push_back({from, to});
        }
        --entry->number;
    }
    if (!WriteIndex(entries)) {
        Undo(moves);
        return false;
    }
    entries_ = std::move(entries);
    RemoveStoredFile(asidePath);
    return true;
}

bool StoredItemIndex::Clear()
{
    // The index goes first: should a data file stay behind, nothing lists it
    // and the next save of its number replaces it.
    if (!Writable() || !RemoveStoredFile(indexPath_))
        return false;
    for (const IndexEntry& entry : entries_)
        RemoveStoredFile(DataPath(entry.number));
    entries_.clear();
    return true;
}
