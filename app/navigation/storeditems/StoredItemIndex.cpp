#include "navigation/storeditems/StoredItemIndex.h"

#include "common/AtomicFile.h"
#include "common/LittleEndian.h"
#include "common/SetAside.h"
#include "navigation/storeditems/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <utility>

struct StoredItemIndex::Move
{
    QString from;
    QString to;
};

// A removal to finish: the number whose data file goes, whether that file
// existed, the numbers whose files move down one (ascending, only files that
// existed), and the new index.
struct StoredItemIndex::Removal
{
    int removed = 0;
    bool removedExists = false;
    std::vector<int> movedDown;
    QByteArray index;
};

namespace {
constexpr qint64 kMaxIndexBytes = 4 + qint64{indexfile::kEntrySize} * indexfile::kMaxEntries;
// Where a removed item's data file waits until the new index is written.
const char* const kRemovingSuffix = ".removing";
// The intent of a removal, written before any file moves: "<index>.removal".
const char* const kRemovalSuffix = ".removal";
constexpr qint64 kMaxRemovalBytes = 16 + 4 * qint64{indexfile::kMaxEntries} + kMaxIndexBytes;

QByteArray EncodeRemoval(const StoredItemIndex::Removal& removal)
{
    QByteArray out;
    le::AppendInt32(out, removal.removed);
    le::AppendInt32(out, removal.removedExists ? 1 : 0);
    le::AppendInt32(out, static_cast<std::int32_t>(removal.movedDown.size()));
    for (int number : removal.movedDown)
        le::AppendInt32(out, number);
    out.append(removal.index);
    return out;
}

bool IsItemNumber(int number)
{
    return number > 0 && number <= indexfile::kMaxEntries + 1;
}

std::optional<StoredItemIndex::Removal> DecodeRemoval(const QByteArray& file)
{
    if (file.size() < 12)
        return std::nullopt;
    StoredItemIndex::Removal removal;
    removal.removed = le::ReadInt32(file.constData());
    const std::int32_t flag = le::ReadInt32(file.constData() + 4);
    const std::int32_t count = le::ReadInt32(file.constData() + 8);
    if (!IsItemNumber(removal.removed) || (flag != 0 && flag != 1) || count < 0 ||
        count > indexfile::kMaxEntries || file.size() < 12 + qint64{4} * count)
        return std::nullopt;
    removal.removedExists = flag == 1;
    int previous = removal.removed;
    for (std::int32_t i = 0; i < count; ++i) {
        const int number = le::ReadInt32(file.constData() + 12 + 4 * i);
        if (!IsItemNumber(number) || number <= previous)
            return std::nullopt;
        removal.movedDown.push_back(number);
        previous = number;
    }
    removal.index = file.mid(12 + 4 * count);
    return removal;
}

} // namespace

bool IsDamagedIndex(const QByteArray& file)
{
    if (file.size() < 4)
        return true;
    const qint64 count = le::ReadInt32(file.constData());
    const qint64 present = (file.size() - 4 + indexfile::kEntrySize - 1) / indexfile::kEntrySize;
    return count < 0 || count > indexfile::kMaxEntries || count > present;
}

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
    Recover();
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
    if (IsDamagedIndex(file)) {
        if (SetAsideItems())
            return LoadResult::Missing;
        readable_ = false;
        return LoadResult::Unreadable;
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

bool StoredItemIndex::SetAsideItems() const
{
    // The data files go too: a new list would number its first item 1 and
    // write over the old "1" + suffix.
    const QRegularExpression dataName(QStringLiteral("^[0-9]+") +
                                      QRegularExpression::escape(dataSuffix_) + QLatin1Char('$'));
    QDir folder(folder_);
    bool moved = true;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (dataName.match(name).hasMatch())
            moved = !SetAside(folder.filePath(name)).isEmpty() && moved;
    }
    return !SetAside(indexPath_).isEmpty() && moved;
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

// Undoes `moves` in reverse order; true when every file is back.
bool StoredItemIndex::Undo(const std::vector<Move>& moves)
{
    bool restored = true;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move)
        restored = MoveStoredFile(move->to, move->from) && restored;
    return restored;
}

