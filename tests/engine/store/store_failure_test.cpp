// When the save file cannot be used the game keeps running: one clear line, values in memory, and
// nobody else's data touched.

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fcntl.h>

#include <cctype>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::LogCapture;
using engine::Store;
using store_test::ChildChecks;
using store_test::readFile;
using store_test::TempDir;
using store_test::writeFile;

// Counts log lines, not occurrences: a line holding the text twice adds one. Tests pair this with
// a check on the total line count, so a stray extra message fails them too.
int linesContaining(const LogCapture& log, const std::string& text) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

// Joins the captured lines into one string, used as the failure message so a wrong count shows
// what was logged instead.
std::string allLines(const LogCapture& log) {
    std::string text;
    for (const auto& line : log.lines()) text += line.text + "\n";
    return text;
}

/// A real save with enough rows to fill several pages, closed cleanly.
void writeSave(const TempDir& dir) {
    // There is no commit() here: the rows reach the file when the store is destroyed on return,
    // and the damage functions rely on that because they read the file straight afterwards.
    auto store = Store::openFolder(dir.path());
    for (int i = 0; i < 500; ++i) store->SetInt("key-" + std::to_string(i), i);
}

// ---- unreadable files ----------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one gets an empty folder and must leave an unusable file at d.db().
    void (*damage)(const TempDir&);
    // GoogleTest finds this by argument lookup and prints the case name; without it a failure
    // would show the raw bytes of the struct.
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

const DamageCase kDamage[] = {
    {"not a database", [](const TempDir& d) { writeFile(d.db(), "coin=500\nthis is no db\n"); }},
    {"garbage with side files",
     [](const TempDir& d) {
         // The side files get recognisable contents because the test later compares them, under
         // their new names, with these same strings.
         writeFile(d.db(), std::string(8192, '\x5a'));
         writeFile(d.db() + "-wal", "stale wal");
         writeFile(d.db() + "-shm", "stale shm");
     }},
    {"valid header, damaged pages",
     [](const TempDir& d) {
         writeSave(d);
         std::string bytes = readFile(d.db());
         // Starting at 4096 leaves the first page, with the file header and schema, intact. Every
         // seventh byte after it is replaced by the low byte of i * 31: offset 4096 gets 0, offset
         // 4103 gets 217.
         for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = char(i * 31);
         writeFile(d.db(), bytes);
     }},
    {"damaged key index (only the check at open reads it)",
     [](const TempDir& d) {
         writeSave(d);
         // The text primary key makes SQLite build an index of its own. Requiring exactly one row
         // ensures that the page damaged below is the index and not the table.
         auto root = store_test::rawQuery(d.db(), "SELECT rootpage FROM sqlite_schema WHERE type = 'index'");
         ASSERT_EQ(root.size(), 1u);
         std::string bytes = readFile(d.db());
         // SQLite numbers pages from 1, so root page 3 would start at (3 - 1) * 4096 = 8192. The
         // page size of 4096 is assumed, and the bound check below stops a write past the end of
         // the string.
         size_t page = size_t(std::stoi(root[0]) - 1) * 4096;
         ASSERT_LE(page + 4096, bytes.size());
         for (size_t i = page; i < page + 4096; ++i) bytes[i] = char(i * 13);
         writeFile(d.db(), bytes);
     }},
    {"damaged schema page",
     [](const TempDir& d) {
         writeSave(d);
         std::string bytes = readFile(d.db());
         // The SQLite file header takes the first 100 bytes, so it survives; what follows on page
         // 1 is the root of the schema table, which is wiped up to the page end.
         for (size_t i = 100; i < 4096; ++i) bytes[i] = char(0xff);
         writeFile(d.db(), bytes);
     }},
};

// The fixture holds no state; it only carries the damage case, and the test makes its own folder.
class StoreUnreadableFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreUnreadableFile, IsMovedAsideWithItsSideFilesAndAFreshSaveStarts) {
    TempDir dir;
    // An ASSERT inside a damage function only returns from that function, so this wrapper is
    // needed to stop the test when the damage could not be set up.
    ASSERT_NO_FATAL_FAILURE(GetParam().damage(dir));
    // Taken before the store opens, since opening moves this file away and puts a new one under
    // the same name.
    const std::string original = readFile(dir.db());
    const bool hadWal = store_test::fs::exists(dir.db() + "-wal");

