#pragma once
// What every SQLite file of the game shares: how it is opened and checked, how a file that cannot
// be read is moved aside, and the few statement helpers both the save and the game service use.
// Every statement run through here is fixed text; values are always bound as parameters.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sqlite {

struct DbCloser {
    void operator()(sqlite3* db) const;
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

/// Long enough for a copy of the game that is just quitting to let go of a file, short enough that
/// a second copy started by mistake says so at once.
constexpr int kBusyTimeoutMs = 500;

bool isBusy(int rc);       // another connection holds the file
bool isUnreadable(int rc); // not a database, or a damaged one
/// SQLite's own words for the error, with its code: "database is locked [5]".
std::string describe(sqlite3* db, int rc);

/// Steps a statement to the end and resets it; returns SQLITE_DONE on success or the error code.
int run(sqlite3_stmt* stmt);
/// Runs one fixed statement; collects the first column of every row. SQLITE_OK or the error code.
int query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr);

/// Why `path` cannot be a database file (a folder, a FIFO, a link to nowhere), or "" when it can
/// (a regular file, a link to one, or nothing yet). SQLite would take a directory for a file it
/// cannot open, wait for ever on a FIFO, and create the missing target of a dangling link wherever
/// it points, outside the save folder.
std::string unusableKind(const std::string& path);

enum class Opened { Ok, Busy, Unreadable, Unavailable };
struct OpenStatus {
    Opened result = Opened::Ok;
    std::string reason; // empty when Ok
};
struct OpenSettings {
    bool exclusive = false; // hold the lock until close, so a second process is refused at once
    /// Looks at the file once it is open and checked, before anything is written to it; a refusal
    /// here is passed on as it stands.
    std::function<OpenStatus(sqlite3*)> inspect;
};

/// Opens `path` read-write (creating it) in WAL mode with synchronous=FULL, checks it and lets
/// `inspect` look: a read-only file, one that is not a database or fails quick_check, and one that
/// refuses WAL are refused with the reason. (Our files are always in WAL mode, so the switch
/// writes nothing to a file of ours, whichever version wrote it.) The connection is left in `db` whatever the outcome
/// (a refused file is still held, so its side files stay as they are until the caller moves them).
OpenStatus openChecked(const std::string& path, const OpenSettings& settings, DbPtr& db);

/// Renames `path` and its -wal/-shm/-journal files, together and untouched, to
/// `path`.<label>-YYYYmmdd-HHMMSS (-2, -3, ... when taken). Side files go first: a stale -wal
/// left beside a fresh file would be replayed into it. False with the reason when a rename fails.
bool moveAside(const std::string& path, const std::string& label, std::string& aside, std::string& reason);

/// Flushes a file, or the entry list of a folder, to the disk (a rename is durable only once its
/// folder is). False when the system refused.
bool syncPath(const std::string& path);

} // namespace engine::sqlite
