/*
 * Opens a SQLite database and sorts failures into busy, unreadable or unavailable, with the
 * helpers for running statements and for setting a bad file aside. openChecked takes a path
 * through opening, WAL mode and an integrity check, then through the settings' own inspection if
 * there is one. Its steps go through query, and result codes are classified by their primary part.
 * moveAside renames a database together with its side files under a name not yet taken.
 */
#include "engine/store/sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine::sqlite {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// Local time to the second, such as 20300102-030405, so two calls within one second give the same
// text.
std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// symlink_status does not follow links, so a dangling link also counts as a taken name.
bool anyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* suffix : kSideFiles)
        if (fs::exists(fs::symlink_status(base + suffix, ec))) return true;
    return false;
}

} // namespace

// close_v2 tolerates statements that are still open: the connection is freed once the last of them
// is finalized.
void DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

bool isBusy(int rc) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, which is SQLITE_BUSY.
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

// Success is SQLITE_DONE here, not SQLITE_OK as in query. Rows are discarded, and the statement
// comes back reset and unbound, ready for new values.
int run(sqlite3_stmt* stmt) {
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

int query(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (!rows) continue;
        // Just the first column is kept, and a NULL becomes an empty string.
        const unsigned char* text = sqlite3_column_text(raw, 0);
        rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string unusableKind(const std::string& path) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(path, ec);
    if (!fs::exists(link)) return "";
    const fs::file_status kind = fs::status(path, ec);
    // The link itself exists but its target does not: status follows the link, symlink_status does
    // not.
    if (fs::is_symlink(link) && !fs::exists(kind)) {
        std::error_code unused;
        return "a link to " + fs::read_symlink(path, unused).string() + ", which does not exist";
    }
    if (fs::is_directory(kind)) return "a directory";
    if (!fs::is_regular_file(kind)) return "not a regular file (a FIFO, socket or device)";
    return "";
}

OpenStatus openChecked(const std::string& path, const OpenSettings& settings, DbPtr& db) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw); // open_v2 hands out a handle even when it fails
    auto fail = [&](int code) {
        return OpenStatus{isBusy(code)         ? Opened::Busy
                          : isUnreadable(code) ? Opened::Unreadable
                                               : Opened::Unavailable,
                          describe(db.get(), code)};
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // SQLite may open a write-protected file read-only even when asked for read-write, and still
    // report success.
    if (sqlite3_db_readonly(raw, "main") == 1) return {Opened::Unavailable, "the file is read-only"};

    // EXCLUSIVE before WAL: the WAL index then lives in our memory (no -shm file). The switch to
    // WAL is the first read: a garbage file fails it with NOTADB before its side files are touched.
    if (settings.exclusive && (rc = query(raw, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);
    std::vector<std::string> mode;
    if ((rc = query(raw, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
    if (mode.size() != 1 || mode[0] != "wal") return {Opened::Unavailable, "cannot switch the file to WAL mode"};
    // Writes are rare (a few per level), so the cost of FULL buys durability of every commit.
    if ((rc = query(raw, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);

    // A garbage file that got this far still fails the check.
    std::vector<std::string> check;
    if ((rc = query(raw, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
    // Damage arrives as rows of text under a successful code; a sound file gives the single row
    // "ok".
    if (check.size() != 1 || check[0] != "ok")
        return {Opened::Unreadable, "integrity check: " + (check.empty() ? std::string("no answer") : check[0])};
    if (settings.inspect) return settings.inspect(raw);
    return {};
}

bool moveAside(const std::string& path, const std::string& label, std::string& aside, std::string& reason) {
    const std::string base = path + "." + label + "-" + timeStamp();
    aside = base;
    // Tries base, then base-2, base-3 and so on, until neither the name nor its side files exist.
    for (int n = 2; anyExists(aside); ++n) aside = base + "-" + std::to_string(n);

    std::error_code ec;
    for (const char* suffix : kSideFiles) {
        const std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        // The suffix follows the complete new name, so SQLite still finds the side files beside
        // the moved database.
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            reason = from + ": " + ec.message();
            return false;
        }
    }
    // The main file goes last, so a failed side file leaves it under its own name.
    fs::rename(path, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    return true;
}

bool syncPath(const std::string& path) {
    // Read-only access is enough for fsync and lets a directory be opened too.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace engine::sqlite