    LogCapture log;
    {
        // The inner scope closes this store before the files are compared and the folder is opened
        // again; a second open while it lives would get a memory-only store.
        auto store = Store::openFolder(dir.path());
        ASSERT_EQ(log.lines().size(), 1u) << allLines(log);
        EXPECT_EQ(linesContaining(log, "could not be read"), 1) << allLines(log);
        EXPECT_TRUE(store->persistent());
        // Most damage cases start from a save that held key-1, so its absence shows the new save
        // starts empty rather than with rows salvaged from the damaged file.
        EXPECT_FALSE(store->HasKey("key-1"));
        store->SetInt("coin", 10);
        EXPECT_TRUE(store->commit());
    }

    auto aside = dir.entries("progress.db.corrupt-");
    ASSERT_FALSE(aside.empty());
    std::string asideDb;
    // The moved side files share the prefix, so names with -wal or -shm are passed over to find
    // the database copy itself.
    for (const auto& name : aside)
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) asideDb = name;
    ASSERT_FALSE(asideDb.empty());
    EXPECT_NE(log.lines()[0].text.find(asideDb), std::string::npos) << "the line names the copy";
    EXPECT_EQ(readFile(dir.file(asideDb)), original) << "the unreadable file is kept as it was";
    if (hadWal) {
        EXPECT_EQ(readFile(dir.file(asideDb + "-wal")), "stale wal");
        EXPECT_EQ(readFile(dir.file(asideDb + "-shm")), "stale shm");
    }

    EXPECT_EQ(store_test::integrityCheck(dir.db()), "ok");
    log.clear();
    EXPECT_EQ(Store::openFolder(dir.path())->GetInt("coin"), 10);
    EXPECT_TRUE(log.lines().empty()) << allLines(log);
}

// Test names may not contain spaces or punctuation, so "not a database" becomes "not_a_database".
// The cast matters because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Damage, StoreUnreadableFile, ::testing::ValuesIn(kDamage), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(StoreUnreadable, ASecondDamagedFileInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    writeFile(dir.db(), "first garbage");
    Store::openFolder(dir.path()).reset();
    auto first = dir.entries("progress.db.corrupt-");
    ASSERT_EQ(first.size(), 1u);
    // Pretend the next damage happens within the same second: the stamped name is taken.
    const std::string stamped = first[0];
    writeFile(dir.db(), "second garbage");
    // Each pass moves the current garbage aside and then plants more. With the first file that
    // makes 1 + 3 = 4 copies; the garbage written in the last pass is never opened, so it stays in
    // place. The count holds whether or not the clock moves to a new second in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Store::openFolder(dir.path()).reset();
        writeFile(dir.db(), "more garbage");
    }
    auto all = dir.entries("progress.db.corrupt-");
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(readFile(dir.file(stamped)), "first garbage") << "an earlier copy is never replaced";
}

TEST(StoreUnreadable, RowsThatAreNotThirtyTwoBitIntegersAreIgnoredNotTruncated) {
    TempDir dir;
    // A file written by something else, without our CHECK.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.db().c_str(), &db), SQLITE_OK);
    // 1099511627776 is 2^40, which cut to 32 bits would be 0, and -2147483649 is one below the
    // smallest int and would wrap to 2147483647. SQLite's INTEGER columns accept other types, so
    // 'abc' stays text and 2.5 stays a real.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "INSERT INTO prefs VALUES('coin', 500), ('big', 1099511627776),"
                           "('low', -2147483649), ('text', 'abc'), ('half', 2.5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    LogCapture log;
    auto store = Store::openFolder(dir.path());
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->GetInt("coin"), 500);
    // HasKey is asked instead of GetInt because a missing key reads as 0, the same as a truncated
    // "big".
    for (const char* key : {"big", "low", "text", "half"}) EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
    EXPECT_EQ(linesContaining(log, "Ignored 4 saved value(s)"), 1) << allLines(log);
}

