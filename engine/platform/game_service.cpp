/*
 * Keeps a local player account and leaderboards in an SQLite database, on disk if possible and
 * otherwise in memory. The constructor opens it, prepares five statements that are reused from
 * then on, and reads the remembered account. signIn() only sets a due time; onInput() completes
 * the sign-in and hands queued events to the listeners. Scores enter through submit() and come
 * back through scores(), which also fills the rows of the leaderboard overlay. If no database can
 * be opened the statements stay null, and the methods using them check for that first.
 */
#include "engine/platform/game_service.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/sqlite_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Every statement is fixed text; ids, names and scores are always bound as parameters.
constexpr const char* kCreateAccount =
    "CREATE TABLE IF NOT EXISTS account("
    "id INTEGER PRIMARY KEY CHECK(id = 1), player TEXT NOT NULL, name TEXT NOT NULL, "
    "signed_in INTEGER NOT NULL CHECK(signed_in IN (0, 1)))";
// `submitted` orders equal scores: the one reached first ranks higher.
constexpr const char* kCreateScores =
    "CREATE TABLE IF NOT EXISTS scores("
    "leaderboard TEXT NOT NULL, player TEXT NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL, "
    "submitted INTEGER NOT NULL, PRIMARY KEY(leaderboard, player))";
// The table's CHECK allows no id but 1, so there is at most one account: this reads that row and
// kSaveAccount creates or overwrites it.
constexpr const char* kLoadAccount = "SELECT name, signed_in FROM account WHERE id = 1";
constexpr const char* kSaveAccount = "INSERT INTO account(id, player, name, signed_in) VALUES(1, ?1, ?2, ?3) "
                                     "ON CONFLICT(id) DO UPDATE SET player = excluded.player, name = excluded.name, "
                                     "signed_in = excluded.signed_in";
// A leaderboard keeps each player's best; a lower score changes nothing.
constexpr const char* kSubmit =
    "INSERT INTO scores(leaderboard, player, name, score, submitted) "
    "VALUES(?1, ?2, ?3, ?4, (SELECT count(*) FROM scores)) "
    "ON CONFLICT(leaderboard, player) DO UPDATE SET name = excluded.name, "
    "score = excluded.score, submitted = excluded.submitted WHERE excluded.score > scores.score";
// SQLite treats a negative LIMIT as no limit.
constexpr const char* kTop =
    "SELECT name, score FROM scores WHERE leaderboard = ?1 ORDER BY score DESC, submitted ASC LIMIT ?2";
// Leaderboard and player form the primary key, so this finds one row or none.
constexpr const char* kBest = "SELECT score FROM scores WHERE leaderboard = ?1 AND player = ?2";

// SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call. The length
// is passed because a string_view has no terminating zero to rely on.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

// --- opening ------------------------------------------------------------------------------------

GameService::GameService(World& world, PlatformOverlays& overlays, const std::string& dbPath)
    : world_(world), overlays_(overlays) {
    if (dbPath.empty()) {
        openMemory();
    } else {
        std::string reason;
        if (openFile(dbPath, reason)) {
            // Set only once the file is open and its statements are ready, so path_ is not set for
            // a database kept in memory.
            path_ = dbPath;
            persistent_ = true;
        } else {
            Debug::LogError("GameService: " + dbPath + " cannot be used (" + reason +
                            "); sign-in and leaderboards are kept in memory this run");
            openMemory();
        }
    }
    // Runs for a memory database too; that one has no account row, so the default name and the
    // not-remembered state remain.
    loadAccount();
}

GameService::~GameService() = default;

// May be called with nothing open or only some statements prepared: resetting an empty pointer
// does nothing.
void GameService::closeDb() {
    // Statements first: a connection with statements left open does not close.
    top_.reset();
    best_.reset();
    submit_.reset();
    saveAccount_.reset();
    loadAccount_.reset();
    db_.reset();
}

void GameService::openMemory() {
    closeDb();
    persistent_ = false;
    sqlite3* raw = nullptr;
    // SQLite can hand back a connection even when opening fails, so db_ takes it over before
    // anything is checked. Errors then show up in prepare().
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
    std::string reason;
    if (!db_ || !prepare(reason)) {
        // Without even an in-memory database the service still answers; it just keeps nothing.
        Debug::LogError("GameService: no database at all (" + reason + ")");
        // Drops whatever was prepared, leaving each statement null; from here on scores() returns
        // no rows and bestScore() no value.
        closeDb();
    }
}

