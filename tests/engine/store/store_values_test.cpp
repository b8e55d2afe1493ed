// What a caller reads back: defaults, exact keys, 32-bit range, deletion, persistence across runs.

#include "engine/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Store;
using store_test::TempDir;

// Backs the restart tests: gtest builds a new fixture object for each test, so no test sees
// another's folder, while repeated open() calls inside one test reach the same saved data.
class StoreFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Hands ownership to the caller, whose scope decides when the store closes. The check is an
    // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<Store> open() {
        auto store = Store::openFolder(dir.path());
        EXPECT_TRUE(store->persistent()) << store->path();
        return store;
    }
};

TEST(StoreValues, AbsentKeysReadAsTheDefaultAndAStoredZeroIsNotAbsent) {
    auto store = Store::inMemory();
    EXPECT_EQ(store->GetInt("coin"), 0);
    EXPECT_EQ(store->GetInt("unlockBoxSelect", 1), 1);
    EXPECT_FALSE(store->HasKey("coin"));

    // The stored 0 differs from the default of 1 asked for below, so a lookup that took zero to
    // mean "absent" would return 1 and fail.
    store->SetInt("unlockBoxSelect", 0);
    EXPECT_TRUE(store->HasKey("unlockBoxSelect"));
    EXPECT_EQ(store->GetInt("unlockBoxSelect", 1), 0);
    EXPECT_TRUE(store->commit());
}

TEST_F(StoreFileTest, KeysAreExactAndCaseSensitiveAcrossARestart) {
    // Keys that differ by case, spacing or one byte are different keys.
    const std::vector<std::pair<std::string, int>> keys = {
        {"level", 1},
        {"Level", 2},
        {"LEVEL", 3},
        {"level ", 4},
        {" level", 5},
        {"", 6},
        {"Car2", 7},
        {"car2", 8},
        {"m\xc3\xbcnze", 9},
        {std::string("a\0b", 3), 10},
        {std::string("a\0c", 3), 11},
        {std::string(300, 'k'), 12},
    };
    {
        // The inner scope destroys this store before the next open(), so the second round of reads
        // has to come from the file.
        auto store = open();
        for (const auto& [key, value] : keys) store->SetInt(key, value);
        EXPECT_TRUE(store->commit());
        for (const auto& [key, value] : keys) EXPECT_EQ(store->GetInt(key), value) << key;
    }
    auto store = open();
    for (const auto& [key, value] : keys) EXPECT_EQ(store->GetInt(key), value) << key;
    // "a" is what the two keys with an embedded NUL would shrink to if they were handled as C
    // strings. "CAR2" differs from two stored keys by case alone.
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("CAR2"));
}

TEST_F(StoreFileTest, ThirtyTwoBitExtremesSurviveARestart) {
    const std::vector<int> values = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    {
        auto store = open();
        for (size_t i = 0; i < values.size(); ++i) store->SetInt("v" + std::to_string(i), values[i]);
        EXPECT_TRUE(store->commit());
    }
    auto store = open();
    // The default of 42 is not among the stored values, so a lost row cannot pass for a correct
    // one, not even for the stored 0 at v3.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(store->GetInt("v" + std::to_string(i), 42), values[i]) << i;
}

TEST_F(StoreFileTest, OverwritesAndUncommittedWritesSurviveAnOrderlyClose) {
    {
        auto store = open();
        store->SetInt("coin", 10);
        EXPECT_TRUE(store->commit());
        // The file already holds 10 from the commit, so reading 10 after the reopen would mean
        // that closing dropped the later write.
        store->SetInt("coin", 510);
        store->SetInt("vehicle1", 1); // no commit: closing must save it
    }
    auto store = open();
    EXPECT_EQ(store->GetInt("coin"), 510);
    EXPECT_EQ(store->GetInt("vehicle1"), 1);
}

TEST_F(StoreFileTest, DeletedKeysStayDeletedAfterARestart) {
    {
        auto store = open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        EXPECT_TRUE(store->commit());
        // "b" was committed above, so this delete has to remove saved data, unlike the one for
        // "new".
        store->DeleteKey("b");
        store->SetInt("new", 4);
        store->DeleteKey("new"); // created and deleted between commits: never in the file
        store->DeleteKey("never-there");
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_EQ(store->GetInt("b", -7), -7);
        EXPECT_TRUE(store->commit());
    }
    {
        auto store = open();
        EXPECT_EQ(store->GetInt("a"), 1);
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("new"));
        EXPECT_EQ(store->GetInt("c"), 3);

        store->SetInt("b", 20); // a deleted key can come back
        // Order matters here: the wipe must cover the rows saved earlier and the pending "b", but
        // not "d", which is written after it.
        store->DeleteAll();
        store->SetInt("d", 5);
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("d"), 5);
    } // closing commits the wipe and the write after it
    auto store = open();
    for (const char* key : {"a", "b", "c", "new"}) EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_EQ(store->GetInt("d"), 5);
    EXPECT_EQ(store_test::rawQuery(dir.db(), "SELECT count(*) FROM prefs").size(), 1u);
}

TEST(StoreFolder, MissingFoldersAreCreated) {
    TempDir dir;
    // Two folder levels are missing. The characters ?, # and % have special meaning in SQLite URI
    // filenames, so an unescaped path used as a URI would name another file.
    std::string folder = dir.path() + "/nested/save dir?#%";
    {
        auto store = Store::openFolder(folder);
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->path(), folder + "/progress.db");
        store->SetInt("coin", 7);
    }
    // The temporary store lives until the end of the full expression, so GetInt runs before it
    // closes.
    EXPECT_EQ(Store::openFolder(folder)->GetInt("coin"), 7);
}

TEST(StoreFolder, DefaultFolderPrefersTheEnvironmentThenThePlatformFolder) {
    TempDir dir;
    const char* oldData = std::getenv("SKYBUS_DATA_DIR");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copies the text at once, because later setenv and unsetenv calls may invalidate what getenv
    // returned. After this the two pointers only tell whether the variable was set.
    std::string savedData = oldData ? oldData : "", savedXdg = oldXdg ? oldXdg : "";

    setenv("SKYBUS_DATA_DIR", dir.file("custom").c_str(), 1);
    EXPECT_EQ(Store::defaultFolder(), dir.file("custom"));

    unsetenv("SKYBUS_DATA_DIR");
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    std::string folder = Store::defaultFolder();
    // rfind with position 0 tests for a prefix. The added slash demands a folder inside
    // XDG_DATA_HOME, not that folder itself.
    EXPECT_EQ(folder.rfind(dir.path() + "/", 0), 0u) << folder;
    EXPECT_NE(folder.back(), '/') << folder;

    // This variable was unset above, so it needs restoring only if it existed before.
    // XDG_DATA_HOME is still set to the test's folder and needs the else branch too.
    if (oldData) setenv("SKYBUS_DATA_DIR", savedData.c_str(), 1);
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

} // namespace
