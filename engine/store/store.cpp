#include "engine/store/store.h"

#include "engine/core/log.h"
#include "engine/store/sqlite_file.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <sqlite3.h>

#include <signal.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;
using sqlite::query;
using sqlite::run;

constexpr const char* kFileName = "progress.db";

/// The layout version our saves carry in PRAGMA user_version (0: a save from before it was
/// written, the same layout). A higher one is a newer game's, which this one leaves alone.
constexpr int kSaveVersion = 1;

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs("
                                     "key TEXT PRIMARY KEY, "
                                     "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647))";

/// Our columns as PRAGMA table_info lists them: name, type, primary-key position, not-null.
constexpr const char* kOurColumns[] = {"key TEXT 1 0", "value INTEGER 0 1"};
constexpr const char* kReadColumns = "SELECT name || ' ' || upper(type) || ' ' || pk || ' ' || \"notnull\" "
                                     "FROM pragma_table_info('prefs') ORDER BY cid";
/// Every schema object of the file; ours are the table and the index of its primary key.
constexpr const char* kReadSchema = "SELECT type || ' ' || name FROM sqlite_master ORDER BY type, name";
constexpr const char* kOurSchema[] = {"index sqlite_autoindex_prefs_1", "table prefs"};

/// A file: URI for a local path, every byte outside the unreserved set percent-encoded, so no
/// character of the path can be read as a query parameter.
std::string fileUri(const std::string& path, const char* params) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return uri + "?" + params;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text.empty() ? "none" : text;
}

/// Why a file of this version and these prefs columns comes from a newer game, or "" when not:
/// a higher version, or our columns with more after them.
std::string newerBecause(int version, const std::vector<std::string>& columns) {
    if (version > kSaveVersion)
        return "save version " + std::to_string(version) + "; this version reads up to " + std::to_string(kSaveVersion);
    const bool oursAndMore = columns.size() > std::size(kOurColumns) &&
                             std::equal(std::begin(kOurColumns), std::end(kOurColumns), columns.begin());
    if (!oursAndMore) return "";
    std::vector<std::string> extra(columns.begin() + std::ptrdiff_t(std::size(kOurColumns)), columns.end());
    for (std::string& c : extra) c = c.substr(0, c.find(' '));
    return "save version " + std::to_string(version) + " with column(s) " + joined(extra) +
           " that this version does not know";
}

/// Past a file-size limit (ulimit -f) the default action of SIGXFSZ kills the process at the
/// write, without a word. Ignored, the write fails with EFBIG and the store reports it like a full
/// disk. A handler the application set is left alone.
void letWritesFailPastTheSizeLimit() {
#ifdef SIGXFSZ
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
#endif
}

} // namespace

Store::Store(Private) {}

std::unique_ptr<Store> Store::inMemory() {
    auto store = std::make_unique<Store>(Private{});
    store->memoryOnlyByDesign_ = true;
    return store;
}

std::unique_ptr<Store> Store::openFolder(const std::string& folder) {
    auto store = std::make_unique<Store>(Private{});
    try {
        store->open(folder);
    } catch (const std::exception& e) {
        store->closeFile();
        Debug::LogError("Progress will not be saved: opening the save file " + store->path_ + " failed (" + e.what() +
                        ").");
    }
    return store;
}

Store::~Store() {
    // A quit is the last chance: retry pending writes even if nothing changed since a failure.
    if (db_ && (wipe_ || !dirty_.empty()) && hasRealChanges()) writePending();
    closeFile();
}

