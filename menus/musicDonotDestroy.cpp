#include "menus/musicDonotDestroy.h"

#include <vector>

#include "engine/core/world.h"

namespace {
constexpr int kQuietScene = 5; // build index where the music plays low
constexpr float kQuietVolume = 0.1f;
constexpr float kVolume = 0.5f;
} // namespace

void musicDonotDestroy::Awake() {
    std::vector<engine::GameObject*> found;
    world().findAllWithTag("music", found);
    // Finds skip objects already marked for destruction, so when one scene holds two copies the
    // first removes itself and the second, then alone, is kept.
    if (found.size() >= 2) world().destroy(gameObject());
    world().dontDestroyOnLoad(gameObject());
}

void musicDonotDestroy::Update() {
    engine::AudioSource* source = music.get();
    if (!source) return;
    source->volume = world().activeSceneIndex() == kQuietScene ? kQuietVolume : kVolume;
}

void musicDonotDestroy::reflect(engine::TypeBuilder<musicDonotDestroy>& t) {
    t.field("music", &musicDonotDestroy::music).required();
}
