#pragma once

// The address book, kept in an SQLite database. Every change is one transaction committed before
// the call returns (with full synchronisation), so a crash or a power cut leaves each entry either
// wholly written or not at all. The entries are also held in memory in the book's order (the
// order they were added), which is how callers address them: by position 0..count-1.

#include "interface/AddressBookEntry.h"

#include <QString>
#include <cstdint>
#include <vector>

struct sqlite3;

namespace kelda {

class AddressBookStore
{
public:
    enum class Text
    {
        Name,
        Phone,
        Address,
        Note
    };
    static constexpr int kMaxType = 16;

    // Opens the book at `path`, creating it and its folder when missing. A file there that is
    // not a readable book is moved aside (to "<path>.damaged", numbered when that exists) and a
    // new book is started, so nothing stored is destroyed. When even that fails the store stays
    // closed: it is empty and refuses every change.
    explicit AddressBookStore(const QString& path);
    ~AddressBookStore();
    AddressBookStore(const AddressBookStore&) = delete;
    AddressBookStore& operator=(const AddressBookStore&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    int count() const { return int(rows_.size()); }
    // nullptr outside 0..count-1.
    const AddressBookEntry* entry(int index) const;

    // Each refuses (false) a bad index, a type outside 0..16, a position that is not a longitude
    // and latitude, or a failed write; memory changes only after the write committed.
    bool add(const AddressBookEntry& entry);
    bool setText(int index, Text field, const QString& value);
    bool setType(int index, int type);
    bool remove(int index);
    bool clear();

private:
    struct Row
    {
        std::int64_t id;
        AddressBookEntry entry;
    };
    class Statement;

    bool open(const QString& path);
    bool load();
    void close();
    // Runs one statement in a transaction of its own; `bind` fills in its parameters.
    template <class Bind> bool write(const char* sql, Bind&& bind);

    sqlite3* db_ = nullptr;
    std::vector<Row> rows_;
};

} // namespace kelda