void Store::open(const std::string& folder) {
    fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    path_ = (dir / kFileName).string();
    letWritesFailPastTheSizeLimit();

    std::error_code ec, unused;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, unused)) {
        Debug::LogError("Progress will not be saved: the save folder " + dir.string() + " cannot be created (" +
                        (ec ? ec.message() : "not a folder") + "). Progress is kept in memory for this session only.");
        return;
    }
    if (std::string kind = sqlite::unusableKind(path_); !kind.empty()) {
        Debug::LogError("Progress will not be saved: the save file " + path_ + " is " + kind +
                        ". Progress is kept in memory for this session only.");
        return;
    }
    finishInterruptedReplace();

    DbPtr db;
    OpenStatus status = newerAtFirstSight();
    if (status.result == OpenResult::Ok) status = openFile(db);
    if (status.result == OpenResult::Newer) {
        // Nothing of it is touched: no checkpoint on close, no move, no fresh file over it.
        if (db) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        db.reset();
        values_.clear();
        newerVersion_ = "The save file " + path_ + " was written by a newer version of the game (" + status.reason +
                        "). It was left untouched; update the game to go on with that progress.";
        return;
    }
    if (status.result == OpenResult::OtherLayout) {
        // Readable, so closing it first is safe: its WAL goes into it and the old save is one file.
        db.reset();
        Rows kept = std::move(salvaged_);
        salvaged_.clear();
        std::string aside, why;
        if (!replaceWithFresh(kept, aside, why)) {
            for (const auto& [key, value] : kept) SetInt(key, value);
            Debug::LogError("Progress will not be saved: the save file " + path_ + " has another layout (" +
                            status.reason + ") and cannot be replaced (" + why +
                            "). Progress is kept in memory for this session only.");
            return;
        }
        const std::string reason = status.reason;
        status = openFile(db);
        if (status.result == OpenResult::Ok)
            Debug::LogError("The save file " + path_ + " had an unexpected table layout (" + reason +
                            "); it was moved to " + aside + " and replaced by a fresh save with its " +
                            std::to_string(kept.size()) + " saved value(s).");
    }
    if (status.result == OpenResult::Unreadable) {
        // Move the files while our connection still holds them: closing first would let SQLite
        // delete or rewrite the -wal and -shm we want to keep with the damaged file.
        std::string aside, why;
        bool moved = sqlite::moveAside(path_, "corrupt", aside, why);
        db.reset();
        if (!moved) {
            Debug::LogError("Progress will not be saved: the save file " + path_ + " cannot be read (" + status.reason +
                            ") and cannot be moved aside (" + why +
                            "). Progress is kept in memory for this session only.");
            return;
        }
        const std::string reason = status.reason;
        status = openFile(db);
        Debug::LogError("The save file " + path_ + " could not be read (" + reason + "); it was moved to " + aside +
                        " and a fresh save was started.");
    }
    db.reset();

    switch (status.result) {
    case OpenResult::Ok: carryRowsLeftAside(); return;
    case OpenResult::Busy:
        Debug::LogError("Progress will not be saved: another copy of the game is running and using " + path_ +
                        ". Close the other copy and start the game again.");
        return;
    case OpenResult::Unreadable:
    case OpenResult::Unavailable:
    case OpenResult::OtherLayout:
    case OpenResult::Newer:
        loadReadOnly();
        Debug::LogError("Progress will not be saved: the save file " + path_ + " cannot be written (" + status.reason +
                        "). Check that the folder " + dir.string() +
                        " is writable and not full; progress is kept in memory "
                        "for this session only.");
        return;
    }
}

