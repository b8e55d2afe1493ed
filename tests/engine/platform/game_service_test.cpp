// The game service stand-in: sign-in events, scores kept in SQLite, the leaderboard screen.

#include <sqlite3.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "tests/engine/platform/platform_test_util.h"

using namespace engine;
using platform_test::EventSink;
using platform_test::PlatformRig;
using platform_test::PlatformWorld;
using platform_test::TempDir;

namespace {

using GameServiceTest = PlatformWorld;

// Binds the listener to the sink, so it ends with the sink's object instead of having to be
// removed by hand.
void listen(GameService& service, EventSink& sink) {
    service.signInClient().addEventListener(GameSignIn::Listener::member(sink, &EventSink::onEvent));
}

/// A world whose store (and so whose game service) lives in `folder`.
struct FolderWorld {
    // The store is declared before the world and is therefore destroyed after it, so the world's
    // raw pointer to it stays valid to the end.
    explicit FolderWorld(const std::filesystem::path& folder) : store(Store::openFolder(folder.string())) {
        // Must come before installPlatform, because the game service takes its place on disk from
        // the store it finds in the world.
        world.setStore(store.get());
        installPlatform(world);
        games = world.service<GameService>();
    }
    void run(int frames) {
        // Counts frames of 0.02 seconds, not seconds: run(60) is 1.2 seconds and run(1) a single
        // frame.
        for (int i = 0; i < frames; ++i) world.step(0.02f);
    }
    std::unique_ptr<Store> store;
    World world;
    GameService* games = nullptr;
};

} // namespace

TEST_F(GameServiceTest, SignInEventsCarryTheirNamesAndTexts) {
    struct {
        GameService::SignInOutcome outcome;
        const char* event;
        bool signedIn;
    } cases[] = {
        // outcome                              event (name|data)                  signed in
        {GameService::SignInOutcome::Succeed, "onSignInSucceeded|Player", true},
        {GameService::SignInOutcome::Fail, "onSignInFailed|Sign-in failed", false},
        {GameService::SignInOutcome::Cancel, "onSignInFailed|Sign-in cancelled", false},
    };
    for (const auto& c : cases) {
        PlatformRig rig; // a fresh device each time: nobody remembered
        EventSink& sink = rig.makeSink();
        listen(*rig.games, sink);
        // The outcome and the delay are set before signIn, so that the request runs with them.
        rig.games->setSignInOutcome(c.outcome);
        rig.games->setSignInDelay(0.5);
        GameSignIn& signIn = rig.games->signInClient();
        signIn.signIn();
        signIn.signIn(); // a second request while one is under way adds nothing
        EXPECT_TRUE(signIn.isSigningIn());
        // 0.4 seconds stay short of the delay of 0.5, and the 0.2 that follow bring the total to
        // 0.6.
        rig.run(0.4);
        EXPECT_TRUE(sink.events.empty()) << "the sign-in takes its time";
        rig.run(0.2);
        // Exactly one event, although signIn was called twice.
        EXPECT_EQ(sink.events, std::vector<std::string>{c.event});
        EXPECT_EQ(signIn.isSignedIn(), c.signedIn);
    }
}

TEST_F(GameServiceTest, SignOutIsAnEventAndListenersGoWithTheirOwners) {
    EventSink& sink = makeSink("Stays");
    EventSink& gone = makeSink("Gone");
    listen(*games, sink);
    listen(*games, gone);
    // Destroyed after it subscribed and before the sign-in, so both events below are raised with
    // its listener's owner gone.
    destroyNow(gone);
    games->signInClient().signIn();
    run(1);
    games->signInClient().signOut();
    frame();
    // The sign-out event has no data, so nothing follows the bar.
    EXPECT_EQ(sink.events, (std::vector<std::string>{"onSignInSucceeded|Player", "onSignedOut|"}));
    EXPECT_EQ(EventSink::total, 2) << "nothing reached the destroyed listener";
    EXPECT_FALSE(games->signInClient().isSignedIn());
}

