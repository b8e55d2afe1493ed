// A save file whose schema is not ours: anything we did not make (a trigger, a view, another
// table or index) is replaced by a fresh save holding its values, built beside it so that a kill at
// any moment of the replacement loses nothing; a newer game's save is left exactly as it is.

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::LogCapture;
using engine::Store;
using store_test::readFile;
using store_test::TempDir;

namespace fs = std::filesystem;

// Works through a plain connection of its own, apart from Store, so a test can change the file in
// ways the store itself may not. The error text is copied into a string before sqlite3_free
// releases it, and the connection is closed before the result is asserted: ASSERT_EQ returns from
// this function on failure, so a close placed after it would be skipped.
void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << why;
}

/// A save of ours with coin 500 and level 3, closed cleanly, then `sql` run on it.
void saveThen(const TempDir& dir, const std::string& sql) {
    {
        auto store = Store::openFolder(dir.path());
        store->SetInt("coin", 500);
        store->SetInt("level", 3);
        ASSERT_TRUE(store->commit());
    }
    // The store went out of scope at the brace above, so its connection is not open while this one
    // edits the same file. An empty string leaves the plain save.
    if (!sql.empty()) exec(dir.db(), sql);
}

// Used as the message of failed checks, so that a wrong number of lines also shows what was
// logged.
std::string allLines(const LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines()) text += line.text + "\n";
    return text;
}

// Matches by prefix, so a side file of an old save, such as its name plus "-wal", would be listed
// too. That is how a count of one also rules out side files.
std::vector<std::string> asideFiles(const TempDir& dir) { return dir.entries("progress.db.corrupt-"); }

TEST(StoreSchema, AnythingOfOursWeDidNotMakeIsReplacedAndTheValuesCarried) {
    // | what else the save holds                                                  |
    const char* extras[] = {
        // Emptied the table at the next save.
        "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END",
        "CREATE TRIGGER t BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
        "CREATE VIEW v AS SELECT key FROM prefs",
        "CREATE INDEX by_value ON prefs(value)",
        "CREATE TABLE other(x)",
        "CREATE TABLE other(x); CREATE INDEX other_x ON other(x)",
    };
    for (const char* extra : extras) {
        SCOPED_TRACE(extra);
        TempDir dir;
        saveThen(dir, extra);
        // Taken before the store opens the file, as the bytes the copy set aside must still have
        // afterwards.
        const std::string original = readFile(dir.db());
        // Starts after the save is prepared, so the single line expected below can only come from
        // the open that replaces it.
        LogCapture log;
        {
            auto store = Store::openFolder(dir.path());
            ASSERT_EQ(log.lines().size(), 1u) << allLines(log);
            EXPECT_NE(log.lines()[0].text.find("unexpected table layout"), std::string::npos) << allLines(log);
            EXPECT_TRUE(store->persistent());
            EXPECT_EQ(store->GetInt("coin"), 500);
            EXPECT_EQ(store->GetInt("level"), 3);
            // Writes after the replacement, because that is when a surviving trigger would act:
            // with the first extra, one inserted row would empty the whole table.
            store->SetInt("coin", 510);
            store->SetInt("gems", 7);
            EXPECT_TRUE(store->commit());
        }
        const auto aside = asideFiles(dir);
        ASSERT_EQ(aside.size(), 1u) << "the old file alone, with no side files left behind";
        EXPECT_EQ(readFile(dir.file(aside[0])), original) << "kept as it was";
        // sqlite_autoindex_prefs_1 is the index SQLite itself makes for the key of prefs, so these
        // two rows are a bare table of ours. Any extra carried into the new file would add a row
        // here.
        EXPECT_EQ(store_test::rawQuery(dir.db(), "SELECT type || ' ' || name FROM sqlite_master ORDER BY 1"),
                  (std::vector<std::string>{"index sqlite_autoindex_prefs_1", "table prefs"}));
        // The second open must find nothing left to replace. It also shows that values written
        // after the replacement, 510 and the new gems, went into the file that stays.
        log.clear();
        auto reopened = Store::openFolder(dir.path());
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
        EXPECT_EQ(reopened->GetInt("coin"), 510);
        EXPECT_EQ(reopened->GetInt("level"), 3);
        EXPECT_EQ(reopened->GetInt("gems"), 7);
    }
}

