// The desktop's haptics: a game controller's rumble runs the game's pulses. The controller is a
// test double, SDL's virtual game controller, whose rumble callback records what it is asked;
// the input also tells which device the player used last (the hints name its controls).

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/sdl_input.h"
#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"

namespace {

// Exercises SDL input without hardware or a person at the controls. A virtual controller is
// attached before each test, and its rumble callback appends the two motor strengths to a list
// owned by the fixture. One test links the haptics service to the input's rumble and counts what
// arrives in that list; the other feeds made-up events to the input and reads back the current
// device. The controller must be opened before a rumble can reach it.
struct Rumbles {
    std::vector<std::pair<Uint16, Uint16>> asked;
};

int SDLCALL recordRumble(void* userdata, Uint16 low, Uint16 high) {
    // userdata is the pointer set in SetUp, so the record lands in the running test's fixture.
    static_cast<Rumbles*>(userdata)->asked.emplace_back(low, high);
    // Zero tells SDL that the rumble worked.
    return 0;
}

class ControllerRumble : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL drops controller events while the program has no focused window, and a test has
        // none.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Where SDL has no controller support the test is skipped and not failed. device is still
        // -1 then, so TearDown detaches nothing.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no SDL controllers: " << SDL_GetError();
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        // SDL keeps this address for as long as the device is attached, so the fixture must
        // outlive it; TearDown detaches first.
        d.userdata = &rumbles;
        d.Rumble = recordRumble;
        device = SDL_JoystickAttachVirtualEx(&d);
        if (device < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
    }
    void TearDown() override {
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
    app::SdlInput input(engine::KeyBindings::defaults());
    // The virtual device is already attached here, which shows that attaching alone is not enough.
    EXPECT_FALSE(input.rumble(30, 1)) << "no controller open yet";
    input.openControllers();
    ASSERT_EQ(input.controllerCount(), 1u);
    input.attach(world, engine::InputDevice::Keys);
    auto* haptics = world.service<engine::Haptics>();
    ASSERT_NE(haptics, nullptr);
    // The lambda holds input by reference, so pulses may be sent only while input is alive.
    haptics->setMotor([&](int ms, float strength) { return input.rumble(ms, strength); });

    engine::Haptics::pulse(engine::HapticEvent::Crash);
    ASSERT_EQ(rumbles.asked.size(), 1u);
    // Both strengths at zero would be SDL's request to stop. The sum is taken as int, so two large
    // 16-bit values cannot wrap to zero.
    EXPECT_GT(rumbles.asked[0].first + rumbles.asked[0].second, 0) << "a rumble, not a stop";
    EXPECT_EQ(haptics->felt(), 1);

    engine::Haptics::allowed = false; // vibration off in the settings
    world.step(1.0f);
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    EXPECT_EQ(rumbles.asked.size(), 1u);
    // The flag is static and outlives this world, so it has to be true again for whatever runs
    // next.
    engine::Haptics::allowed = true;
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    EXPECT_EQ(rumbles.asked.size(), 2u);
}

TEST_F(ControllerRumble, TheDeviceInUseIsTheOneTouchedLast) {
    engine::World world;
    world.makeCurrent();
    engine::installEngineServices(world);
    app::SdlInput input(engine::KeyBindings::defaults());
    input.attach(world, engine::InputDevice::Touch);
    EXPECT_EQ(engine::Input::device(), engine::InputDevice::Touch) << "what the platform suggests first";
    SDL_Event e{};
    struct Case {
        Uint32 type;
        engine::InputDevice device;
    };
    // event                   device named after it
    const Case cases[] = {{SDL_KEYDOWN, engine::InputDevice::Keys},
                          {SDL_CONTROLLERBUTTONDOWN, engine::InputDevice::Controller},
                          {SDL_FINGERDOWN, engine::InputDevice::Touch},
                          {SDL_MOUSEBUTTONDOWN, engine::InputDevice::Keys}};
    for (const Case& c : cases) {
        // SDL_Event is a union, so it is cleared for each case and only the member that belongs to
        // the type is filled in.
        e = SDL_Event{};
        e.type = c.type;
        if (c.type == SDL_KEYDOWN) e.key.keysym.sym = SDLK_w;
        if (c.type == SDL_MOUSEBUTTONDOWN) e.button.button = SDL_BUTTON_LEFT;
        if (c.type == SDL_CONTROLLERBUTTONDOWN) e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
        input.handle(e, world, 1280, 720, 1280, 720);
        // Each row names another device than the one before it, starting from Touch, so an event
        // that was ignored would show.
        EXPECT_EQ(engine::Input::device(), c.device) << "event " << c.type;
    }
    // The last event was a mouse click, which counts as Keys, so the labels are those of the
    // keyboard.
    EXPECT_EQ(engine::Input::keyLabel("FlyButton"), "F");
    EXPECT_EQ(engine::Input::keyLabel("Gas"), "W");
}

} // namespace
