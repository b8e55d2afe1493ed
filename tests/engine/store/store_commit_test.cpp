// commit() runs every frame: it must touch the disk only for real changes, write only the rows
// that changed, and neither a read nor an idle commit may allocate.

#include "engine/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

// Counts heap allocations made by this test program (the store's hot paths must make none).
namespace {
// Measures what a commit costs in SQL statements, prefs rows written, file contents changed and
// heap allocations. The replaced global operator new bumps this per-thread counter, and an SQLite
// auto-extension hooks each connection opened while a SqlWatch lives. The tests save a starting
// state, take a baseline, run small frame functions followed by commit() and compare the counters
// or the files. A watch has to exist before the store is opened, because the extension runs only
// at the moment a connection opens.
thread_local long gAllocations = 0;
}
// Replacing the global operator also counts allocations made inside the store and the standard
// library, but not direct malloc calls. Size 0 is raised to 1 because malloc(0) may return null,
// which would look like running out of memory.
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from the operators above came from malloc, so each delete form, sized or not, has to hand
// it back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Store;
using store_test::readFile;
using store_test::TempDir;

/// Watches every SQLite connection opened while it lives (the store's included, through an
/// auto-extension): statements run and rows written to prefs.
class SqlWatch {
public:
    SqlWatch() {
        active() = this;
        // SQLite takes the entry point as a function without parameters but calls it with the
        // three that attach declares, hence the cast.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&attach));
    }
    ~SqlWatch() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&attach));
        // Connections still open keep their hooks after the extension is cancelled, so the
        // callbacks test this pointer for null.
        active() = nullptr;
    }
    void reset() { statements = rows = 0; }
    int statements = 0;
    int rows = 0;

private:
    // The hooks are registered with a null context, so they find the watch through this one static
    // slot. A second watch alive at the same time would take it over.
    static SqlWatch*& active() {
        static SqlWatch* watch = nullptr;
        return watch;
    }
    static int attach(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &onStatement, nullptr);
        sqlite3_update_hook(db, &onRow, nullptr);
        // Any other result would make opening the connection fail.
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void*, void*, void*) {
        if (active()) ++active()->statements;
        return 0;
    }
    static void onRow(void*, int, const char*, const char* table, sqlite3_int64) {
        if (active() && std::string_view(table) == "prefs") ++active()->rows;
    }
};

struct Files {
    std::string db, wal;
    bool operator==(const Files&) const = default;
};

// The -wal file is included because in WAL mode a commit lands there first and can leave the main
// file unchanged.
Files snapshot(const TempDir& dir) { return {readFile(dir.db()), readFile(dir.db() + "-wal")}; }

TEST(StoreCommit, RunsNoSqlAndWritesNothingWhenNothingChanged) {
    TempDir dir;
    SqlWatch sql;
    auto store = Store::openFolder(dir.path());
    ASSERT_TRUE(store->persistent());
    store->SetInt("coin", 100);
    store->SetInt("Car", 3);
    ASSERT_TRUE(store->commit());
    const Files before = snapshot(dir);
    // Drops the statements counted while opening the store and saving the starting values.
    sql.reset();

    // Each step is "frame work" followed by the frame-end commit; none may reach SQLite.
    struct Step {
        const char* what;
        void (*frame)(Store&);
    };
    const Step steps[] = {
        {"idle frame", [](Store&) {}},
        {"same value written again (the garage writes Car every frame)", [](Store& s) { s.SetInt("Car", 3); }},
        {"changed and changed back within a frame",
         [](Store& s) {
             s.SetInt("coin", 110);
             s.SetInt("coin", 100);
         }},
        {"absent key deleted", [](Store& s) { s.DeleteKey("nothing"); }},
        {"new key created and deleted within a frame",
         [](Store& s) {
             s.SetInt("tmp", 1);
             s.DeleteKey("tmp");
         }},
    };
    for (const Step& step : steps) {
        step.frame(*store);
        EXPECT_TRUE(store->commit()) << step.what;
        EXPECT_EQ(sql.statements, 0) << step.what;
        EXPECT_TRUE(snapshot(dir) == before) << step.what;
    }
    EXPECT_EQ(store->GetInt("coin"), 100);
    EXPECT_FALSE(store->HasKey("tmp"));

    // A real change proves that the hooks and the snapshot can see a write; otherwise the zero
    // counts above could pass with dead hooks.
    store->SetInt("coin", 110);
    EXPECT_TRUE(store->commit());
    EXPECT_GT(sql.statements, 0);
    EXPECT_FALSE(snapshot(dir) == before) << "a real change must reach the file";
}