TEST_F(GameServiceTest, ScoresAreKeptAsTheBestSixtyFourBitValuePerLeaderboard) {
    GamesClient& client = games->games();
    LogCapture log;
    client.submitScore("board", 10);
    EXPECT_FALSE(games->bestScore("board")) << "nobody is signed in";
    // The score is dropped with one log line. It is not kept for a later sign-in, as the lower
    // values submitted afterwards would not reveal.
    EXPECT_EQ(log.lines().size(), 1u);

    games->signInClient().signIn();
    run(1);
    const int64_t big = 5'000'000'000LL; // beyond 32 bits
    client.submitScore("board", big);
    client.submitScore("board", 7); // lower: the best stays
    // Zero is a real score. The check below tells it from a board without scores, for which
    // bestScore returns no value.
    client.submitScore("other", 0);
    EXPECT_EQ(games->bestScore("board"), big);
    EXPECT_EQ(games->bestScore("other"), 0);
    client.submitScore("board", big + 1);
    EXPECT_EQ(games->bestScore("board"), big + 1);

    // An id is data, never SQL.
    const char* hostile = "x'); DROP TABLE scores; --";
    client.submitScore(hostile, 3);
    EXPECT_EQ(games->bestScore(hostile), 3);
    EXPECT_EQ(games->bestScore("board"), big + 1);

    log.clear();
    client.submitScore("", 1);
    client.showLeaderboard("");
    // One line for the empty id in each of the two calls. Neither stores a score nor opens a
    // screen.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(overlays->items().empty());
}

TEST_F(GameServiceTest, ShowingALeaderboardListsItsScoresUntilClosed) {
    // Set before the sign-in, so that the screen's detail line and its row both carry this name.
    games->setPlayerName("Ana");
    games->signInClient().signIn();
    run(1);
    games->games().submitScore("board", 1200);
    games->games().showLeaderboard("board");
    const PlatformOverlay* o = overlays->find(games->leaderboardOverlay());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, OverlayKind::Leaderboard);
    EXPECT_EQ(o->title, "board");
    EXPECT_EQ(o->detail, "Signed in as Ana");
    ASSERT_EQ(o->rows.size(), 1u);
    EXPECT_EQ(o->rows[0].rank, 1);
    EXPECT_EQ(o->rows[0].player, "Ana");
    EXPECT_EQ(o->rows[0].score, 1200);
    EXPECT_TRUE(overlays->blocksInput());

    games->games().showLeaderboard("board"); // again: replaces, does not stack
    EXPECT_EQ(countKind(OverlayKind::Leaderboard), 1u);
    EXPECT_TRUE(overlays->closeTop());
    // The service drops its id when the player closes the screen, so 0 again means that no
    // leaderboard is open.
    EXPECT_EQ(games->leaderboardOverlay(), 0u);
    EXPECT_TRUE(overlays->items().empty());
}

TEST_F(GameServiceTest, ABoardOfTimesKeepsTheFastestAndShowsItsNameAndClocks) {
    games->signInClient().signIn();
    run(1);
    // The flag marks a board of times, where the lowest value is the best and scores are shown as
    // clocks. With false the highest wins and the plain number is shown.
    games->describeLeaderboard("times", {"Level 1 best times", true});
    games->describeLeaderboard("coins", {"Coins earned", false});
    struct {
        int64_t submitted;
        int64_t best;
    } cases[] = {
        // centiseconds in, best after
        {6920, 6920}, // the first time
        {7500, 6920}, // slower: kept
        {6500, 6500}, // faster: replaces
        {6500, 6500}, // as fast
    };
    // The best is checked after every submission, as the rows build on each other: 7500 must leave
    // 6920 in place before 6500 replaces it.
    for (const auto& c : cases) {
        games->games().submitScore("times", c.submitted);
        EXPECT_EQ(games->bestScore("times"), c.best) << c.submitted;
    }
    games->games().submitScore("coins", 360);
    games->games().submitScore("coins", 120);
    EXPECT_EQ(games->bestScore("coins"), 360);

    // 6500 centiseconds are 65 seconds, shown as 1:05.00. The score of the row stays the raw
    // number, and just its text is formatted.
    const struct {
        const char* id;
        const char* title;
        int64_t score;
        const char* shown;
    } boards[] = {
        {"times", "Level 1 best times", 6500, "1:05.00"},
        {"coins", "Coins earned", 360, "360"},
        {"unnamed", "unnamed", 0, nullptr}, // never described: its id, no rows
    };
    for (const auto& b : boards) {
        games->games().showLeaderboard(b.id);
        const PlatformOverlay* o = overlays->find(games->leaderboardOverlay());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->title, b.title);
        // A null text marks the board without scores. There is no first row to look at, so the
        // rest of the round is skipped.
        if (!b.shown) {
            EXPECT_TRUE(o->rows.empty());
            continue;
        }
        ASSERT_EQ(o->rows.size(), 1u) << b.id;
        EXPECT_EQ(o->rows[0].score, b.score);
        EXPECT_EQ(o->rows[0].scoreText, b.shown);
    }
}