TEST(StoreUnreadable, APrefsTableOfAnotherLayoutIsMovedAsideAndItsValuesCarriedOver) {
    // | the table in the file                                      | values carried |
    struct Case {
        const char* table;
        // Both rows or neither: the checks below use this only as zero or non-zero.
        int carried;
    };
    const Case cases[] = {
        {"prefs(key, value)", 2}, // no primary key
        {"prefs(key TEXT PRIMARY KEY, value INTEGER, note TEXT)", 2},
        {"prefs(k TEXT, v INTEGER)", 0}, // nothing we can read as key and value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TempDir dir;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.db().c_str(), &db), SQLITE_OK);
        // The layout with a note column needs a third value per row, giving VALUES('coin', 500,
        // 'x'), ('level', 3, 'y'); the others take two.
        const std::string sql = std::string("CREATE TABLE ") + c.table + "; INSERT INTO prefs VALUES('coin', 500" +
                                (std::string(c.table).find("note") != std::string::npos ? ", 'x'" : "") +
                                "), ('level', 3" +
                                (std::string(c.table).find("note") != std::string::npos ? ", 'y'" : "") + ");";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);

        LogCapture log;
        {
            auto store = Store::openFolder(dir.path());
            EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
            EXPECT_EQ(linesContaining(log, "table layout"), 1) << allLines(log);
            EXPECT_TRUE(store->persistent());
            // The default of -1 tells a value that was not carried over from one stored as 0.
            EXPECT_EQ(store->GetInt("coin", -1), c.carried ? 500 : -1);
            EXPECT_EQ(store->GetInt("level", -1), c.carried ? 3 : -1);
            store->SetInt("gems", 7);
            EXPECT_TRUE(store->commit()) << "the fresh file takes saves";
        }
        std::string asideDb;
        for (const auto& name : dir.entries("progress.db.corrupt-"))
            if (name.find("-wal") == std::string::npos) asideDb = name;
        ASSERT_FALSE(asideDb.empty());
        // Counting rows works for all three layouts, whatever their columns are called. rawQuery
        // hands results back as text, hence "2".
        EXPECT_EQ(store_test::rawQuery(dir.file(asideDb), "SELECT count(*) FROM prefs"), std::vector<std::string>{"2"})
            << "the old file keeps its rows";
        log.clear();
        // The silent second open shows that the replacement file has an accepted layout and that
        // the carried values were really written to it, not just held in memory.
        auto reopened = Store::openFolder(dir.path());
        EXPECT_TRUE(log.lines().empty()) << allLines(log);
        EXPECT_EQ(reopened->GetInt("coin", -1), c.carried ? 500 : -1);
        EXPECT_EQ(reopened->GetInt("gems"), 7);
    }
}

// ---- a second copy of the game ------------------------------------------------------------------

TEST(StoreSecondCopy, InTheSameProcessRunsInMemoryAndLeavesTheFirstAlone) {
    TempDir dir;
    auto first = Store::openFolder(dir.path());
    ASSERT_TRUE(first->persistent());
    first->SetInt("coin", 100);
    ASSERT_TRUE(first->commit());

    LogCapture log;
    {
        // Opened while the first store is still alive, which is what makes this one the second
        // copy.
        auto second = Store::openFolder(dir.path());
        EXPECT_FALSE(second->persistent());
        EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
        EXPECT_EQ(linesContaining(log, "another copy of the game is running"), 1) << allLines(log);
        second->SetInt("coin", 999);
        EXPECT_EQ(second->GetInt("coin"), 999);
        // Commit is called twice so that the line count after the scope can show that a repeated
        // failure adds no further message.
        EXPECT_FALSE(second->commit());
        EXPECT_FALSE(second->commit());
    }
    EXPECT_EQ(log.lines().size(), 1u) << "no line per commit: " << allLines(log);

    first->SetInt("coin", 110);
    EXPECT_TRUE(first->commit()) << "the first copy keeps saving";
    first.reset();
    EXPECT_EQ(store_test::integrityCheck(dir.db()), "ok");
    EXPECT_EQ(Store::openFolder(dir.path())->GetInt("coin"), 110);
    // A file in use must not be taken for a damaged one, so nothing may have been moved aside.
    EXPECT_TRUE(dir.entries("progress.db.corrupt").empty());
}

