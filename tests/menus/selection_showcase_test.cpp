// The shipped selection screens of both flows as a player browses them: the card on screen names
// the vehicle shown and says what it is good at, and changes with every step of browsing; the
// showcase camera circles the vehicle slowly at any frame rate, keeps looking at it, stays inside
// the showroom, follows a drag with the secondary button and is not carried off by taps near the
// screen's edges.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "menus/Garage.h"

namespace {

using engine::GameObject;
using engine::Vec3;

std::unique_ptr<game::Session> openScreen(const std::string& flow, int index) {
    game::SessionOptions o;
    o.flow = flow;
    o.memoryStore = true;
    o.assets = SKYBUS_ASSETS_DIR;
    auto s = std::make_unique<game::Session>(o);
    s->world().makeCurrent();
    Garage::Carcounter = 0;
    s->start(index);
    s->world().service<engine::Platform>()->setScreenSize(1280, 720);
    s->world().step(1.0f / 60);
    return s;
}

/// The texts a player can see now (active under an active canvas, not empty).
std::set<std::string> visibleTexts(engine::World& w) {
    std::set<std::string> out;
    w.service<engine::UiSystem>()->visit(w, [&](const engine::UiSystem::Node& n) {
        if (const auto* t = n.object.GetComponent<engine::Text>(); t && t->enabled() && !t->text.empty())
            out.insert(t->text);
    });
    return out;
}

struct Browse {
    const char* flow;
    int index;
    const char* nextButton;
    std::vector<std::string> names; ///< in browsing order, as the card shows them
};
// flow         screen  the ">" button              the vehicles, in order
const Browse kBrowse[] = {
    {"primary", 2, "Canvas/NextButton", {"CITY SKYBUS", "SWIFT SKYBUS", "CITY SKYBUS"}},
    {"alternate",
     2,
     "Canvas/NextCarButton",
     {"MEDIC HATCH", "FIRE CHIEF", "PATROL SEDAN", "RESCUE RANGER", "SKY SPRINTER", "NIGHT HAWK"}},
};

TEST(SelectionScreens, TheCardNamesTheVehicleShownAndWhatItIsGoodAt) {
    for (const Browse& b : kBrowse) {
        auto session = openScreen(b.flow, b.index);
        engine::World& w = session->world();
        std::set<std::string> strengths;
        for (size_t step = 0; step < b.names.size(); ++step) {
            if (step > 0) {
                GameObject* next = w.findPath(b.nextButton);
                ASSERT_NE(next, nullptr) << b.flow;
                ASSERT_TRUE(engine::UiSystem::click(*next->GetComponent<engine::Button>())) << b.flow;
                w.step(1.0f / 60);
            }
            const std::set<std::string> seen = visibleTexts(w);
            for (const std::string& name : b.names)
                EXPECT_EQ(seen.count(name), name == b.names[step] ? 1u : 0u)
                    << b.flow << " step " << step << ": '" << name << "'";
            // The vehicle's own line of strengths: a sentence, one per vehicle, on screen with it.
            std::string strength;
            for (const std::string& t : seen)
                if (t.find(':') != std::string::npos && t.size() > 20 && t.find(' ') != std::string::npos) strength = t;
            EXPECT_FALSE(strength.empty()) << b.flow << " step " << step << ": no line of what it is good at";
            strengths.insert(strength);
        }
        const std::set<std::string> distinct(b.names.begin(), b.names.end());
        EXPECT_EQ(strengths.size(), distinct.size()) << b.flow << ": every vehicle says something of its own";
    }
}

struct Sale {
    const char* flow;
    const char* balanceKey;
    int balance;
    const char* nextButton;
    const char* buyButton;
    const char* priceText; ///< the card's price line of the vehicle for sale
    const char* price;     ///< what it reads before the purchase
};
// flow         balance          the ">" button            buy                the card's price line before
const Sale kSales[] = {
    {"primary", "coin", 500, "Canvas/NextButton", "Canvas/BuyButton", "Showroom/Bus1/InfoCanvas/Info/Price",
     "500 COINS"},
    {"alternate", "SCORE", 0, "Canvas/NextCarButton", "Canvas/Buy2", "Showroom/Car2/InfoCanvas/Info/Price",
     "PRICE 1000"},
};

TEST(SelectionScreens, TheCardSaysOwnedOnceTheVehicleIsBought) {
    for (const Sale& c : kSales) {
        auto session = openScreen(c.flow, 2);
        engine::World& w = session->world();
        if (c.balance) session->store().SetInt(c.balanceKey, c.balance); // the garage fills its own
        auto tap = [&](const char* path) {
            GameObject* b = w.findPath(path);
            ASSERT_TRUE(b && engine::UiSystem::click(*b->GetComponent<engine::Button>())) << c.flow << " " << path;
            w.step(1.0f / 60);
        };
        tap(c.nextButton);
        EXPECT_EQ(visibleTexts(w).count(c.price), 1u) << c.flow;
        tap(c.buyButton);
        w.step(1.0f / 60);
        const GameObject* line = w.findPath(c.priceText);
        ASSERT_NE(line, nullptr) << c.flow;
        EXPECT_EQ(line->GetComponent<engine::Text>()->text, "OWNED") << c.flow;
        EXPECT_EQ(visibleTexts(w).count(c.price), 0u) << c.flow;
    }
}

struct Showcase {
    const char* flow;
    int index;
};
const Showcase kShowcases[] = {{"primary", 2}, {"alternate", 2}};

struct Pace {
    const char* name;
    float dt; ///< 0: irregular
    unsigned seed;
};
const Pace kPaces[] = {{"60 fps", 1.0f / 60, 0}, {"30 fps", 1.0f / 30, 0}, {"irregular with hitches", 0, 7}};

float horizontal(const Vec3& v) { return std::hypot(v.x, v.z); }

TEST(SelectionScreens, TheShowcaseCameraCirclesTheVehicleInsideTheRoom) {
    for (const Showcase& c : kShowcases)
        for (const Pace& p : kPaces) {
            auto session = openScreen(c.flow, c.index);
            engine::World& w = session->world();
            GameObject* cam = w.findPath("Showcase/Main Camera");
            GameObject* wall = w.findPath("Rightwall");
            ASSERT_TRUE(cam && wall) << c.flow;
            const float inside = wall->transform().position().x - 1;
            const Vec3 start = cam->transform().position();
            const float radius = horizontal(start), height = start.y;
            const float startYaw = std::atan2(start.x, start.z);
            unsigned rng = p.seed;
            float elapsed = 0;
            int frame = 0;
            while (elapsed < 20) {
                float dt = p.dt;
                if (dt == 0) {
                    rng = rng * 1103515245u + 12345u;
                    dt = 0.010f + static_cast<float>((rng >> 16) % 41) / 1000.0f; // 10 to 50 ms
                    if (++frame % 97 == 0) dt = 0.25f;                            // a hitch
                }
                w.step(dt);
                elapsed += engine::Time::deltaTime();
                const Vec3 at = cam->transform().position();
                ASSERT_NEAR(horizontal(at), radius, 0.01f) << c.flow << " " << p.name;
                ASSERT_NEAR(at.y, height, 0.01f) << c.flow << " " << p.name;
                ASSERT_LT(std::max(std::abs(at.x), std::abs(at.z)), inside) << c.flow << " " << p.name;
                // Always looking at the vehicle on the turntable.
                const Vec3 f = cam->transform().forward();
                EXPECT_LT(std::abs(f.x * at.z - f.z * at.x) / horizontal(at) / horizontal(f), 0.02f)
                    << c.flow << " " << p.name;
                EXPECT_LT(f.x * at.x + f.z * at.z, 0) << c.flow << " " << p.name;
            }
            // Slowly: a sixth of a turn in twenty seconds (6 degrees a second), whatever the pace.
            const Vec3 end = cam->transform().position();
            float turned = std::remainder(std::atan2(end.x, end.z) - startYaw, 2 * static_cast<float>(M_PI));
            EXPECT_NEAR(std::abs(turned) * 180 / static_cast<float>(M_PI), 6 * elapsed, 1.0f)
                << c.flow << " " << p.name;
        }
}

TEST(SelectionScreens, TheShowcaseFollowsTheSecondaryDragAndIgnoresTheScreenEdges) {
    for (const Showcase& c : kShowcases) {
        auto session = openScreen(c.flow, c.index);
        engine::World& w = session->world();
        engine::Input* in = engine::Input::get();
        GameObject* rig = w.findPath("Showcase");
        ASSERT_NE(rig, nullptr) << c.flow;
        const Vec3 pivot = rig->transform().position();
        // A pointer resting in each corner and a wheel turn: the rig neither pans nor zooms.
        for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(1279, 719), engine::Vec2(0, 719),
                                          engine::Vec2(1279, 0), engine::Vec2(1280, 720)}) {
            in->setPointer(corner);
            in->addNamedAxisDelta("Mouse ScrollWheel", 1);
            for (int i = 0; i < 30; ++i) w.step(1.0f / 30);
            const Vec3 now = rig->transform().position();
            EXPECT_NEAR(now.x - pivot.x, 0, 1e-4f) << c.flow;
            EXPECT_NEAR(now.y - pivot.y, 0, 1e-4f) << c.flow;
            EXPECT_NEAR(now.z - pivot.z, 0, 1e-4f) << c.flow;
        }
        // Secondary button held, the pointer moving: the drag turns it, the slow turn waits.
        const float before = rig->transform().localEulerAngles().y;
        in->setPointer(engine::Vec2(640, 360));
        in->setPointerButton(1, true);
        for (int i = 0; i < 30; ++i) {
            in->addNamedAxisDelta("Mouse X", 0.5f);
            w.step(1.0f / 60);
        }
        in->setPointerButton(1, false);
        w.step(1.0f / 60);
        const float turned = std::remainder(rig->transform().localEulerAngles().y - before, 360.0f);
        EXPECT_GT(std::abs(turned), 10.0f) << c.flow << ": the drag did not turn the showcase";
    }
}

} // namespace

