#pragma once
// A small game for the vehicle tests: the engine services on a memory store, the test bus
// (tests/vehicle/resources/Skybus.json) on a flat floor with its touch controls, fly and car
// buttons and chase camera (scenes/drive.json), or an empty world for objects built in code.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "game/session.h"
#include "tests/common/test_context.h"

namespace vehicle_test {

class VehicleFixture : public ::testing::Test, protected test::HeadlessGame {
protected:
    VehicleFixture() {
        world.setAssetsRoot(SKYBUS_TESTS_DIR "/vehicle");
        world.makeCurrent();
    }

    /// The bus on the floor, started (one frame of 0 s runs Start without a physics step).
    void loadDrive() {
        world.loadSceneFileNow(SKYBUS_TESTS_DIR "/vehicle/scenes/drive.json");
        world.step(0);
    }

    engine::Input& input() { return *world.service<engine::Input>(); }
    void hold(const char* button, bool on = true) { input().setButton(button, on); }

    /// Frames of `dt` (one physics step each at the default 0.02 s) for `seconds`.
    void run(float seconds, float dt = 0.02f) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) world.step(dt);
    }

    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* c = obj(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }

    int errorLines() const { return log.errorCount(); }

    engine::LogCapture log;
};

/// Heading of a transform in degrees, -180..180: 0 along +Z, positive towards +X (right).
inline float heading(const engine::Vec3& forward) { return std::atan2(forward.x, forward.z) * engine::math::kRad2Deg; }

} // namespace vehicle_test