TEST(StoreSecondCopy, InAnotherProcessRunsInMemoryAndLeavesTheFirstAlone) {
    TempDir dir;
    // Two pipes set the order: the child reports on ready once its first commit is done, then
    // waits on go until the parent has finished with its second copy. Index 0 is the read end, 1
    // the write end.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // The first copy is the child, so this process holds no connection across the fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Ends the child if the parent gives up early. The child holds the write end of go itself,
        // so its read would never see end of file.
        alarm(30);
        auto store = Store::openFolder(dir.path());
        store->SetInt("coin", 111);
        bool ok = store->persistent() && store->commit();
        char c = ok ? 'r' : 'x';
        if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
        store->SetInt("coin", 222);
        ok = store->commit();
        // _exit runs no destructors, so the store has to be closed by hand first.
        store.reset();
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'r');

    {
        LogCapture log;
        auto second = Store::openFolder(dir.path());
        EXPECT_FALSE(second->persistent());
        EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
        EXPECT_EQ(linesContaining(log, "another copy of the game is running"), 1) << allLines(log);
        // The child has already committed 111, yet the second copy reads 0: it starts empty
        // instead of showing the other copy's progress.
        EXPECT_EQ(second->GetInt("coin"), 0);
        second->SetInt("coin", 999);
        EXPECT_FALSE(second->commit());
    }
    ASSERT_EQ(write(go[1], "g", 1), 1);
    int status = 0;
    // The child must be gone before the folder is opened below, or that open would be a second
    // copy again.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);

    EXPECT_EQ(store_test::integrityCheck(dir.db()), "ok");
    EXPECT_EQ(Store::openFolder(dir.path())->GetInt("coin"), 222);
    EXPECT_TRUE(dir.entries("progress.db.corrupt").empty());
}

// ---- folders that cannot be written ------------------------------------------------------------

TEST(StoreUnwritable, AFolderPathThatIsAFileRunsInMemoryWithOneLine) {
    TempDir dir;
    writeFile(dir.file("save"), "a file, not a folder");
    LogCapture log;
    {
        auto store = Store::openFolder(dir.file("save"));
        EXPECT_FALSE(store->persistent());
        store->SetInt("coin", 10);
        EXPECT_EQ(store->GetInt("coin"), 10);
        // Several failing commits in a row, as in a frame loop, must still leave the single line
        // checked below.
        for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store->commit());
    }
    EXPECT_EQ(log.lines().size(), 1u) << allLines(log);
    EXPECT_EQ(linesContaining(log, "will not be saved"), 1) << allLines(log);
    EXPECT_EQ(readFile(dir.file("save")), "a file, not a folder");
}

/// Drops root (as which chmod stops nothing) in the child; false when writes still get through.
bool becomeUnprivileged(const std::string& folder) {
    // The group goes first: once the user id is dropped, the process no longer has the right to
    // change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return false;
    // Creating a file for real settles the question where mode bits could mislead. The probe is
    // removed again because the test later counts the folder's entries.
    std::string probe = folder + "/probe";
    int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0) return true;
    close(fd);
    unlink(probe.c_str());
    return false;
}

// The save folder cannot be written, with the file itself writable by the player or not.
class StoreReadOnlyFolder : public ::testing::TestWithParam<bool> {};