/// On success the connection becomes db_; otherwise it is left in db (still open) for the caller.
Store::OpenStatus Store::openFile(DbPtr& db) {
    sqlite::OpenSettings settings;
    // The lock is held until close, so a second process fails with BUSY instead of sharing the file.
    settings.exclusive = true;
    OpenStatus seen; // what inspect() made of the file, kept with its own result
    settings.inspect = [&](sqlite3* raw) {
        OpenStatus s = inspect(raw);
        seen = s;
        return sqlite::OpenStatus{s.result == OpenResult::Ok ? sqlite::Opened::Ok : sqlite::Opened::Unavailable,
                                  s.reason};
    };
    const sqlite::OpenStatus opened = sqlite::openChecked(path_, settings, db);
    if (seen.result != OpenResult::Ok) return seen;
    switch (opened.result) {
    case sqlite::Opened::Ok: break;
    case sqlite::Opened::Busy: return {OpenResult::Busy, opened.reason};
    case sqlite::Opened::Unreadable: return {OpenResult::Unreadable, opened.reason};
    case sqlite::Opened::Unavailable: return {OpenResult::Unavailable, opened.reason};
    }
    auto fail = [&](int code) {
        return OpenStatus{sqlite::isBusy(code)         ? OpenResult::Busy
                          : sqlite::isUnreadable(code) ? OpenResult::Unreadable
                                                       : OpenResult::Unavailable,
                          sqlite::describe(db.get(), code)};
    };

    int rc;
    if ((rc = query(db.get(), kCreateTable)) != SQLITE_OK) return fail(rc);
    // Take the write lock now and keep it, so a second copy is refused even before our first save;
    // the file says which layout it holds from then on.
    if ((rc = query(db.get(), "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
    if (fileVersion_ < kSaveVersion) {
        const std::string mark = "PRAGMA user_version = " + std::to_string(kSaveVersion);
        if ((rc = query(db.get(), mark.c_str())) != SQLITE_OK) {
            query(db.get(), "ROLLBACK");
            return fail(rc);
        }
    }
    if ((rc = query(db.get(), "COMMIT")) != SQLITE_OK) return fail(rc);

    values_.clear();
    if ((rc = loadRows(db.get())) != SQLITE_DONE) {
        values_.clear();
        return fail(rc);
    }

    OpenStatus status = prepareStatements(db.get());
    if (status.result != OpenResult::Ok) {
        closeFile(); // finalizes the statements; db_ is still empty
        values_.clear();
        return status;
    }
    db_ = std::move(db);
    return status;
}

/// A newer game's save is seen before the file is opened for writing, which would create side
/// files beside it: its main file is read as it stands (a newer save whose change is still in its
/// -wal is caught by inspect() instead, and that -wal is left as it is).
Store::OpenStatus Store::newerAtFirstSight() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return {};
    sqlite3* raw = nullptr;
    const std::string uri = fileUri(path_, "mode=ro&immutable=1");
    if (sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(raw);
        return {}; // the full open says what is wrong
    }
    DbPtr db(raw);
    std::vector<std::string> version, columns;
    if (query(raw, "PRAGMA user_version", &version) != SQLITE_OK || version.size() != 1) return {};
    if (query(raw, kReadColumns, &columns) != SQLITE_OK) return {};
    std::string newer = newerBecause(std::atoi(version[0].c_str()), columns);
    if (newer.empty()) return {};
    return {OpenResult::Newer, newer};
}

/// Reads what the file holds before anything is written to it: ours (or empty), a newer game's,
/// or another layout whose values are kept in salvaged_ for the fresh file that replaces it.
Store::OpenStatus Store::inspect(sqlite3* db) {
    auto fail = [&](int code) { return OpenStatus{OpenResult::Unavailable, sqlite::describe(db, code)}; };
    std::vector<std::string> version, schema, columns;
    int rc;
    if ((rc = query(db, "PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc);
    if ((rc = query(db, kReadSchema, &schema)) != SQLITE_OK) return fail(rc);
    if ((rc = query(db, kReadColumns, &columns)) != SQLITE_OK) return fail(rc);
    fileVersion_ = version.size() == 1 ? std::atoi(version[0].c_str()) : 0;

    if (std::string newer = newerBecause(fileVersion_, columns); !newer.empty()) return {OpenResult::Newer, newer};
    const bool ours = std::equal(std::begin(kOurColumns), std::end(kOurColumns), columns.begin(), columns.end());
    const bool ourSchema = std::equal(std::begin(kOurSchema), std::end(kOurSchema), schema.begin(), schema.end());
    if (schema.empty() || (ours && ourSchema)) return {};

    // Anything else of ours may act on the table (a trigger deleting rows on insert, a view in its
    // place): the values are read, and the file is replaced rather than written.
    values_.clear();
    salvaged_.clear();
    if (loadRows(db) == SQLITE_DONE)
        for (const auto& [key, slot] : values_) salvaged_.emplace_back(key, slot.value);
    values_.clear();
    std::sort(salvaged_.begin(), salvaged_.end());
    return {OpenResult::OtherLayout, "columns " + joined(columns) + "; schema " + joined(schema)};
}

/// Builds the new save beside the old one, makes it durable, and only then swaps the two, so a
/// kill at any moment leaves either the old save or the new one, never an empty one; a start after
/// a kill finishes the swap (finishInterruptedReplace).
bool Store::replaceWithFresh(const Rows& rows, std::string& aside, std::string& reason) {
    const std::string building = path_ + ".new", ready = path_ + ".ready";
    const std::string folder = fs::path(path_).parent_path().string();
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal"}) fs::remove(building + suffix, ec);
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(building.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        DbPtr db(raw);
        auto failed = [&](int code) {
            reason = building + ": " + sqlite::describe(db.get(), code);
            return false;
        };
        if (rc != SQLITE_OK) return failed(rc);
        sqlite3_extended_result_codes(raw, 1);
        const std::string mark = "PRAGMA user_version = " + std::to_string(kSaveVersion);
        for (const char* sql : {"PRAGMA synchronous=FULL", kCreateTable, mark.c_str(), "BEGIN IMMEDIATE"})
            if ((rc = query(raw, sql)) != SQLITE_OK) return failed(rc);
        sqlite3_stmt* insert = nullptr;
        rc = sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &insert, nullptr);
        StmtPtr stmt(insert);
        if (rc != SQLITE_OK) return failed(rc);
        for (const auto& [key, value] : rows) {
            sqlite3_bind_text64(insert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(insert, 2, value);
            if ((rc = run(insert)) != SQLITE_DONE) return failed(rc);
        }
        stmt.reset();
        if ((rc = query(raw, "COMMIT")) != SQLITE_OK) return failed(rc);
    }
    if (!sqlite::syncPath(building)) {
        reason = building + ": cannot be flushed to the disk";
        return false;
    }
    if (replaceProbe) replaceProbe("built");
    fs::rename(building, ready, ec);
    if (ec || !sqlite::syncPath(folder)) {
        reason = ready + ": " + (ec ? ec.message() : "the folder cannot be flushed to the disk");
        return false;
    }
    if (replaceProbe) replaceProbe("ready");
    if (!sqlite::moveAside(path_, "corrupt", aside, reason)) return false;
    if (replaceProbe) replaceProbe("moved");
    fs::rename(ready, path_, ec);
    if (ec) {
        reason = path_ + ": " + ec.message();
        return false;
    }
    sqlite::syncPath(folder);
    if (replaceProbe) replaceProbe("swapped");
    return true;
}

/// A kill while a save of another layout was replaced: a complete new file waits under its ready
/// name (whatever is left of the old one goes aside first), a half-built one is dropped (the old
/// save is still in place and is replaced again).
void Store::finishInterruptedReplace() {
    const std::string building = path_ + ".new", ready = path_ + ".ready";
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal"}) fs::remove(building + suffix, ec);
    if (!fs::exists(fs::symlink_status(ready, ec))) return;
    std::string aside = "(nothing left of it)", why;
    bool oldLeft = fs::exists(fs::symlink_status(path_, ec));
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        oldLeft = oldLeft || fs::exists(fs::symlink_status(path_ + suffix, ec));
    if (oldLeft && !sqlite::moveAside(path_, "corrupt", aside, why)) {
        Debug::LogError("The save file " + path_ +
                        " was being replaced when the game stopped, and the old file cannot be "
                        "moved aside (" +
                        why + ")");
        return;
    }
    fs::rename(ready, path_, ec);
    if (ec) {
        Debug::LogError("The save file " + path_ +
                        " was being replaced when the game stopped, and the new file cannot be "
                        "put in its place (" +
                        ec.message() + ")");
        return;
    }
    sqlite::syncPath(fs::path(path_).parent_path().string());
    Debug::Log("Finished replacing the save file " + path_ +
               ", which the game was replacing when it stopped; the old "
               "file is kept as " +
               aside + ".");
}

/// Earlier versions of the game moved a save of another layout aside first and carried its values
/// over afterwards: a kill in between left an empty save and the values only in the copy aside.
/// An empty save beside such a copy takes them from the newest one.
void Store::carryRowsLeftAside() {
    if (!db_ || !values_.empty()) return;
    const fs::path folder = fs::path(path_).parent_path();
    const std::string prefix = std::string(kFileName) + ".corrupt-";
    std::vector<std::string> asides;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const bool sideFile = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.rfind(prefix, 0) == 0 && !sideFile && entry.is_regular_file(ec)) asides.push_back(name);
    }
    std::sort(asides.begin(), asides.end(), std::greater<>());
    for (const std::string& name : asides) {
        // Read from a copy: opening the copy aside itself would replay and rewrite its side files.
        const std::string file = (folder / name).string(), copy = path_ + ".carry";
        bool copied = true;
        for (const char* suffix : {"", "-wal"}) {
            fs::remove(copy + suffix, ec);
            if (fs::exists(file + suffix, ec)) copied = copied && fs::copy_file(file + suffix, copy + suffix, ec);
        }
        auto dropCopy = [&] {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy + suffix, ec);
        };
        if (!copied) {
            dropCopy();
            continue;
        }
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(copy.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        DbPtr db(raw);
        std::vector<std::string> check;
        if (rc != SQLITE_OK || query(raw, "PRAGMA quick_check", &check) != SQLITE_OK ||
            check != std::vector<std::string>{"ok"}) {
            db.reset();
            dropCopy();
            continue;
        }
        Map own = std::move(values_);
        values_.clear();
        const bool read = loadRows(raw) == SQLITE_DONE;
        Map found = std::move(values_);
        values_ = std::move(own);
        db.reset();
        dropCopy();
        if (!read || found.empty()) continue;
        for (const auto& [key, slot] : found) SetInt(key, slot.value);
        if (commit())
            Debug::LogError("The save file " + path_ + " was empty while " + file +
                            ", moved aside by an earlier start, "
                            "still held " +
                            std::to_string(found.size()) + " saved value(s); they were carried over.");
        return;
    }
}

Store::OpenStatus Store::prepareStatements(sqlite3* db) {
    struct Entry {
        StmtPtr* stmt;
        const char* sql;
    };
    const Entry entries[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commitTx_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                   "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&erase_, "DELETE FROM prefs WHERE key = ?1"},
        {&eraseAll_, "DELETE FROM prefs"},
    };
    for (const Entry& e : entries) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db, e.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        e.stmt->reset(raw);
        if (rc != SQLITE_OK) {
            // The file is a database but its prefs table is not ours (another shape).
            return {sqlite::isBusy(rc) ? OpenResult::Busy : OpenResult::Unreadable,
                    "unexpected table layout: " + sqlite::describe(db, rc)};
        }
    }
    return {};
}

int Store::loadRows(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &raw, nullptr);
    StmtPtr stmt(raw);
    int ignored = 0;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            // Types first: the type reads as undefined once a value was converted.
            bool typed = sqlite3_column_type(raw, 0) == SQLITE_TEXT && sqlite3_column_type(raw, 1) == SQLITE_INTEGER;
            sqlite3_int64 value = typed ? sqlite3_column_int64(raw, 1) : 0;
            if (!typed || value < INT_MIN || value > INT_MAX) {
                ++ignored;
                continue;
            }
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            std::string key(text ? text : "", size_t(sqlite3_column_bytes(raw, 0)));
            Slot slot;
            slot.value = slot.saved = int(value);
            slot.present = slot.savedPresent = true;
            values_.insert_or_assign(std::move(key), slot);
        }
    }
    if (rc != SQLITE_DONE) return rc;
    // The CHECK keeps such rows out; one can only come from a file written by something else.
    if (ignored > 0)
        Debug::LogError("Ignored " + std::to_string(ignored) + " saved value(s) in " + path_ +
                        " that are not 32-bit integers.");
    return rc;
}

