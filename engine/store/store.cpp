#include "engine/store/store.h"

#include "engine/core/log.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <sqlite3.h>

#include <signal.h>

#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Long enough for a copy of the game that is just quitting to let go of the file, short enough
// that a second copy started by mistake says so at once. With EXCLUSIVE locking nobody else ever
// holds the lock briefly, so waiting longer gains nothing.
constexpr int kBusyTimeoutMs = 500;

constexpr const char* kFileName = "progress.db";

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs("
                                     "key TEXT PRIMARY KEY, "
                                     "value INTEGER NOT NULL CHECK(value BETWEEN -2147483648 AND 2147483647))";

/// Our table as PRAGMA table_info lists it: name, type, primary-key position, not-null.
constexpr const char* kTableLayout = "key TEXT 1 0,value INTEGER 0 1";
constexpr const char* kReadLayout =
    "SELECT group_concat(name || ' ' || upper(type) || ' ' || pk || ' ' || \"notnull\", "
    "',') FROM (SELECT * FROM pragma_table_info('prefs') ORDER BY cid)";

bool isBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isUnreadable(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " [" + std::to_string(rc) + "]";
}

/// Steps a statement to the end and resets it; returns SQLITE_DONE on success or the error code.
int run(sqlite3_stmt* stmt) {
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

/// Runs one fixed statement (never built from input); collects the first column of every row.
int query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (!rows) continue;
        const unsigned char* text = sqlite3_column_text(raw, 0);
        rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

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

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool anyExists(const std::string& base) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
    return false;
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

void Store::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void Store::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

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

    // SQLite would take a directory for a file it cannot open, and wait for ever on a FIFO.
    const fs::file_status kind = fs::status(path_, unused);
    if (fs::exists(kind) && !fs::is_regular_file(kind)) {
        Debug::LogError("Progress will not be saved: the save file " + path_ + " is " +
                        (fs::is_directory(kind) ? "a directory" : "not a regular file (a FIFO, socket or device)") +
                        ". Progress is kept in memory for this session only.");
        return;
    }

    DbPtr db;
    OpenStatus status = openFile(db);
    if (status.result == OpenResult::Unreadable) {
        // Move the files while our connection still holds them: closing first would let SQLite
        // delete or rewrite the -wal and -shm we want to keep with the damaged file.
        std::string aside, why;
        bool moved = moveAside(aside, why);
        db.reset();
        if (!moved) {
            Debug::LogError("Progress will not be saved: the save file " + path_ + " cannot be read (" + status.reason +
                            ") and cannot be moved aside (" + why +
                            "). Progress is kept in memory for this session only.");
            return;
        }
        std::vector<std::pair<std::string, int>> kept = std::move(salvaged_);
        salvaged_.clear();
        const std::string reason = status.reason;
        status = openFile(db);
        const bool carried = status.result == OpenResult::Ok && !kept.empty();
        Debug::LogError("The save file " + path_ + " could not be read (" + reason + "); it was moved to " + aside +
                        " and a fresh save was started" +
                        (carried ? " with its " + std::to_string(kept.size()) + " saved value(s)." : "."));
        if (carried) {
            for (const auto& [key, value] : kept) SetInt(key, value);
            commit();
        }
    }
    db.reset();

    switch (status.result) {
    case OpenResult::Ok: return;
    case OpenResult::Busy:
        Debug::LogError("Progress will not be saved: another copy of the game is running and using " + path_ +
                        ". Close the other copy and start the game again.");
        return;
    case OpenResult::Unreadable:
    case OpenResult::Unavailable:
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
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw); // open_v2 hands out a handle even when it fails
    auto fail = [&](int code) {
        OpenStatus status;
        status.result = isBusy(code)         ? OpenResult::Busy
                        : isUnreadable(code) ? OpenResult::Unreadable
                                             : OpenResult::Unavailable;
        status.reason = describe(db.get(), code);
        return status;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (sqlite3_db_readonly(db.get(), "main") == 1) return {OpenResult::Unavailable, "the file is read-only"};

    // EXCLUSIVE before WAL: the lock is held until close, so a second process fails with BUSY
    // instead of sharing the file, and the WAL index lives in our memory (no -shm file).
    if ((rc = query(db.get(), "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);
    std::vector<std::string> mode;
    if ((rc = query(db.get(), "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if (mode.size() != 1 || mode[0] != "wal") return {OpenResult::Unavailable, "cannot switch the file to WAL mode"};
    // Writes are rare (a few per level), so the cost of FULL buys durability of every commit.
    if ((rc = query(db.get(), "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);

    // A garbage file opens fine; its first read fails with NOTADB (above) or the check reports it.
    std::vector<std::string> check;
    if ((rc = query(db.get(), "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    if (check.size() != 1 || check[0] != "ok")
        return {OpenResult::Unreadable, "integrity check: " + (check.empty() ? std::string("no answer") : check[0])};

    if ((rc = query(db.get(), kCreateTable)) != SQLITE_OK) return fail(rc);
    // A prefs table of another shape (no primary key, other columns) cannot take our saves; its
    // values are kept for the fresh file that replaces it.
    std::vector<std::string> layout;
    if ((rc = query(db.get(), kReadLayout, &layout)) != SQLITE_OK) return fail(rc);
    if (layout.size() != 1 || layout[0] != kTableLayout) {
        values_.clear();
        salvaged_.clear();
        if (loadRows(db.get()) == SQLITE_DONE)
            for (const auto& [key, slot] : values_) salvaged_.emplace_back(key, slot.value);
        values_.clear();
        return {OpenResult::Unreadable,
                "unexpected table layout: " + (layout.empty() ? std::string("none") : layout[0])};
    }
    // Take the write lock now and keep it, so a second copy is refused even before our first save.
    if ((rc = query(db.get(), "BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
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
            return {isBusy(rc) ? OpenResult::Busy : OpenResult::Unreadable,
                    "unexpected table layout: " + describe(db, rc)};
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

bool Store::moveAside(std::string& aside, std::string& reason) const {
    std::string base = path_ + ".corrupt-" + timeStamp();
    aside = base;
    for (int n = 2; anyExists(aside); ++n) aside = base + "-" + std::to_string(n);

    // Side files first: a stale -wal left beside a fresh file would be replayed into it.
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string from = path_ + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            reason = from + ": " + ec.message();
            return false;
        }
    }
    fs::rename(path_, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    return true;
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
        std::string reason = describe(db, rc);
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
