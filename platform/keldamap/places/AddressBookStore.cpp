/*
 * Keeps address book entries in one SQLite table and mirrors them in rows_. The constructor opens,
 * checks and loads the file; if that fails on an existing file, it moves the file aside and tries
 * once more. Each change goes through write(), which wraps one statement in a transaction, and
 * rows_ is changed after the commit, so memory never runs ahead of the disk. Callers give
 * positions, which rows_ translates into row ids.
 */
#include "keldamap/places/AddressBookStore.h"

#include "common/SetAside.h"
#include "keldamap/places/PlacesLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <sqlite3.h>

namespace kelda {
namespace {

constexpr int kSchemaVersion = 1;

// AUTOINCREMENT never hands out an id again, even after deletions, so sorting by id gives the
// order of adding.
const char* const kCreateSchema = "CREATE TABLE IF NOT EXISTS entries ("
                                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  " name TEXT NOT NULL DEFAULT '',"
                                  " phone TEXT NOT NULL DEFAULT '',"
                                  " address TEXT NOT NULL DEFAULT '',"
                                  " note TEXT NOT NULL DEFAULT '',"
                                  " type INTEGER NOT NULL DEFAULT 0,"
                                  " longitude REAL NOT NULL,"
                                  " latitude REAL NOT NULL)";

bool ValidPosition(double lon, double lat)
{
    // The finite checks come first because NaN and infinity are not positions; both limits are
    // inclusive, so 180 and 90 pass.
    return std::isfinite(lon) && std::isfinite(lat) && std::fabs(lon) <= 180 &&
           std::fabs(lat) <= 90;
}

bool ValidType(int type)
{
    return type >= 0 && type <= AddressBookStore::kMaxType;
}

} // namespace

// Owns one prepared statement and finalizes it on destruction. It must be gone before close(),
// since sqlite3_close() refuses a connection that still has statements. Parameters count from 1
// and result columns from 0.
class AddressBookStore::Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    void bind(int n, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is gone
        // before step() runs.
        sqlite3_bind_text(stmt_, n, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int n, int value) { sqlite3_bind_int(stmt_, n, value); }
    void bind(int n, std::int64_t value) { sqlite3_bind_int64(stmt_, n, value); }
    void bind(int n, double value) { sqlite3_bind_double(stmt_, n, value); }
    // A statement that failed to prepare yields SQLITE_MISUSE, which is neither a row nor done, so
    // callers see it as a failure.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    int integer(int column) const { return sqlite3_column_int(stmt_, column); }
    std::int64_t integer64(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

AddressBookStore::AddressBookStore(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (open(path) && load())
        return;
    // The message belongs to the connection, so it is fetched and logged before close() releases
    // it.
    const char* why = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
    const bool existed = QFileInfo::exists(path);
    LogPlacesProblem(
        QStringLiteral("address book %1 is not readable: %2").arg(path, QString::fromUtf8(why)));
    // The file has to be closed before it is moved, as Windows does not rename a file that SQLite
    // holds open. This also drops rows from a load that broke off halfway.
    close();
    if (!existed)
        return;
    const QString aside = SetAside(path);
    if (aside.isEmpty()) {
        LogPlacesProblem(
            QStringLiteral("address book %1 cannot be moved aside; left closed").arg(path));
        return;
    }
    // A journal left beside the damaged book belongs to it.
    const QString journal = path + QStringLiteral("-journal");
    // SQLite finds a journal by its name. Left in place, it could be rolled back into the new book
    // and damage it.
    if (QFileInfo::exists(journal))
        QFile::rename(journal, aside + QStringLiteral("-journal"));
    LogPlacesProblem(
        QStringLiteral("address book moved aside to %1; a new one is started").arg(aside));
    if (!open(path) || !load()) {
        LogPlacesProblem(QStringLiteral("new address book %1 cannot be created").arg(path));
        close();
    }
}

AddressBookStore::~AddressBookStore()
{
    close();
}

void AddressBookStore::close()
{
    // Rows go together with the connection, so a closed store counts zero entries and entry()
    // returns nullptr for any index.
    rows_.clear();
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool AddressBookStore::open(const QString& path)
{
    const QByteArray file = QDir::toNativeSeparators(path).toUtf8();
    // A failed open can still leave a handle in db_, which the constructor reads for its message
    // and then closes.
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return false;
    // Waits up to 2000 ms for another connection's lock before giving up.
    sqlite3_busy_timeout(db_, 2000);
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // SQLite opens files lazily, so this is where a file that is not a database shows up. A sound
    // one answers with the single row "ok".
    Statement check(db_, "PRAGMA quick_check");
    if (check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok"))
        return false;
    Statement version(db_, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW)
        return false;
    // A new database reports version 0. The version is written after the table, so a creation cut
    // short is repeated at the next opening, and IF NOT EXISTS makes that harmless. Any other
    // version skips this step.
    if (version.integer(0) == 0) {
        const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(kSchemaVersion);
        if (sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, setVersion.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

bool AddressBookStore::load()
{
    Statement select(db_, "SELECT id, name, phone, address, note, type, longitude, latitude"
                          " FROM entries ORDER BY id");
    if (!select.ok())
        return false;
    rows_.clear();
    int rc;
    // The loop also ends on an error, so `rc` is kept and only SQLITE_DONE counts as a complete
    // load.
    while ((rc = select.step()) == SQLITE_ROW) {
        Row row{select.integer64(0), {}};
        row.entry.name = select.text(1);
        row.entry.phone = select.text(2);
        row.entry.address = select.text(3);
        row.entry.note = select.text(4);
        row.entry.type = select.integer(5);
        row.entry.longitude = select.real(6);
        row.entry.latitude = select.real(7);
        rows_.push_back(std::move(row));
    }
    return rc == SQLITE_DONE;
}

template <class Bind> bool AddressBookStore::write(const char* sql, Bind&& bind)
{
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before anything
    // has changed.
    if (!db_ || sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // The inner block finalizes the statement before COMMIT or ROLLBACK runs.
    bool done;
    {
        Statement statement(db_, sql);
        done = statement.ok();
        if (done) {
            bind(statement);
            done = statement.step() == SQLITE_DONE;
        }
    }
    if (done && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // The message is read before ROLLBACK, which would replace it. A failed COMMIT also comes
    // through here, so no transaction stays open for the next write.
    LogPlacesProblem(QStringLiteral("address book write failed: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

const AddressBookEntry* AddressBookStore::entry(int index) const
{
    // The pointer refers into rows_, so it may dangle after add(), remove() or clear().
    return index >= 0 && index < count() ? &rows_[std::size_t(index)].entry : nullptr;
}

bool AddressBookStore::add(const AddressBookEntry& e)
{
    if (!ValidType(e.type) || !ValidPosition(e.longitude, e.latitude))
        return false;
    const bool written = write("INSERT INTO entries (name, phone, address, note, type, longitude,"
                               " latitude) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                               [&](Statement& s) {
                                   s.bind(1, e.name);
                                   s.bind(2, e.phone);
                                   s.bind(3, e.address);
                                   s.bind(4, e.note);
                                   s.bind(5, e.type);
                                   s.bind(6, e.longitude);
                                   s.bind(7, e.latitude);
                               });
    // The new row id is still known to the connection after the commit, and later updates need it
    // to find the entry.
    if (written)
        rows_.push_back({std::int64_t(sqlite3_last_insert_rowid(db_)), e});
    return written;
}

bool AddressBookStore::setText(int index, Text field, const QString& value)
{
    if (!entry(index))
        return false;
    // Indexed by Text, so the order must match the enum, as must `fields` below: Text::Address is
    // 2 and picks the address in both.
    static const char* const kUpdates[] = {
        "UPDATE entries SET name = ?1 WHERE id = ?2",
        "UPDATE entries SET phone = ?1 WHERE id = ?2",
        "UPDATE entries SET address = ?1 WHERE id = ?2",
        "UPDATE entries SET note = ?1 WHERE id = ?2",
    };
    // This reference stays valid across the write, because write() does not touch rows_.
    Row& row = rows_[std::size_t(index)];
    if (!write(kUpdates[int(field)], [&](Statement& s) {
            s.bind(1, value);
            s.bind(2, row.id);
        }))
        return false;
    QString* fields[] = {&row.entry.name, &row.entry.phone, &row.entry.address, &row.entry.note};
    *fields[int(field)] = value;
    return true;
}

bool AddressBookStore::setType(int index, int type)
{
    if (!entry(index) || !ValidType(type))
        return false;
    Row& row = rows_[std::size_t(index)];
    if (!write("UPDATE entries SET type = ?1 WHERE id = ?2", [&](Statement& s) {
            s.bind(1, type);
            s.bind(2, row.id);
        }))
        return false;
    // Reached after the commit, so a failed write leaves the old type in memory as well.
    row.entry.type = type;
    return true;
}

bool AddressBookStore::remove(int index)
{
    if (!entry(index))
        return false;
    const std::int64_t id = rows_[std::size_t(index)].id;
    if (!write("DELETE FROM entries WHERE id = ?1", [&](Statement& s) { s.bind(1, id); }))
        return false;
    // Later entries move down by one position: after removing 1, the entry at 2 is at 1. Their ids
    // stay the same.
    rows_.erase(rows_.begin() + index);
    return true;
}

bool AddressBookStore::clear()
{
    // The statement has no parameters, so the binder does nothing.
    if (!write("DELETE FROM entries", [](Statement&) {}))
        return false;
    rows_.clear();
    return true;
}

} // namespace kelda