TEST_P(StoreReadOnlyFolder, ShowsSavedProgressAndKeepsChangesInMemory) {
    const bool fileWritable = GetParam();
    TempDir dir;
    {
        auto store = Store::openFolder(dir.path());
        store->SetInt("coin", 500);
        store->SetInt("level", 3);
    }
    const std::string before = readFile(dir.db());
    ASSERT_EQ(chmod(dir.db().c_str(), fileWritable ? 0644 : 0444), 0);
    // As root the child plays as "nobody": give it the file as if it were its own save.
    if (geteuid() == 0) {
        // Without this the 0644 file would belong to root and be read-only for the child, making
        // both parameter values test the same thing.
        ASSERT_EQ(chown(dir.db().c_str(), 65534, 65534), 0);
    }
    // Read and search stay allowed, so the save can be opened, but no file can be created next to
    // it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);

    // Dropping root cannot be undone within a process, so it happens in a child; the parent keeps
    // the rights it needs to restore the folder.
    auto result = store_test::runInChild([&](ChildChecks& check) {
        if (!becomeUnprivileged(dir.path())) return false;
        LogCapture log;
        auto store = Store::openFolder(dir.path());
        check.expect(!store->persistent(), "memory-only");
        check.expect(store->GetInt("coin") == 500, "saved coins are shown");
        check.expect(store->GetInt("level") == 3, "saved level is shown");
        store->SetInt("coin", 510);
        check.expect(store->GetInt("coin") == 510, "changes are kept in memory");
        for (int frame = 0; frame < 5; ++frame) check.expect(!store->commit(), "commit fails");
        // Closed before the lines are counted, so a message logged on closing would be caught as
        // well.
        store.reset();
        check.expect(log.lines().size() == 1, "exactly one line:\n" + allLines(log));
        check.expect(linesContaining(log, "will not be saved") == 1, "says why:\n" + allLines(log));
        return true;
    });
    // Restored before the possible skip, so that the folder can be cleaned up on either path and
    // opened normally at the end.
    chmod(dir.path().c_str(), 0700);
    if (result.exitCode == store_test::kChildSkipped)
        GTEST_SKIP() << "the folder stays writable here (root without setuid), nothing to test";
    EXPECT_EQ(result.exitCode, 0) << result.failures;
    EXPECT_EQ(readFile(dir.db()), before) << "the file was not touched";
    EXPECT_EQ(dir.entries().size(), 1u) << "no side files were created";
    // 500 and not 510: the child's change lived only in its memory.
    EXPECT_EQ(Store::openFolder(dir.path())->GetInt("coin"), 500);
}

INSTANTIATE_TEST_SUITE_P(File, StoreReadOnlyFolder, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Writable" : "ReadOnly"); });

TEST(StoreUnwritable, AFullDiskKeepsValuesInMemoryAndSavesThemOnceThereIsRoom) {
    TempDir dir;
    // The size limit set below applies to a whole process, so a child takes it and the test runner
    // is unaffected.
    auto result = store_test::runInChild([&](ChildChecks& check) {
        // No SIGXFSZ handling here: the store itself must turn the size limit into a failed write
        // (the default action would kill this child at the first write past it).
        auto store = Store::openFolder(dir.path());
        store->SetInt("coin", 1);
        check.expect(store->commit(), "first commit has room");

        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. Keeping the hard limit lets the child raise the soft one
        // again later without special rights.
        const rlimit full{4096, limit.rlim_max}; // no file may grow past one page: the disk is full
        setrlimit(RLIMIT_FSIZE, &full);
        LogCapture log;
        for (int frame = 0; frame < 5; ++frame) {
            store->SetInt("coin", 100 + frame);
            check.expect(!store->commit(), "commit on a full disk fails");
            check.expect(store->GetInt("coin") == 100 + frame, "value kept in memory");
        }
        // Nothing was set since the last failed commit, but 104 is still waiting to be written, so
        // the result must stay false.
        check.expect(!store->commit(), "idle commit still reports unsaved values");
        check.expect(log.lines().size() == 1, "one line for the whole failure:\n" + allLines(log));
        check.expect(linesContaining(log, "could not be saved") == 1, allLines(log));

        setrlimit(RLIMIT_FSIZE, &limit); // room again
        // Only gems is set after the room returns, so finding coin at 104 on reopening proves that
        // the commit also wrote the value left over from the failed frames.
        store->SetInt("gems", 7);
        check.expect(store->commit(), "commit succeeds once there is room");
        // The capture still holds the failure line, so the recovery message is looked up by its
        // text and not by the total count.
        check.expect(linesContaining(log, "again") == 1, "recovery is reported:\n" + allLines(log));
        store.reset();
        auto reopened = Store::openFolder(dir.path());
        check.expect(reopened->GetInt("coin") == 104, "values from the full-disk frames saved");
        check.expect(reopened->GetInt("gems") == 7, "new value saved");
        return true;
    });
    EXPECT_EQ(result.exitCode, 0) << result.failures;
    EXPECT_EQ(store_test::integrityCheck(dir.db()), "ok");
}

} // namespace
