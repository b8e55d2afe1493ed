#pragma once
// Stand-in for the game service the leaderboard screen talks to: a sign-in object (sign in,
// sign out, event listeners) and a games object (show a leaderboard, submit a score). There is
// one local player; sign-in state and the leaderboards live in SQLite, in services.db next to
// the saved progress (in memory for tests and memory-only stores).
//
// Sign-in events reach the listeners as (event name, data), from the service's frame step:
//   "onSignInSucceeded"  data: the player's display name
//   "onSignInFailed"     data: "Sign-in failed" or "Sign-in cancelled"
//   "onSignedOut"        data: ""
// A sign-in takes signInDelay seconds; once a player has signed in on this device it is
// remembered and later sign-ins answer at the next frame step. A score is kept per leaderboard
// as the player's best; a score submitted while nobody is signed in is dropped with one info
// line, as the service would. Showing a leaderboard puts its screen up (an overlay listing the
// best scores) until the player closes it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/callback.h"
#include "engine/platform/overlays.h"
#include "engine/store/sqlite_file.h"

namespace engine {

class GameService;

/// The sign-in object the game holds (owned by the service; lives as long as its world).
class GameSignIn {
public:
    using Listener = Callback<const std::string&, const std::string&>;
    static constexpr const char* kSignInSucceeded = "onSignInSucceeded";
    static constexpr const char* kSignInFailed = "onSignInFailed";
    static constexpr const char* kSignedOut = "onSignedOut";

    GameSignIn(const GameSignIn&) = delete;
    GameSignIn& operator=(const GameSignIn&) = delete;

    /// Hears every sign-in event from now on. Never unregistered; skipped once its owner is gone.
    void addEventListener(Listener listener);
    /// Signs the local player in, asking for no extra permission scopes. While one sign-in is
    /// under way, another call adds nothing.
    void signIn();
    void signOut();
    bool isSignedIn() const;
    bool isSigningIn() const;
    const std::string& playerName() const;

private:
    friend class GameService;
    explicit GameSignIn(GameService& service) : service_(service) {}
    GameService& service_;
};

/// The games object: leaderboards.
class GamesClient {
public:
    GamesClient(const GamesClient&) = delete;
    GamesClient& operator=(const GamesClient&) = delete;

    /// Puts the leaderboard's screen up. An empty id logs one error line and shows nothing.
    void showLeaderboard(std::string_view leaderboardId);
    /// Keeps `score` as the signed-in player's best on that leaderboard.
    void submitScore(std::string_view leaderboardId, int64_t score);

private:
    friend class GameService;
    explicit GamesClient(GameService& service) : service_(service) {}
    GameService& service_;
};

/// How a leaderboard reads to the player. A board of times ranks the lowest first and shows each
/// score, a number of centiseconds, as a clock ("1:09.25").
struct LeaderboardLook {
    std::string title; ///< shown over the board; the id when empty
    bool timesLowestFirst = false;
};

class GameService : public WorldService, private OverlayOwner {
public:
    enum class SignInOutcome { Succeed, Fail, Cancel };
    static constexpr const char* kPlayerId = "local-player";

    /// `dbPath` empty: in memory. A file that cannot be used is reported in one line and the
    /// service runs in memory; an unreadable one is moved aside and a fresh one started.
    GameService(World& world, PlatformOverlays& overlays, const std::string& dbPath);
    ~GameService() override;

    /// The service of the current world (null without one).
    static GameService* get();

    GameSignIn& signInClient() { return signIn_; }
    /// Names a leaderboard and says how its scores read (for the rest of this service's life).
    void describeLeaderboard(std::string_view leaderboardId, LeaderboardLook look);
    const LeaderboardLook* look(std::string_view leaderboardId) const;
    GamesClient& games() { return games_; }

    // --- test knobs and what tests read ---------------------------------------------------------
    void setSignInOutcome(SignInOutcome outcome) { outcome_ = outcome; }
    void setSignInDelay(double seconds) { signInDelay_ = seconds > 0 ? seconds : 0; }
    void setPlayerName(std::string name);
    /// A leaderboard's best scores, best first (ties: earliest first).
    std::vector<LeaderboardRow> scores(std::string_view leaderboardId, int limit = 10) const;
    /// The local player's best on that leaderboard.
    std::optional<int64_t> bestScore(std::string_view leaderboardId) const;
    /// False while running in memory (by request or because the file could not be used).
    bool persistent() const { return persistent_; }
    const std::string& path() const { return path_; }
    uint32_t leaderboardOverlay() const { return leaderboardOverlay_; }

    void onInput(World& world) override;

private:
    friend class GameSignIn;
    friend class GamesClient;
    using DbPtr = sqlite::DbPtr;
    using StmtPtr = sqlite::StmtPtr;

    bool openFile(const std::string& path, std::string& reason);
    bool prepare(std::string& reason);
    void openMemory();
    void closeDb();
    void loadAccount();
    void saveAccount();
    void beginSignIn();
    void signOutNow();
    void showBoard(std::string_view leaderboardId);
    void submit(std::string_view leaderboardId, int64_t score);
    void emit(const char* name, std::string data);
    void overlayEnded(uint32_t id, OverlayEnd how) override;

    World& world_;
    PlatformOverlays& overlays_;
    GameSignIn signIn_{*this};
    GamesClient games_{*this};

    std::string path_;
    bool persistent_ = false;
    std::string playerName_ = "Player";
    bool remembered_ = false; // signed in on this device before and not signed out since
    bool signedIn_ = false;
    bool signingIn_ = false;
    double signInAt_ = 0;
    double signInDelay_ = 0.5;
    SignInOutcome outcome_ = SignInOutcome::Succeed;
    uint32_t leaderboardOverlay_ = 0;

    std::vector<std::pair<std::string, LeaderboardLook>> looks_;
    std::vector<GameSignIn::Listener> listeners_;
    std::vector<std::pair<const char*, std::string>> events_, delivering_;

    // Statements are declared after the connection so they are finalized before it closes.
    DbPtr db_;
    StmtPtr loadAccount_, saveAccount_, submit_, top_, best_;
};

} // namespace engine
