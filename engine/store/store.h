#pragma once
// Persistent key -> 32-bit int store (the game's saved progress and settings).
//
// Reads and writes go to an in-memory copy; commit() writes what changed since the last commit to
// <folder>/progress.db (SQLite, WAL) in one transaction. The frame loop commits at frame end, at
// scene load and at quit, so a crash loses at most the current frame's writes. Main thread only.
//
// The store never throws and never stops the game: when the file cannot be used (another copy of
// the game holds it, the folder is read-only or full) it logs one line saying why progress will not
// be saved and keeps working in memory. An unreadable file is moved aside and a fresh one started;
// a file of another layout is replaced by a fresh one holding its values, built beside it and
// swapped in only once durable. A save written by a newer version of the game is left untouched
// and reported through newerVersion(), for the game to stop with that line.

#include "engine/store/sqlite_file.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Store {
    struct Private {}; // keeps construction inside the factories
    using DbPtr = sqlite::DbPtr;
    using StmtPtr = sqlite::StmtPtr;

public:
    /// Opens (creating folder and file) <folder>/progress.db. Never throws; on any failure the
    /// store still works in memory and logs one line saying why progress will not be saved.
    static std::unique_ptr<Store> openFolder(const std::string& folder);
    /// A store with no file at all (tests); commit() always succeeds.
    static std::unique_ptr<Store> inMemory();

    explicit Store(Private);
    ~Store(); // commits pending writes, closes the file
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int GetInt(std::string_view key) const { return GetInt(key, 0); } // 0 when absent
    int GetInt(std::string_view key, int def) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    /// Every key present and its value, sorted by key.
    std::vector<std::pair<std::string, int>> entries() const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes every value changed since the last successful commit in one transaction. Does nothing
    /// (no SQL, no disk access) when nothing changed since the last attempt. Returns true when every
    /// value set so far is in the file; false while some are held in memory only (the file could not
    /// be opened, or this write failed; a failed write is retried with the next change).
    bool commit();
    /// False when running memory-only because the file could not be opened.
    bool persistent() const { return db_ != nullptr; }
    /// Transactions written to the file so far (a browser copies the file on after each one).
    size_t writeCount() const { return writes_; }
    /// The file this store saves to (empty for inMemory()).
    const std::string& path() const { return path_; }
    /// Set when the save file was written by a newer version of the game: the line to stop with,
    /// naming both versions. The file is left as it was and nothing is saved.
    const std::string& newerVersion() const { return newerVersion_; }

    /// Moments of replacing a save of another layout, in order: "built" (the new file is complete
    /// beside the old), "ready" (renamed to its ready name), "moved" (the old file is aside),
    /// "swapped" (the new file is the save). The crash tests stop the process at each.
    using ReplaceProbe = void (*)(const char* moment);
    static inline ReplaceProbe replaceProbe = nullptr;

    /// SKYBUS_DATA_DIR when set, else the platform's per-user data folder for the game, else "./save".
    static std::string defaultFolder();

private:
    struct Slot {
        int value = 0;
        int saved = 0;        // value in the file after the last successful commit
        bool present = false; // false: deleted, the row goes at commit
        bool savedPresent = false;
        bool queued = false; // in dirty_
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

    enum class OpenResult { Ok, Busy, Unreadable, Unavailable, OtherLayout, Newer };
    struct OpenStatus {
        OpenResult result = OpenResult::Ok;
        std::string reason;
    };
    using Rows = std::vector<std::pair<std::string, int>>;

    void open(const std::string& folder);
    OpenStatus newerAtFirstSight();
    OpenStatus openFile(DbPtr& db);
    OpenStatus inspect(sqlite3* db);
    OpenStatus prepareStatements(sqlite3* db);
    int loadRows(sqlite3* db); // SQLITE_DONE when every row was read
    void loadReadOnly();
    bool replaceWithFresh(const Rows& rows, std::string& aside, std::string& reason);
    void finishInterruptedReplace();
    void carryRowsLeftAside();
    void closeFile();
    bool hasRealChanges() const;
    bool writePending();
    void markSaved();
    void markChanged(Map::value_type& entry);

    Map values_;
    std::vector<Map::value_type*> dirty_; // entries touched since the last successful commit
    bool wipe_ = false;                   // DeleteAll() since the last successful commit
    bool changedSinceAttempt_ = false;
    bool memoryOnlyByDesign_ = false;
    bool writeFailing_ = false; // the last commit failed and was reported
    size_t writes_ = 0;
    std::string path_;
    std::string newerVersion_;
    int fileVersion_ = 0; // the open file's user_version
    /// Values read from a save whose table has another layout, for the fresh file that replaces it.
    Rows salvaged_;

    // The statements are declared after the connection so they are finalized before it closes.
    DbPtr db_;
    StmtPtr begin_, commitTx_, rollback_, upsert_, erase_, eraseAll_;
};

} // namespace engine
