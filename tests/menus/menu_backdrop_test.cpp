// What lies behind the shipped menus of both flows, at every landscape shape: rays from the
// showing camera through points all over the screen (corners and edges included) must meet
// something the scene draws. On the open screens a ray that goes down meets the ground before
// the fog has swallowed it (no edge of the world in view); in the showrooms every ray meets a
// wall or the floor (no sky over a wall, no gap at a corner).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/fx/render_settings.h"
#include "engine/platform/platform.h"
#include "game/session.h"

namespace {

using engine::Vec3;

enum class Backdrop { OpenGround, Room };

struct Screen {
    const char* flow;
    int index;
    const char* name;
    Backdrop backdrop;
};
// flow         build index  screen             what should fill the view
const Screen kScreens[] = {
    {"primary", 0, "Loading", Backdrop::OpenGround},
    {"primary", 1, "Mainmenu", Backdrop::OpenGround},
    {"primary", 2, "VehicleSelection", Backdrop::Room},
    {"primary", 3, "LevelSelection", Backdrop::OpenGround},
    {"primary", 6, "Story", Backdrop::OpenGround},
    {"alternate", 0, "Loading", Backdrop::OpenGround},
    {"alternate", 1, "Mainmenu", Backdrop::OpenGround},
    {"alternate", 2, "Garage", Backdrop::Room},
    {"alternate", 3, "LevelSelection", Backdrop::OpenGround},
    {"alternate", 6, "Story", Backdrop::OpenGround},
};

struct Shape {
    int w, h;
    const char* name;
};
const Shape kShapes[] = {{1024, 768, "4:3"}, {1280, 720, "16:9"}, {2340, 1080, "19.5:9"}, {2560, 1080, "21:9"}};

constexpr int kSamples = 12; // rays across and up the screen, edges included

class MenuBackdrop : public ::testing::TestWithParam<Screen> {};

TEST_P(MenuBackdrop, EveryRayMeetsTheSceneAtEveryShape) {
    const Screen& s = GetParam();
    game::SessionOptions o;
    o.flow = s.flow;
    o.memoryStore = true;
    o.assets = SKYBUS_ASSETS_DIR;
    for (const Shape& shape : kShapes) {
        game::Session session(o);
        engine::World& w = session.world();
        w.makeCurrent();
        session.start(s.index);
        w.service<engine::Platform>()->setScreenSize(shape.w, shape.h);
        // Look at the start and later (the showcase has turned a good way round by then; the
        // story still shows).
        for (float seconds : {0.05f, s.backdrop == Backdrop::Room ? 25.0f : 2.0f}) {
            for (float t = 0; t < seconds; t += 0.05f) w.step(0.05f);
            const engine::Camera* cam = engine::Camera::main();
            ASSERT_NE(cam, nullptr) << s.name;
            std::string where = std::string(s.flow) + " " + s.name + " at " + shape.name;
            int misses = 0;
            std::string first;
            for (int i = 0; i <= kSamples; ++i)
                for (int j = 0; j <= kSamples; ++j) {
                    const engine::Vec2 px(static_cast<float>(shape.w) * static_cast<float>(i) / kSamples,
                                          static_cast<float>(shape.h) * static_cast<float>(j) / kSamples);
                    const engine::Camera::Ray ray = cam->ScreenPointToRay(px);
                    const Vec3 p = ray.origin, d = ray.direction;
                    std::string miss;
                    if (s.backdrop == Backdrop::OpenGround) {
                        const engine::GameObject* ground = w.findPath("Ground");
                        const auto* look = w.findObjectOfType<engine::RenderSettings>();
                        ASSERT_TRUE(ground && look) << where;
                        const float extent = 5 * ground->transform().localScale().x;
                        if (d.y >= 0) continue; // the sky
                        const float t = -p.y / d.y;
                        const Vec3 hit = p + d * t;
                        if (t < look->fogEnd && std::max(std::abs(hit.x), std::abs(hit.z)) > extent)
                            miss = "off the ground's edge at " + std::to_string(static_cast<int>(t)) + " m";
                    } else {
                        const engine::GameObject* wall = w.findPath("Rightwall");
                        const engine::GameObject* floor = w.findPath("Floor");
                        ASSERT_TRUE(wall && floor) << where;
                        const float inner = wall->transform().position().x - 0.5f;
                        const float height = wall->transform().localScale().y;
                        ASSERT_GE(5 * floor->transform().localScale().x, inner) << where << ": the floor stops short";
                        // The face the ray leaves the room by: x or z walls, the floor, or the open top.
                        auto exit = [](float from, float dir, float lo, float hi) {
                            if (dir > 0) return (hi - from) / dir;
                            if (dir < 0) return (lo - from) / dir;
                            return INFINITY;
                        };
                        const float tx = exit(p.x, d.x, -inner, inner), tz = exit(p.z, d.z, -inner, inner);
                        const float ty = exit(p.y, d.y, 0, height);
                        if (ty < std::min(tx, tz) && d.y > 0) miss = "over the walls into the sky";
                    }
                    if (!miss.empty() && misses++ == 0)
                        first = "pixel (" + std::to_string(static_cast<int>(px.x)) + ", " +
                                std::to_string(static_cast<int>(px.y)) + "): " + miss;
                }
            EXPECT_EQ(misses, 0) << where << " after " << seconds << " s: " << misses << " rays miss, first " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, MenuBackdrop, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& i) {
                             return std::string(i.param.flow) + "_" + i.param.name;
                         });

} // namespace
