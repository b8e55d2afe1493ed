// Scene loads: requested ones at the start of a frame, immediate ones, and the switch itself.
#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world.h"
#include "engine/store/store.h"

namespace engine {

// --- scenes ----------------------------------------------------------------------------------------

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size())) {
        Debug::LogError("LoadScene: build index " + std::to_string(buildIndex) + " is not in the " +
                        (buildList_.flow.empty() ? std::string("current") : buildList_.flow) + " build list (" +
                        std::to_string(buildList_.scenes.size()) + " scenes)");
        return;
    }
    pendingLoad_ = PendingLoad{buildIndex, buildList_.scenes[static_cast<size_t>(buildIndex)].file,
                               buildList_.scenes[static_cast<size_t>(buildIndex)].name};
}

void World::loadScene(std::string_view name) {
    auto idx = buildList_.indexOf(name);
    if (!idx) {
        Debug::LogError("LoadScene: no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    loadScene(*idx);
}

void World::loadSceneFile(const std::filesystem::path& file) { pendingLoad_ = PendingLoad{-1, file, {}}; }

void World::performPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad p = std::move(*pendingLoad_);
    pendingLoad_.reset();
    try {
        loadSceneFileNow(p.file, p.index, p.name);
        loadFailure_.clear();
    } catch (const LoadError& e) {
        loadFailure_ = e.what();
        Debug::LogError(loadFailure_ + " (staying on scene '" + sceneName_ + "')");
    }
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.scenes.size()))
        throw LoadError("build index " + std::to_string(buildIndex) + " is not in the build list");
    const auto& e = buildList_.scenes[static_cast<size_t>(buildIndex)];
    loadSceneFileNow(e.file, buildIndex, e.name);
}

void World::loadSceneFileNow(const std::filesystem::path& file, int buildIndex, std::string name) {
    std::filesystem::path full = file.is_absolute() ? file : assetsRoot_ / file;
    std::vector<GameObject*> roots = SceneLoader(*this).buildScene(full);
    if (name.empty()) name = full.stem().string();
    replaceScene(std::move(roots), buildIndex, std::move(name));
}

void World::addSceneJson(const Json& doc, const std::string& file) {
    goLive(SceneLoader(*this).buildSceneJson(doc, file));
}

void World::replaceScene(std::vector<GameObject*> newRoots, int index, std::string name) {
    if (store_) store_->commit();
    pendingLoad_.reset();
    // Handles, not pointers: an OnDestroy below may destroy another root of the old scene.
    std::vector<Ref<GameObject>> old;
    for (GameObject* r : roots())
        if (!r->keep_) old.push_back(Ref<GameObject>(r));
    // Last root first, children last first, as objects were created: each list is then trimmed
    // at its end. (Every list also lets an object leave from its middle without a search.)
    for (auto ref = old.rbegin(); ref != old.rend(); ++ref)
        if (GameObject* r = ref->get()) destroyTree(*r);
    // Delayed destroys of kept objects still happen; those of the old scene read empty now.
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.obj; });
    sceneIndex_ = index;
    sceneName_ = std::move(name);
    goLive(newRoots);
    for (auto* s : serviceOrder_) s->onSceneLoaded(*this);
}

void World::requestQuit() { quitRequested_ = true; }

void World::quit() {
    std::vector<Component*> all;
    for (auto& o : objects_)
        if (o->live_)
            for (auto& c : o->components_) all.push_back(c.get());
    std::sort(all.begin(), all.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (Component* c = r.get(); c && c->awoken_) c->OnApplicationQuit();
    for (auto* s : serviceOrder_) s->onQuit(*this);
    if (store_) store_->commit();
    quitRequested_ = true;
}

} // namespace engine
