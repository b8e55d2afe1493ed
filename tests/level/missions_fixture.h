#pragma once
// The mission level for the stop, goal and camera tests: tests/level/scenes/missions_level.json,
// a level scene with the three passenger stops laid out along +Z (doctors at z 20, patient at
// z 50, hospital at z 80) and a bus without gravity that the tests drive by setting its velocity.

#include <functional>
#include <string>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "level_fixture.h"
#include "menus/LevelSelection.h"
#include "shared/progress_keys.h"

namespace level_test {

class MissionsFixture : public LevelFixture {
protected:
    /// Loads the mission level with `level` chosen and runs its first frame.
    void enterLevel(int level) {
        LevelSelection::Levels = level;
        world.time().timeScale = 1;
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/level/scenes/missions_level.json", kLevel, "Level");
        world.step(0.02f);
    }
    /// Adds objects (scene JSON text) to the running level.
    void addObjects(const std::string& json) { world.addSceneJson(engine::Json::parse(json)); }

    engine::GameObject& bus() { return obj("Vehicles/Bus"); }
    engine::Rigidbody& body() { return *bus().GetComponent<engine::Rigidbody>(); }
    engine::Collider& busCollider() { return *bus().GetComponent<engine::Collider>(); }
    bool held() { return body().isKinematic(); }
    /// Drives the bus along Z at `speed` m/s (negative: backwards).
    void drive(float speed) { body().setVelocity({0, 0, speed}); }
    float busZ() { return bus().transform().position().z; }

    /// Steps 0.02 s frames until `done` holds; false when `maxSeconds` pass first.
    bool runUntil(const std::function<bool()>& done, float maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds / 0.02f); ++i) {
            if (done()) return true;
            world.step(0.02f);
        }
        return done();
    }
    bool gone(const std::string& path) { return world.findPath(path) == nullptr; }
    int coins() { return session.store().GetInt(keys::coin, 0); }
    template <class T>
    T& component(const std::string& path) {
        T* c = obj(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << "no component on " << path;
        return *c;
    }
};

} // namespace level_test