void Store::loadReadOnly() {
    // Show the player what was saved even though nothing new can be. In a read-only folder a WAL
    // file can only be read as immutable (no -wal/-shm can be created); nobody writes it meanwhile.
    for (const char* params : {"mode=ro", "mode=ro&immutable=1"}) {
        sqlite3* raw = nullptr;
        std::string uri = fileUri(path_, params);
        int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        DbPtr db(raw);
        if (rc != SQLITE_OK) continue;
        values_.clear();
        if (loadRows(db.get()) == SQLITE_DONE) return;
        values_.clear();
    }
}

void Store::closeFile() {
    for (StmtPtr* stmt : {&begin_, &commitTx_, &rollback_, &upsert_, &erase_, &eraseAll_}) stmt->reset();
    db_.reset();
}

void Store::markChanged(Map::value_type& entry) {
    changedSinceAttempt_ = true;
    if (entry.second.queued) return;
    entry.second.queued = true;
    dirty_.push_back(&entry);
}

int Store::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.present ? it->second.value : def;
}

bool Store::HasKey(std::string_view key) const {
    auto it = values_.find(key);
    return it != values_.end() && it->second.present;
}

void Store::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Slot{}).first;
    Slot& slot = it->second;
    if (slot.present && slot.value == value) return;
    slot.value = value;
    slot.present = true;
    markChanged(*it);
}

