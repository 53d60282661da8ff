#pragma once

#include "navigation/storeditems/IndexFile.h"

#include <QString>
#include <vector>

// The stored items of one kind in the program's "Center" folder: the index
// file (route lines "index.fci", planned paths "index.ccj") and one data file
// per item named by its number ("%d.fci", "%d.ccj"). Numbers equal positions
// + 1. Every change rewrites the index whole, through a temporary file; a
// change whose files cannot be written leaves memory and disk as they were.
// Shorter than its count, a count below zero or above the entry limit, or no
// whole count at all.
bool IsDamagedIndex(const QByteArray& file);

class StoredItemIndex
{
public:
    enum class LoadResult
    {
        Loaded,
        Missing,
        // The index exists but cannot be read; it is kept, and every change
        // is refused so that nothing overwrites it.
        Unreadable
    };

    // `indexFile` e.g. "index.fci", `dataSuffix` e.g. ".fci".
    StoredItemIndex(const QString& programFolder, const QString& indexFile,
                    const QString& dataSuffix);

    // Finishes a removal a crash cut short and clears leftovers of killed
    // writes, then reads the index. A damaged index (see IsDamagedIndex) is
    // set aside with every data file and loads as Missing, or as Unreadable
    // when they could not all be moved.
    LoadResult Load();

    const std::vector<IndexEntry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The name of the item numbered `number`; empty when none is.
    QString NameOf(int number) const;

    QString IndexPath() const { return indexPath_; }
    QString DataPath(int number) const;

    // Records that the data file of item `number` (1..Count()+1) was written
    // under `name`: renames the item, or appends it after the last.
    bool RecordSave(int number, const QString& name);
    bool Rename(int position, const QString& name);
    // Removes the item at `position` with its data file; the later items and
    // their files move down one number. The intent is written first, so a
    // removal cut short by a crash is finished by the next Load. On failure
    // every file is put back.
    bool Remove(int position);
    // Removes every item, its data file and the index file.
    bool Clear();

    struct Move;
    struct Removal;

private:
    static bool Undo(const std::vector<Move>& moves);

    // False when a file could not be moved; the index then stays Unreadable.
    bool SetAsideItems() const;
    QString RemovalPath() const;
    QString AsidePath(int number) const;
    bool ApplyRemoval(const Removal& removal, std::vector<Move>& done) const;
    // Finishes a removal cut short and removes what dead writers left.
    void Recover() const;
    bool WriteIndex(const std::vector<IndexEntry>& entries) const;
    bool Writable() const { return readable_; }

    QString folder_;
    QString indexPath_;
    QString dataSuffix_;
    std::vector<IndexEntry> entries_;
    bool readable_ = true;
};