namespace {

struct NoOwner : engine::OverlayOwner {
    void overlayEnded(uint32_t, engine::OverlayEnd) override {}
};

struct HandTurn {
    const char* name;
    const char* pressOn; ///< a button's path, or null for the middle of the screen (open showroom)
    bool adUp;           ///< a full-screen interstitial over the screen
    float byHand;        ///< degrees the drag turns it
};
// what                                 pressed on                 ad up   turned by hand
const HandTurn kHandTurns[] = {
    {"a finger across the showroom", nullptr, false, 45},
    {"a finger that went down on a button", "Canvas/PrevButton", false, 0},
    {"a finger under a full-screen ad", nullptr, true, 0},
};

TEST(SelectionScreens, AFingerDraggedAcrossTheShowroomTurnsItWithTheFinger) {
    for (const Showcase& c : kShowcases)
        for (const HandTurn& h : kHandTurns) {
            auto session = openScreen(c.flow, c.index);
            engine::World& w = session->world();
            engine::Input* in = engine::Input::get();
            GameObject* rig = w.findPath("Showcase");
            ASSERT_NE(rig, nullptr);
            NoOwner owner;
            if (h.adUp) {
                engine::PlatformOverlay ad;
                ad.kind = engine::OverlayKind::Interstitial;
                ad.placement.mode = engine::OverlayPlacement::Mode::FullScreen;
                w.service<engine::PlatformOverlays>()->add(ad, owner);
            }
            engine::Vec2 at(640, 360);
            if (h.pressOn) {
                const engine::Rect r = w.findPath(h.pressOn)->GetComponent<engine::UIRect>()->screenRect();
                at = (r.min + r.max) * 0.5f;
            }
            const float before = rig->transform().localEulerAngles().y;
            constexpr int kFrames = 20;
            in->setTouch(0, at, true);
            w.step(1.0f / 60);
            for (int i = 1; i <= kFrames; ++i) {
                in->setTouch(0, at + engine::Vec2(16.0f * static_cast<float>(i), 0), true); // 320 px in all
                w.step(1.0f / 60);
            }
            in->setTouch(0, at + engine::Vec2(320, 0), false);
            w.step(1.0f / 60);
            // The slow turn goes on in every frame no hand turns it.
            const float slow = h.byHand > 0 ? 6.0f / 60 : 6.0f * (kFrames + 2) / 60;
            const float turned = std::remainder(rig->transform().localEulerAngles().y - before, 360.0f);
            EXPECT_NEAR(turned, h.byHand + slow, 0.5f) << c.flow << ": " << h.name;
        }
}

} // namespace