TEST(GameServiceFile, SignInAndScoresSurviveARestartNextToTheStore) {
    TempDir dir;
    const auto dbPath = dir.path() / "services.db";
    {
        // Lives in a block of its own, so that the service and the store are closed before the
        // same folder is opened again, as in a restart.
        FolderWorld game(dir.path());
        EXPECT_TRUE(game.games->persistent());
        EXPECT_EQ(game.games->path(), dbPath.string());
        game.games->signInClient().signIn();
        // 60 frames of 0.02 seconds are 1.2 seconds, enough for the default sign-in delay.
        game.run(60);
        ASSERT_TRUE(game.games->signInClient().isSignedIn());
        game.games->games().submitScore("board", 4242);
    }
    ASSERT_TRUE(std::filesystem::exists(dbPath));

    FolderWorld game(dir.path());
    // Read before any sign-in: submitting needs a signed-in player, but the stored best can be
    // read without one.
    EXPECT_EQ(game.games->bestScore("board"), 4242);
    EXPECT_FALSE(game.games->signInClient().isSignedIn()) << "signed in again only when the game asks";
    std::vector<std::string> events;
    game.games->signInClient().addEventListener([&](const std::string& n, const std::string&) { events.push_back(n); });
    // A single frame of 0.02 seconds is far short of this delay, so an event after it can only
    // come from a remembered player.
    game.games->setSignInDelay(10);
    game.games->signInClient().signIn();
    game.run(1);
    EXPECT_EQ(events, std::vector<std::string>{GameSignIn::kSignInSucceeded}) << "remembered: no wait";

    // Signing out must also be written to the file, as the next world on the same folder knows
    // nothing else about it.
    game.games->signInClient().signOut();
    game.run(1);
    FolderWorld later(dir.path());
    later.games->setSignInDelay(10);
    later.games->signInClient().signIn();
    later.run(1);
    // The opposite of the check above: with nobody remembered, the same delay of 10 seconds is
    // still running after one frame.
    EXPECT_TRUE(later.games->signInClient().isSigningIn()) << "signed out: the full sign-in again";
}

TEST(GameServiceFile, AnUnreadableFileIsMovedAsideAndAFreshOneStarted) {
    TempDir dir;
    const auto dbPath = dir.path() / "services.db";
    // Bytes that do not begin with SQLite's file header, so the file exists but is no database.
    // The temporary stream is closed at the end of this statement, before the service opens the
    // file.
    std::ofstream(dbPath, std::ios::binary) << std::string(4096, 'x');
    LogCapture log;
    FolderWorld game(dir.path());
    EXPECT_TRUE(game.games->persistent());
    EXPECT_EQ(log.lines().size(), 1u);
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        aside += entry.path().filename().string().rfind("services.db.unreadable-", 0) == 0;
    // The old content is kept under a new name that starts with the old one, and exactly one such
    // file is made.
    EXPECT_EQ(aside, 1u);

    game.games->signInClient().signIn();
    game.run(60);
    game.games->games().submitScore("board", 5);
    // Reads the score through a connection of its own, which proves that the fresh file stands at
    // the original path and that the score is in it, not just in the service's memory.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbPath.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score FROM scores WHERE leaderboard = 'board'", -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(stmt, 0), 5);
    // The statement has to be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(GameServiceFile, AFileThatCannotBeOpenedFallsBackToMemoryWithOneLine) {
    TempDir dir;
    // SQLite cannot open a folder as a database, so this fails earlier than the unreadable file
    // above, and the service goes on in memory.
    std::filesystem::create_directory(dir.path() / "services.db"); // a folder where the file should be
    LogCapture log;
    FolderWorld game(dir.path());
    EXPECT_FALSE(game.games->persistent());
    EXPECT_EQ(log.lines().size(), 1u);
    game.games->signInClient().signIn();
    game.run(60);
    game.games->games().submitScore("board", 9);
    EXPECT_EQ(game.games->bestScore("board"), 9) << "still works for this run";
}

TEST(GameServiceFile, AMemoryStoreKeepsTheServiceInMemory) {
    // Declared before the world, which holds a plain pointer to it, so that the store is destroyed
    // last.
    auto store = Store::inMemory();
    World world;
    world.setStore(store.get());
    installPlatform(world);
    EXPECT_FALSE(world.service<GameService>()->persistent());
    // An empty path goes with a service that is not persistent, as there is no file to name.
    EXPECT_TRUE(world.service<GameService>()->path().empty());
}
