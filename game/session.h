#pragma once
// One running game: its store, its world with the engine services, and the build list of the
// chosen screen flow. The windowed game, the headless loop, the scenario runner, the autoplay
// bot, the tests and the benchmarks all start the game through this.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/overlays.h"
#include "engine/store/store.h"

namespace game {

struct SessionOptions {
    std::string flow = "primary"; ///< "primary" or "alternate"
    std::filesystem::path assets; ///< assets folder; empty: the built-in default
    std::string dataDir;          ///< save folder; empty: Store::defaultFolder()
    bool memoryStore = false;     ///< no file at all (tests)
    bool resetStatics = true;     ///< start from a fresh process state
    /// How often the ad networks may show a full-screen ad: one per 90 s of play at most, and
    /// none in the first 90 s (so not on the first pause). Tests of the ad placements turn it off.
    engine::AdPacing adPacing{90, 90};
};

class Session {
public:
    /// Throws engine::LoadError when the build list cannot be read, or when the save folder holds a
    /// save of a newer version of the game (left untouched).
    explicit Session(const SessionOptions& options);
    ~Session();

    engine::World& world() { return *world_; }
    engine::Store& store() { return *store_; }
    const SessionOptions& options() const { return options_; }

    /// Loads a scene by build index or name now; throws engine::LoadError on bad data.
    void start(int buildIndex);
    void start(const std::string& nameOrIndex);

    static std::filesystem::path defaultAssets();

private:
    SessionOptions options_;
    std::unique_ptr<engine::Store> store_;
    std::unique_ptr<engine::World> world_;
};

} // namespace game