bool GameService::openFile(const std::string& path, std::string& reason) {
    std::error_code ec;
    // The error_code keeps a filesystem error from throwing; a bare file name, for example, has an
    // empty parent path.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (std::string kind = sqlite::unusableKind(path); !kind.empty()) {
        reason = path + " is " + kind;
        return false;
    }
    // The second round exists for one case: an unreadable file was moved aside and a new one is
    // opened at the same path. If that is unreadable as well, the check on `attempt` sends it to
    // the general failure branch instead of moving it too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const sqlite::OpenStatus opened = sqlite::openChecked(path, {}, db_);
        if (opened.result == sqlite::Opened::Unreadable && attempt == 0) {
            // Moved while our connection still holds it, so its side files go with it unchanged.
            std::string aside, why;
            const bool moved = sqlite::moveAside(path, "unreadable", aside, why);
            // Let go after the move whether or not it worked, so neither the retry nor the
            // fallback to memory keeps the old connection.
            db_.reset();
            if (!moved) {
                reason = opened.reason + "; it cannot be moved aside (" + why + ")";
                return false;
            }
            Debug::LogError("GameService: " + path + " was unreadable (" + opened.reason + "); kept as " + aside +
                            ", starting afresh");
            continue;
        }
        if (opened.result != sqlite::Opened::Ok) {
            reason = opened.reason;
            db_.reset();
            return false;
        }
        if (!prepare(reason)) {
            // prepare() may have stopped halfway, so the finished statements have to go before the
            // connection does.
            closeDb();
            return false;
        }
        return true;
    }
    reason = "the file stays unreadable";
    return false;
}

// Creates the tables before preparing the statements, since SQLite compiles a statement against
// the existing tables and rejects one that names a missing table.
bool GameService::prepare(std::string& reason) {
    sqlite3* db = db_.get();
    int rc = sqlite::query(db, kCreateAccount);
    if (rc == SQLITE_OK) rc = sqlite::query(db, kCreateScores);
    if (rc != SQLITE_OK) {
        reason = sqlite::describe(db, rc);
        return false;
    }
    // A new statement needs a row here and a reset in closeDb(), or the connection cannot close.
    struct {
        StmtPtr* stmt;
        const char* sql;
    } all[] = {{&loadAccount_, kLoadAccount},
               {&saveAccount_, kSaveAccount},
               {&submit_, kSubmit},
               {&top_, kTop},
               {&best_, kBest}};
    for (auto& s : all) {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db, s.sql, -1, &raw, nullptr);
        // Handed over before the check: on failure `raw` is null, which leaves the pointer empty.
        s.stmt->reset(raw);
        if (rc != SQLITE_OK) {
            reason = sqlite::describe(db, rc);
            return false;
        }
    }
    return true;
}

// Restores the name and the remembered flag but does not sign the player in; that still takes a
// signIn() call.
void GameService::loadAccount() {
    if (!loadAccount_) return;
    sqlite3_stmt* s = loadAccount_.get();
    if (sqlite3_step(s) == SQLITE_ROW) {
        // This text belongs to the statement and is gone after the reset, so it is copied into
        // playerName_ first. An empty name keeps the default.
        const unsigned char* name = sqlite3_column_text(s, 0);
        if (name && *name) playerName_ = reinterpret_cast<const char*>(name);
        remembered_ = sqlite3_column_int(s, 1) != 0;
    }
    sqlite3_reset(s);
}

void GameService::saveAccount() {
    if (!saveAccount_) return;
    sqlite3_stmt* s = saveAccount_.get();
    bindText(s, 1, kPlayerId);
    bindText(s, 2, playerName_);
    sqlite3_bind_int(s, 3, remembered_ ? 1 : 0);
    int rc = sqlite::run(s);
    // A failed save is only logged; the values in memory stay in force for this run.
    if (rc != SQLITE_DONE)
        Debug::LogError("GameService: could not save the sign-in: " + sqlite::describe(db_.get(), rc));
}

GameService* GameService::get() {
    World* w = World::current();
    return w ? w->service<GameService>() : nullptr;
}

void GameService::setPlayerName(std::string name) {
    if (name.empty()) return;
    playerName_ = std::move(name);
    // Without a remembered account nothing is written yet; the next successful sign-in saves the
    // name. Scores already kept show the old name until a better score replaces them.
    if (remembered_) saveAccount();
}