std::vector<std::pair<std::string, int>> Store::entries() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [key, slot] : values_)
        if (slot.present) out.emplace_back(key, slot.value);
    std::sort(out.begin(), out.end());
    return out;
}

void Store::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end() || !it->second.present) return;
    it->second.present = false;
    markChanged(*it);
}

void Store::DeleteAll() {
    // Wipe the table rather than the keys we know: it also removes rows we ignored on load.
    values_.clear();
    dirty_.clear();
    wipe_ = true;
    changedSinceAttempt_ = true;
}

bool Store::hasRealChanges() const {
    if (wipe_) return true;
    for (const Map::value_type* entry : dirty_) {
        const Slot& s = entry->second;
        if (s.present != s.savedPresent || (s.present && s.value != s.saved)) return true;
    }
    return false;
}

void Store::markSaved() {
    for (Map::value_type* entry : dirty_) {
        Slot& s = entry->second;
        s.saved = s.value;
        s.savedPresent = s.present;
        s.queued = false;
    }
    for (Map::value_type* entry : dirty_) {
        if (entry->second.present) continue;
        values_.erase(values_.find(std::string_view(entry->first)));
    }
    dirty_.clear();
    wipe_ = false;
}

bool Store::commit() {
    if (!changedSinceAttempt_) return dirty_.empty() && !wipe_;
    changedSinceAttempt_ = false;
    if (memoryOnlyByDesign_ || !hasRealChanges()) {
        markSaved();
        return true;
    }
    if (!db_) return false; // the open already said why
    return writePending();
}

