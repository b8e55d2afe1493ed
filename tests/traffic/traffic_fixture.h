#pragma once
// A small game for the traffic tests: the engine services on a memory store and the shipped
// assets (car prefabs and the "FamilyCarTyre" wheel come from assets/resources). Scenes are
// built from JSON in the test; `floor()` is a flat 400 m ground on layer 0.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/session.h"
#include "tests/common/test_context.h"
#include "traffic/ISMART.h"
#include "traffic/WayRoad.h"

namespace traffic_test {

using engine::Json;
using engine::Vec3;

class TrafficFixture : public ::testing::Test, protected test::HeadlessGame {
public:
    TrafficFixture() {
        world.setAssetsRoot(SKYBUS_ASSETS_DIR);
        world.makeCurrent();
    }

    static Json floor() {
        return {{"name", "Ground"},
                {"position", {0, -5, 0}},
                {"components", Json::array({{{"type", "BoxCollider"}, {"size", {400, 10, 400}}}})}};
    }
    /// A road object whose children are the given points.
    static Json road(const std::string& name, const std::vector<Vec3>& points) {
        Json children = Json::array();
        for (size_t i = 0; i < points.size(); ++i)
            children.push_back(
                {{"name", "P" + std::to_string(i)}, {"position", {points[i].x, points[i].y, points[i].z}}});
        return {{"name", name}, {"components", Json::array({{{"type", "WayRoad"}}})}, {"children", children}};
    }
    /// A car prefab instance; `ismart` overrides fields of its driver, `body` of its Rigidbody.
    static Json car(const std::string& prefab, const std::string& name, Vec3 pos, float yaw = 0,
                    Json ismart = Json::object(), Json body = Json::object()) {
        Json over = Json::object();
        if (!ismart.empty()) over["ISMART"] = ismart;
        if (!body.empty()) over["Rigidbody"] = body;
        Json j = {{"prefab", prefab}, {"name", name}, {"position", {pos.x, pos.y, pos.z}}, {"euler", {0, yaw, 0}}};
        if (!over.empty()) j["overrides"] = {{".", over}};
        return j;
    }
    /// A static box on `layer`.
    static Json box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0, const std::string& tag = "Untagged") {
        return {{"name", name},
                {"tag", tag},
                {"layer", layer},
                {"position", {pos.x, pos.y, pos.z}},
                {"components", Json::array({{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}})}};
    }

    /// Adds the objects, then one frame of 0 s runs their Start without a physics step.
    void build(Json objects) {
        world.addSceneJson(Json{{"objects", std::move(objects)}});
        world.step(0);
    }

    void run(float seconds, float dt = 0.02f) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) world.step(dt);
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }

    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    ISMART& driver(const std::string& path) {
        auto* c = obj(path).GetComponent<ISMART>();
        if (!c) throw std::runtime_error("no ISMART on " + path);
        return *c;
    }
    engine::WheelCollider& wheelOf(ISMART& car, size_t i) {
        if (i >= car.m_Wheels.size() || !car.m_Wheels[i]) throw std::runtime_error("no wheel");
        return *car.m_Wheels[i].get();
    }

    int errorLines() const { return log.errorCount(); }

    engine::LogCapture log;
};

} // namespace traffic_test