// --- sign-in ------------------------------------------------------------------------------------

void GameSignIn::addEventListener(Listener listener) { service_.listeners_.push_back(std::move(listener)); }
void GameSignIn::signIn() { service_.beginSignIn(); }
void GameSignIn::signOut() { service_.signOutNow(); }
bool GameSignIn::isSignedIn() const { return service_.signedIn_; }
bool GameSignIn::isSigningIn() const { return service_.signingIn_; }
const std::string& GameSignIn::playerName() const { return service_.playerName_; }

void GameService::beginSignIn() {
    // A second call during a running sign-in changes nothing, so the first due time holds.
    if (signingIn_) return;
    signingIn_ = true;
    // A player remembered on this device is signed in again without the wait.
    signInAt_ = overlays_.now() + (remembered_ ? 0 : signInDelay_);
}

// A sign-in still under way is dropped without a failure event. The signed-out event is sent if
// the player was signed in or merely remembered, and the cleared flag is saved so that the next
// sign-in takes the full delay.
void GameService::signOutNow() {
    signingIn_ = false;
    bool wasIn = signedIn_ || remembered_;
    signedIn_ = false;
    if (remembered_) {
        remembered_ = false;
        saveAccount();
    }
    if (wasIn) emit(GameSignIn::kSignedOut, "");
}

// Only queues. Listeners run in onInput(), so none is called from inside signIn() or signOut().
void GameService::emit(const char* name, std::string data) { events_.emplace_back(name, std::move(data)); }

void GameService::onInput(World&) {
    if (signingIn_ && overlays_.now() >= signInAt_) {
        signingIn_ = false;
        if (outcome_ == SignInOutcome::Succeed) {
            signedIn_ = true;
            // A remembered player is already in the database, so repeated sign-ins do not write
            // again.
            if (!remembered_) {
                remembered_ = true;
                saveAccount();
            }
            emit(GameSignIn::kSignInSucceeded, playerName_);
        } else {
            // Failure and cancelling leave remembered_ as it was, so a later attempt by a
            // remembered player still skips the wait.
            emit(GameSignIn::kSignInFailed, outcome_ == SignInOutcome::Cancel ? "Sign-in cancelled" : "Sign-in failed");
        }
    }
    if (events_.empty()) return;
    // The swap leaves events_ empty for whatever listeners cause now, which is delivered in the
    // next step. Adding to the list being looped over could invalidate the loop.
    delivering_.swap(events_);
    std::erase_if(listeners_, [](const GameSignIn::Listener& l) { return !l.live(); });
    // The listener count is taken anew for each event: one registered during the first event of a
    // batch misses that event but gets the second.
    for (auto& [name, data] : delivering_) {
        const std::string eventName = name;
        // Each listener copied before its call: a listener may register another one.
        for (size_t i = 0, n = listeners_.size(); i < n; ++i) {
            GameSignIn::Listener listener = listeners_[i];
            listener(eventName, data);
        }
    }
    delivering_.clear();
}

// --- leaderboards -----------------------------------------------------------------------------------

void GamesClient::showLeaderboard(std::string_view leaderboardId) { service_.showBoard(leaderboardId); }
void GamesClient::submitScore(std::string_view leaderboardId, int64_t score) { service_.submit(leaderboardId, score); }

// Describe a board of times before its first score, because timesLowestFirst decides the sign
// under which scores are stored. A 5000 stored without it and read with it comes back as -5000 and
// shows as 0:00.00.
void GameService::describeLeaderboard(std::string_view leaderboardId, LeaderboardLook look) {
    for (auto& [id, l] : looks_)
        if (id == leaderboardId) {
            l = std::move(look);
            return;
        }
    looks_.emplace_back(std::string(leaderboardId), std::move(look));
}

// The pointer leads into looks_, so use it at once: a later describeLeaderboard() may overwrite or
// move the entry.
const LeaderboardLook* GameService::look(std::string_view leaderboardId) const {
    for (const auto& [id, l] : looks_)
        if (id == leaderboardId) return &l;
    return nullptr;
}

namespace {

/// A board of times keeps the score negated, so "the higher the better" of every board holds.
bool lowestFirst(const LeaderboardLook* look) { return look && look->timesLowestFirst; }

// Minutes are not split into hours. 8345 gives 8345 / 6000 = 1, 83 % 60 = 23 and 45, so "1:23.45";
// 366000 gives "61:00.00". Negative times count as 0.
std::string clockOf(int64_t centiseconds) {
    const long long cs = centiseconds < 0 ? 0 : centiseconds;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", cs / 6000, cs / 100 % 60, cs % 100);
    return buf;
}

} // namespace