QString StoredItemIndex::RemovalPath() const
{
    return indexPath_ + QLatin1String(kRemovalSuffix);
}

QString StoredItemIndex::AsidePath(int number) const
{
    return DataPath(number) + QLatin1String(kRemovingSuffix);
}

// Each move is made only while its source is there and its target is free.
// Moves run in ascending order and a target, once filled, is never vacated
// again, so running the list a second time after a crash does nothing more.
bool StoredItemIndex::ApplyRemoval(const Removal& removal, std::vector<Move>& done) const
{
    auto step = [&done](const QString& from, const QString& to) {
        if (!QFile::exists(from) || QFile::exists(to))
            return true;
        if (!MoveStoredFile(from, to))
            return false;
        done.push_back({from, to});
        return true;
    };
    if (removal.removedExists && !step(DataPath(removal.removed), AsidePath(removal.removed)))
        return false;
    for (int number : removal.movedDown) {
        if (!step(DataPath(number), DataPath(number - 1)))
            return false;
    }
    return Writable() && WriteFileAtomically(indexPath_, removal.index);
}

void StoredItemIndex::Recover() const
{
    QByteArray file;
    if (ReadStoredFile(RemovalPath(), kMaxRemovalBytes, file) == StoredFileRead::Read) {
        // Once the intent is on disk the removal counts as decided: finish it.
        const std::optional<Removal> removal = DecodeRemoval(file);
        std::vector<Move> done;
        if (!removal || !ApplyRemoval(*removal, done))
            return; // kept for the next start; the index is left as it is
        RemoveStoredFile(RemovalPath());
    }
    // With no removal pending, a file set aside is one whose index is written,
    // and a temporary file of an atomic write is one whose writer died.
    const QString indexName = QFileInfo(indexPath_).fileName();
    const QString temporary = QStringLiteral(".??????");
    const QStringList leftovers =
        QDir(folder_).entryList({QLatin1Char('*') + dataSuffix_ + QLatin1String(kRemovingSuffix),
                                 QLatin1Char('*') + dataSuffix_ + temporary, indexName + temporary,
                                 indexName + QLatin1String(kRemovalSuffix) + temporary},
                                QDir::Files);
    for (const QString& name : leftovers) {
        bool numbered = false;
        name.section(QLatin1Char('.'), 0, 0).toInt(&numbered);
        if (numbered || name.startsWith(indexName + QLatin1Char('.')))
            RemoveStoredFile(folder_ + name);
    }
}

bool StoredItemIndex::Remove(int position)
{
    if (!Writable() || position < 0 || position >= Count())
        return false;
    std::vector<IndexEntry> entries = entries_;
    Removal removal;
    removal.removed = entries[static_cast<std::size_t>(position)].number;
    removal.removedExists = QFile::exists(DataPath(removal.removed));
    entries.erase(entries.begin() + position);
    for (auto entry = entries.begin() + position; entry != entries.end(); ++entry) {
        if (QFile::exists(DataPath(entry->number)))
            removal.movedDown.push_back(entry->number);
        --entry->number;
    }
    removal.index = EncodeIndex(entries);

    // A stale aside file would block setting the removed file aside.
    if (!RemoveStoredFile(AsidePath(removal.removed)) ||
        !WriteFileAtomically(RemovalPath(), EncodeRemoval(removal)))
        return false;
    std::vector<Move> done;
    if (!ApplyRemoval(removal, done)) {
        // Put back what moved; should that fail too, the next load finishes the removal.
        if (Undo(done))
            RemoveStoredFile(RemovalPath());
        return false;
    }
    entries_ = std::move(entries);
    RemoveStoredFile(RemovalPath());
    RemoveStoredFile(AsidePath(removal.removed));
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