TEST(StoreSchema, ANewerGamesSaveIsNamedAndLeftUntouched) {
    // | what the newer game did to the save                   | the line says                            |
    const std::pair<const char*, const char*> cases[] = {
        {"PRAGMA user_version = 2", "save version 2; this version reads up to 1"},
        {"PRAGMA user_version = 40", "save version 40; this version reads up to 1"},
        {"ALTER TABLE prefs ADD COLUMN synced INTEGER", "with column(s) synced that this version does not know"},
    };
    for (const auto& [change, says] : cases) {
        SCOPED_TRACE(change);
        TempDir dir;
        // Adding a column leaves user_version as it was, so the third case has to be recognised by
        // the column alone. Unlike an extra table or index, an unknown column marks a newer save
        // and must not lead to a replacement.
        saveThen(dir, change);
        const std::string original = readFile(dir.db());
        const auto before = dir.entries();
        LogCapture log;
        {
            // The scope ends before the bytes are compared, so the check covers closing the store
            // as well as opening it and the refused commit.
            auto store = Store::openFolder(dir.path());
            EXPECT_FALSE(store->persistent());
            EXPECT_NE(store->newerVersion().find("newer version of the game"), std::string::npos);
            EXPECT_NE(store->newerVersion().find(says), std::string::npos) << store->newerVersion();
            EXPECT_NE(store->newerVersion().find(dir.db()), std::string::npos) << "names the file";
            EXPECT_FALSE(store->HasKey("coin")) << "nothing of it is shown as if it were ours";
            // The setter may still be called on a refused save; it is commit that reports that
            // nothing was stored.
            store->SetInt("coin", 1);
            EXPECT_FALSE(store->commit());
        }
        EXPECT_TRUE(log.lines().empty()) << "the game stops with the store's line: " << allLines(log);
        EXPECT_EQ(readFile(dir.db()), original);
        EXPECT_EQ(dir.entries(), before) << "nothing moved aside or created beside it";
    }
}

TEST(StoreSchema, ASaveOfOursWithoutAVersionIsOursAndGetsOne) {
    TempDir dir;
    // Zero is also what SQLite reports for a file whose user_version was never set, so it must not
    // count as a foreign or an older layout.
    saveThen(dir, "PRAGMA user_version = 0");
    LogCapture log;
    {
        auto store = Store::openFolder(dir.path());
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
        EXPECT_EQ(store->GetInt("coin"), 500);
    }
    // The test itself never commits after reopening, so the version was written by opening and
    // closing the store. The store is closed by now, as rawQuery requires.
    EXPECT_EQ(store_test::rawQuery(dir.db(), "PRAGMA user_version"), std::vector<std::string>{"1"});
}

TEST(StoreSchema, ASaveThatLinksToNowhereIsRefusedWithOneLineAndNothingIsCreated) {
    TempDir dir, elsewhere;
    // The folder "gone" is never made, so both the file and its parent are missing. The link
    // itself can still be created, since a symbolic link need not have a target.
    const std::string target = elsewhere.file("gone/progress.db");
    fs::create_symlink(target, dir.db());
    LogCapture log;
    auto store = Store::openFolder(dir.path());
    EXPECT_FALSE(store->persistent());
    ASSERT_EQ(log.lines().size(), 1u) << allLines(log);
    EXPECT_NE(log.lines()[0].text.find("a link to " + target + ", which does not exist"), std::string::npos)
        << allLines(log);
    store->SetInt("coin", 5);
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(fs::exists(target));
    // Goes further than the check above: it would also catch a store that made the missing folder
    // but not the file.
    EXPECT_TRUE(elsewhere.entries().empty());
}

// ---- a kill while a save is replaced -------------------------------------------------------------

constexpr int kRows = 300;

/// The kind of save earlier versions replaced too: a prefs table without its primary key.
void writeOldLayout(const TempDir& dir) {
    // One transaction holds all the inserts. Row i has key "k" plus i and value i, so a reader can
    // check each value from its key alone, for example k299 holds 299.
    std::string sql = "CREATE TABLE prefs(key, value); BEGIN;";
    for (int i = 0; i < kRows; ++i)
        sql += "INSERT INTO prefs VALUES('k" + std::to_string(i) + "', " + std::to_string(i) + ");";
    exec(dir.db(), sql + "COMMIT;");
}