bool Store::writePending() {
    sqlite3* db = db_.get();
    int rc = run(begin_.get());
    if (rc == SQLITE_DONE && wipe_) rc = run(eraseAll_.get());
    for (size_t i = 0; rc == SQLITE_DONE && i < dirty_.size(); ++i) {
        const std::string& key = dirty_[i]->first;
        const Slot& s = dirty_[i]->second;
        if (s.present && (!s.savedPresent || s.value != s.saved)) {
            sqlite3_bind_text64(upsert_.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            sqlite3_bind_int(upsert_.get(), 2, s.value);
            rc = run(upsert_.get());
        } else if (!s.present && s.savedPresent) {
            sqlite3_bind_text64(erase_.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            rc = run(erase_.get());
        }
    }
    if (rc == SQLITE_DONE) rc = run(commitTx_.get());

    if (rc != SQLITE_DONE) {
        std::string reason = sqlite::describe(db, rc);
        if (!sqlite3_get_autocommit(db)) run(rollback_.get());
        // Keep everything queued: the next change retries it, so space freed later still saves it.
        if (!writeFailing_)
            Debug::LogError("Progress could not be saved to " + path_ + " (" + reason +
                            "); it is kept in memory and saving will be retried.");
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) Debug::Log("Progress is being saved to " + path_ + " again.");
    writeFailing_ = false;
    markSaved();
    ++writes_;
    return true;
}

std::string Store::defaultFolder() {
    if (const char* env = std::getenv("SKYBUS_DATA_DIR"); env && *env) return env;
    if (char* pref = SDL_GetPrefPath("skybus", "SkybusRescue")) {
        std::string folder = pref;
        SDL_free(pref);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        return folder;
    }
    return "./save";
}

} // namespace engine
