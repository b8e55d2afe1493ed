// The desktop's haptics: a game controller's rumble runs the game's pulses. The controller is a
// test double, SDL's virtual game controller, whose rumble callback records what it is asked.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"

namespace {

// Holds the low and high motor strengths of each request in the order they came, so that tests can
// check their number as well as their values.
struct Rumbles {
    std::vector<std::pair<Uint16, Uint16>> asked;
};

// SDL calls this with the userdata pointer of the device description. Returning 0 tells SDL that
// the rumble worked.
int SDLCALL recordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<Rumbles*>(userdata)->asked.emplace_back(low, high);
    return 0;
}

class ControllerRumble : public ::testing::Test {
protected:
    void SetUp() override {
        // Lets SDL report controller events without a focused window, which this test does not
        // have.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL controllers: " << SDL_GetError();
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        // SDL keeps this pointer for as long as the device is attached. TearDown detaches the
        // device before the fixture's members go.
        d.userdata = &rumbles;
        d.Rumble = recordRumble;
        device = SDL_JoystickAttachVirtualEx(&d);
        if (device < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    }
    void TearDown() override {
        // The index is still negative if SetUp skipped before a device was attached, and then
        // there is nothing to detach.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    Rumbles rumbles;
    int device = -1;
};

TEST_F(ControllerRumble, TheGamesPulsesRumbleTheControllerAndOnlyWhileAllowed) {
    engine::World world;
    world.makeCurrent();
    engine::installEngineServices(world);
    auto* haptics = world.service<engine::Haptics>();
    ASSERT_NE(haptics, nullptr);
    haptics->setMotor(engine::Haptics::rumbleControllers);
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    EXPECT_TRUE(rumbles.asked.empty()) << "a controller the game has not opened is left alone";
    EXPECT_EQ(haptics->felt(), 0);

    SDL_GameController* pad = SDL_GameControllerOpen(device); // as the app opens one plugged in
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    world.step(1.0f); // a later moment
    engine::Haptics::pulse(engine::HapticEvent::Crash);
    ASSERT_EQ(rumbles.asked.size(), 1u);
    EXPECT_EQ(rumbles.asked[0].first, 0xFFFF) << "a crash is the strongest";
    EXPECT_EQ(haptics->felt(), 1);

    engine::Haptics::allowed = false; // vibration off in the settings
    world.step(1.0f);
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    EXPECT_EQ(rumbles.asked.size(), 1u);
    // The flag is static and would outlive this test, so it has to be turned on again. The pulse
    // right after it is felt, so the refused one did not hold it back.
    engine::Haptics::allowed = true;
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    ASSERT_EQ(rumbles.asked.size(), 2u);
    // The second value is the high-frequency motor, where the crash was checked on the low one.
    EXPECT_LT(rumbles.asked[1].second, 0xFFFF) << "a coin is a light pulse";
    SDL_GameControllerClose(pad);
}

} // namespace