TEST(StoreCommit, WritesOnlyTheRowsThatChangedInOneTransaction) {
    TempDir dir;
    SqlWatch sql;
    auto store = Store::openFolder(dir.path());
    ASSERT_TRUE(store->persistent());
    for (int i = 0; i < 1000; ++i) store->SetInt("key-" + std::to_string(i), i);
    ASSERT_TRUE(store->commit());

    struct Case {
        const char* what;
        void (*frame)(Store&);
        int rows; // rows of prefs written by the commit
    };
    const Case cases[] = {
        {"one value changed", [](Store& s) { s.SetInt("key-123", -1); }, 1},
        {"one key deleted", [](Store& s) { s.DeleteKey("key-7"); }, 1},
        {"one key added", [](Store& s) { s.SetInt("coin", 10); }, 1},
        {"a key written many times in a frame",
         [](Store& s) {
             for (int i = 0; i < 50; ++i) s.SetInt("coin", 10 + i);
         },
         1},
        {"three keys, one of them back to its saved value",
         [](Store& s) {
             s.SetInt("key-1", 5);
             s.SetInt("key-2", 5);
             s.SetInt("key-3", 5);
             s.SetInt("key-3", 3);
         },
         2},
    };
    for (const Case& c : cases) {
        sql.reset();
        c.frame(*store);
        EXPECT_TRUE(store->commit()) << c.what;
        // In the three-key case key-3 returns to its saved 3, so only key-1 and key-2 are written:
        // 2 rows and 4 statements.
        EXPECT_EQ(sql.rows, c.rows) << c.what;
        // BEGIN, the row statements, COMMIT: one transaction, nothing else.
        EXPECT_EQ(sql.statements, c.rows + 2) << c.what;
    }

    store.reset();
    store = Store::openFolder(dir.path());
    EXPECT_EQ(store->GetInt("key-123"), -1);
    EXPECT_FALSE(store->HasKey("key-7"));
    // The cases share one store, so this is the last of the 50 writes: 10 + 49.
    EXPECT_EQ(store->GetInt("coin"), 59);
    EXPECT_EQ(store->GetInt("key-2"), 5);
    EXPECT_EQ(store->GetInt("key-3"), 3);
    EXPECT_EQ(store->GetInt("key-999"), 999);
}

TEST(StoreCommit, ReadsAndIdleCommitsDoNotAllocate) {
    TempDir dir;
    auto store = Store::openFolder(dir.path());
    // Longer than any small-string buffer, so a lookup that built a std::string would allocate.
    const std::string key = "a-key-long-enough-to-need-the-heap-if-copied";
    store->SetInt(key, 1);
    ASSERT_TRUE(store->commit());

    const long before = gAllocations;
    int sum = 0;
    for (int frame = 0; frame < 100; ++frame) {
        sum += store->GetInt(key) + store->GetInt("an-absent-key-also-long-enough-for-the-heap", 0);
        sum += store->HasKey(key) ? 1 : 0;
        // Gives 1 on even frames and 2 on odd ones. The next line restores the saved 1, so the
        // commit has nothing to write even after a real change.
        store->SetInt(key, 1 + frame % 2); // existing key: updated in place
        store->SetInt(key, 1);
        store->commit();
    }
    EXPECT_EQ(gAllocations - before, 0);
    // Each of the 100 frames adds 1 for the stored value, 0 for the absent key and 1 for HasKey.
    EXPECT_EQ(sum, 200);
}

} // namespace
