// What a player feels on the shipped level: a short pulse at a coin, at each boarding (the
// doctors, the patient) and at a crash (once per crash, not once per contact), none at all with
// vibration switched off in the settings, and a motor that runs the pulses where there is one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/haptics.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"
#include "menus/ModeSelection.h"
#include "shared/progress_keys.h"
#include "tests/common/test_context.h"

namespace {

using engine::HapticEvent;

class LevelHaptics : public ::testing::Test {
protected:
    LevelHaptics() : session(options()), world(session.world()) {
        ModeSelection::boxSelect = ModeSelection::checkSelect = false;
        world.makeCurrent();
        haptics().setMotor([this](int ms, float) {
            felt.push_back(ms);
            return true;
        });
        LevelSelection::Levels = 1;
        world.loadScene(4);
        run(0.5);
    }
    ~LevelHaptics() override { engine::Haptics::allowed = true; }
    static game::SessionOptions options() { return test::headlessOptions(); }
    engine::Haptics& haptics() { return *world.service<engine::Haptics>(); }
    void run(double seconds, float frame = 1 / 30.0f) {
        for (double t = 0; t < seconds; t += frame) world.step(frame);
    }
    engine::GameObject& bus() { return *world.findWithTag("Player"); }
    /// Puts the bus down at `path`'s place (it arrives there, as when driven).
    void moveBusTo(const std::string& path) {
        const engine::Vec3 p = world.findPath(path)->transform().position();
        bus().GetComponent<engine::Rigidbody>()->setPosition(engine::Vec3(p.x, 0.5f, p.z));
        run(0.3);
    }
    /// Taps a button of the settings' controls card.
    void tapCard(const char* name) {
        engine::GameObject* card = world.findPath("Canvas/ControlsPanel");
        card->SetActive(true);
        world.step(1 / 30.0f);
        auto* b = world.findPath(std::string("Canvas/ControlsPanel/Card/") + name)->GetComponent<engine::Button>();
        ASSERT_TRUE(engine::UiSystem::click(*b)) << name;
        card->SetActive(false);
    }
    game::Session session;
    engine::World& world;
    std::vector<int> felt;
};

TEST_F(LevelHaptics, ACoinEachBoardingAndACrashAreFeltOnce) {
    ASSERT_TRUE(felt.empty()) << "nothing at the start";
    moveBusTo("Levels/Level1/Coins/Coin1");
    EXPECT_EQ(haptics().count(HapticEvent::Coin), 1);
    EXPECT_EQ(felt, std::vector<int>{engine::Haptics::milliseconds(HapticEvent::Coin)});

    GameManager::doctorsTriggerCounter = 2; // the doctors' stop fires; they walk aboard
    run(6);
    EXPECT_EQ(haptics().count(HapticEvent::Boarding), 1) << "the doctors are aboard";
    GameManager::triggerCounter = 2; // the patient's stop
    run(14);
    EXPECT_EQ(haptics().count(HapticEvent::Boarding), 2) << "the patient is aboard";

    // A crash: the bus driven into the road works on the opposite kerb; the contacts that follow
    // are the same crash.
    moveBusTo("Levels/Level1/Hazards/Roadworks0");
    run(1);
    EXPECT_EQ(haptics().count(HapticEvent::Crash), 1);
    EXPECT_EQ(haptics().felt(), static_cast<int>(felt.size()));
}

TEST_F(LevelHaptics, VibrationSwitchedOffIsNeverFeltAndTheChoiceIsKept) {
    tapCard("VibrationOff");
    EXPECT_EQ(session.store().GetInt(keys::Haptics, 1), 0);
    moveBusTo("Levels/Level1/Coins/Coin1");
    GameManager::doctorsTriggerCounter = 2;
    run(6);
    EXPECT_TRUE(felt.empty());
    EXPECT_EQ(haptics().count(HapticEvent::Coin), 0);
    tapCard("VibrationOn");
    moveBusTo("Levels/Level1/Coins/Coin0");
    EXPECT_EQ(felt, std::vector<int>{engine::Haptics::milliseconds(HapticEvent::Coin)})
        << "on again from the next pulse";
}

TEST(Haptics, WithoutAMotorNothingRunsAndNothingFails) {
    engine::World world;
    world.makeCurrent();
    auto& h = world.addService(std::make_unique<engine::Haptics>());
    engine::Haptics::pulse(HapticEvent::Crash);
    EXPECT_EQ(h.count(HapticEvent::Crash), 1) << "asked for";
    EXPECT_EQ(h.felt(), 0) << "but the device has no motor";
    h.setMotor([](int, float) { return false; }); // a motor that is not there (a phone without one)
    engine::Haptics::pulse(HapticEvent::Coin);
    EXPECT_EQ(h.felt(), 0);
}

} // namespace