void GameService::showBoard(std::string_view leaderboardId) {
    if (leaderboardId.empty()) {
        Debug::LogError("GameService: showLeaderboard needs a leaderboard id");
        return;
    }
    // One board at a time: an open one makes way for the new one, even for the same id.
    if (leaderboardOverlay_) overlays_.remove(leaderboardOverlay_);
    PlatformOverlay o;
    o.kind = OverlayKind::Leaderboard;
    o.source = "game-service";
    const LeaderboardLook* named = look(leaderboardId);
    o.title = named && !named->title.empty() ? named->title : std::string(leaderboardId);
    o.detail = signedIn_ ? "Signed in as " + playerName_ : "Not signed in";
    o.closable = true;
    // The rows are read once, here; a score submitted while the board is open appears the next
    // time it is shown.
    o.rows = scores(leaderboardId);
    leaderboardOverlay_ = overlays_.add(std::move(o), *this);
}

void GameService::overlayEnded(uint32_t id, OverlayEnd) {
    // The comparison keeps a notice about some other overlay from clearing the id of the board now
    // open.
    if (id == leaderboardOverlay_) leaderboardOverlay_ = 0;
}

void GameService::submit(std::string_view leaderboardId, int64_t score) {
    if (leaderboardId.empty()) {
        Debug::LogError("GameService: submitScore needs a leaderboard id");
        return;
    }
    // The score is dropped, not held back for a later sign-in.
    if (!signedIn_) {
        Debug::Log("GameService: not signed in; score " + std::to_string(score) + " for leaderboard " +
                   std::string(leaderboardId) + " not submitted");
        return;
    }
    if (!submit_) return;
    sqlite3_stmt* s = submit_.get();
    bindText(s, 1, leaderboardId);
    bindText(s, 2, kPlayerId);
    bindText(s, 3, playerName_);
    // Times of 8345 and 9000 are stored as -8345 and -9000, so the faster one is the larger number
    // and wins in kSubmit and kTop alike.
    sqlite3_bind_int64(s, 4, lowestFirst(look(leaderboardId)) ? -score : score);
    int rc = sqlite::run(s);
    // A score that does not beat the stored one is no error: the statement completes without
    // changing the row.
    if (rc != SQLITE_DONE) Debug::LogError("GameService: could not keep the score: " + sqlite::describe(db_.get(), rc));
}

std::vector<LeaderboardRow> GameService::scores(std::string_view leaderboardId, int limit) const {
    std::vector<LeaderboardRow> rows;
    if (!top_) return rows;
    const bool times = lowestFirst(look(leaderboardId));
    sqlite3_stmt* s = top_.get();
    bindText(s, 1, leaderboardId);
    sqlite3_bind_int(s, 2, limit);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(s, 0);
        LeaderboardRow row;
        // Counts rows, so equal scores get successive ranks, not a shared one.
        row.rank = static_cast<int>(rows.size()) + 1;
        row.player = name ? reinterpret_cast<const char*>(name) : "";
        row.score = sqlite3_column_int64(s, 1);
        if (times) {
            // Undoes the sign from submit(): a stored -8345 becomes 8345 again, shown as
            // "1:23.45".
            row.score = -row.score;
            row.scoreText = clockOf(row.score);
        } else {
            row.scoreText = std::to_string(row.score);
        }
        rows.push_back(std::move(row));
    }
    // top_ is shared by all calls, and SQLite refuses to bind to a statement that has been stepped
    // and not reset.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rows;
}

// No value means either no score yet or no database. The player need not be signed in.
std::optional<int64_t> GameService::bestScore(std::string_view leaderboardId) const {
    if (!best_) return std::nullopt;
    sqlite3_stmt* s = best_.get();
    bindText(s, 1, leaderboardId);
    bindText(s, 2, kPlayerId);
    std::optional<int64_t> best;
    if (sqlite3_step(s) == SQLITE_ROW) best = sqlite3_column_int64(s, 0);
    // Back to the unit the game submitted, as in scores().
    if (best && lowestFirst(look(leaderboardId))) best = -*best;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return best;
}

} // namespace engine