// Opens the folder as the next start of the game would, which has to finish or undo whatever the
// killed process left. The default of -1 tells a lost row from k0, whose true value is 0.
void expectEveryRow(const TempDir& dir) {
    LogCapture log;
    auto store = Store::openFolder(dir.path());
    ASSERT_TRUE(store->persistent()) << allLines(log);
    for (int i = 0; i < kRows; ++i) ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), i) << "k" << i;
    // Closes the store before the folder is listed and the file is opened by a second connection.
    store.reset();
    for (const char* leftover : {"progress.db.new", "progress.db.ready"})
        EXPECT_TRUE(dir.entries(leftover).empty()) << leftover;
    EXPECT_EQ(store_test::integrityCheck(dir.db()), "ok");
}

// A global because the probe below captures nothing. It is set in the child after the fork, so it
// stays null in the parent.
const char* gStopAt = nullptr;

TEST(StoreReplaceCrash, AKillAtEachMomentOfTheReplacementLosesNoValue) {
    for (const char* moment : {"built", "ready", "moved", "swapped"}) {
        SCOPED_TRACE(moment);
        TempDir dir;
        writeOldLayout(dir);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If the child hangs, the alarm's signal ends it. It then has not exited normally, and
            // the parent's check fails instead of waiting forever.
            alarm(30);
            engine::Debug::setStderr(false);
            gStopAt = moment;
            // Stops the way a kill does: no destructor, no close, no flush of ours.
            Store::replaceProbe = [](const char* at) {
                if (std::string_view(at) == gStopAt) _exit(0);
            };
            Store::openFolder(dir.path());
            _exit(3); // the moment never came
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Only the probe exits with 0. A child that finished the replacement without reaching the
        // moment exits with 3, so a renamed or dropped moment fails here rather than passing
        // untested.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped at the moment";
        expectEveryRow(dir);
    }
}

TEST(StoreReplaceCrash, KilledAtRandomWhileReplacingNeverLeavesAnEmptySave) {
    std::mt19937 random(20270104u);
    // Delays of 0 to 4 milliseconds, meant to spread the kills from before the open to after the
    // replacement. Any of these points must leave a full save.
    std::uniform_int_distribution<int> delayUs(0, 4000);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        writeOldLayout(dir);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            alarm(30);
            engine::Debug::setStderr(false);
            Store::openFolder(dir.path());
            // Keeps the child alive once the work is done, so the signal always has a process to
            // hit.
            for (;;) pause();
        }
        usleep(useconds_t(delayUs(random)));
        kill(pid, SIGKILL);
        // Waits until the child is really gone, and its file locks with it, before the parent
        // opens the same save.
        waitpid(pid, nullptr, 0);
        expectEveryRow(dir);
    }
}

TEST(StoreReplaceCrash, ValuesAnEarlierVersionLeftOnlyAsideAreCarriedBack) {
    // What a kill in the old window left: an empty save of ours and the old file aside.
    TempDir dir, old;
    writeOldLayout(old);
    // Makes k0 hold 1 instead of 0, so the value read back below can only come from this file's
    // own rows.
    exec(old.db(), "UPDATE prefs SET value = value + 1 WHERE key = 'k0'");
    { Store::openFolder(dir.path()); } // the fresh, empty save
    fs::copy_file(old.db(), dir.file("progress.db.corrupt-20260101-120000"));
    const std::string asideBytes = readFile(dir.file("progress.db.corrupt-20260101-120000"));
    LogCapture log;
    {
        auto store = Store::openFolder(dir.path());
        ASSERT_EQ(log.lines().size(), 1u) << allLines(log);
        EXPECT_NE(log.lines()[0].text.find("carried over"), std::string::npos) << allLines(log);
        EXPECT_EQ(store->GetInt("k0", -1), 1);
        EXPECT_EQ(store->GetInt("k299", -1), 299);
    }
    EXPECT_EQ(readFile(dir.file("progress.db.corrupt-20260101-120000")), asideBytes) << "the copy aside is not touched";
    // No working file from the carrying may stay behind.
    EXPECT_EQ(dir.entries("progress.db.carry"), std::vector<std::string>{});
    log.clear();
    // The file aside is still in the folder, so a silent open shows that its presence alone does
    // not start the carrying again.
    auto again = Store::openFolder(dir.path());
    EXPECT_TRUE(log.lines().empty()) << "carried once: " << allLines(log);
}

} // namespace
