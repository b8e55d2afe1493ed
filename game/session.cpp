#include "game/session.h"

#include <cstdlib>

#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "game/register_game.h"
#include "menus/SettingsPanel.h"

#ifndef SKYBUS_ASSETS_DIR
#define SKYBUS_ASSETS_DIR "assets"
#endif

namespace game {

std::filesystem::path Session::defaultAssets() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SKYBUS_ASSETS"); env && *env) return env;
    return SKYBUS_ASSETS_DIR;
}

Session::Session(const SessionOptions& options) : options_(options) {
    registerAllTypes();
    if (options_.resetStatics) engine::Registry::get().resetStatics();
    if (options_.assets.empty()) options_.assets = defaultAssets();
    store_ = options_.memoryStore ? engine::Store::inMemory()
                                  : engine::Store::openFolder(options_.dataDir.empty() ? engine::Store::defaultFolder()
                                                                                       : options_.dataDir);
    // A newer game's save is left as it is: playing on would hide its progress or write over it.
    if (!store_->newerVersion().empty()) throw engine::LoadError(store_->newerVersion());
    world_ = std::make_unique<engine::World>();
    world_->setStore(store_.get());
    // The player's volumes and graphics hold from the first frame on (the new world is current).
    SettingsPanel::applyStoredSettings();
    world_->setAssetsRoot(options_.assets);
    engine::installEngineServices(*world_);
    if (auto* overlays = world_->service<engine::PlatformOverlays>()) overlays->setAdPacing(options_.adPacing);
    world_->setBuildList(engine::BuildList::load(options_.assets, options_.flow));
}

Session::~Session() {
    if (world_) world_->quit();
    world_.reset(); // objects go before the store they may write to
    store_.reset();
}

void Session::start(int buildIndex) { world_->loadSceneNow(buildIndex); }

void Session::start(const std::string& nameOrIndex) {
    char* end = nullptr;
    long idx = std::strtol(nameOrIndex.c_str(), &end, 10);
    // The whole text must parse as a number: "3" loads index 3, while "3b" stops at the b and is
    // looked up as a name. Empty text would parse as 0, so it is ruled out separately.
    if (!nameOrIndex.empty() && end && *end == 0) {
        start(static_cast<int>(idx));
        return;
    }
    auto found = world_->buildList().indexOf(nameOrIndex);
    if (!found) throw engine::LoadError("no scene named '" + nameOrIndex + "' in the " + options_.flow + " build list");
    start(*found);
}

} // namespace game
