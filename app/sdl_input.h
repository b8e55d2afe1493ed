#pragma once
// SDL's devices onto the engine's Input: keys through KeyBindings, the mouse as pointer 0 plus
// the "Mouse X", "Mouse Y" and "Mouse ScrollWheel" axes, touch fingers as touch pointers (SDL's
// mouse events made up from fingers are ignored, so a finger never counts twice), and game
// controllers: right trigger "Gas", left trigger "Reverse", left stick on the "SteeringWheel"
// axes and the "Horizontal"/"Vertical" axes (and "Left"/"Right" past half way), right stick
// "Roll", A "Brake", X the fly button, Y the car button, Start the pause button, Back closes the
// topmost closable overlay.
//
// It also tells the game which kind of device the player touched last (keys and mouse, fingers,
// a controller), what the keys are called (for hints that name them), feeds the device's
// accelerometer to tilt steering (with the display's landscape orientation) and rumbles the
// controllers for the game's haptic pulses.

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"

namespace app {

class SdlInput {
public:
    explicit SdlInput(engine::KeyBindings bindings) : bindings_(std::move(bindings)) {}
    ~SdlInput();

    /// Opens the controllers already plugged in.
    void openControllers();
    /// Opens the device's accelerometer, if it has one (SDL's sensor subsystem): its readings
    /// then steer by tilt. False when there is none.
    bool openAccelerometer();
    /// Tells `world`'s input the key names of the bindings (the first key bound to each control
    /// or button) and which device to assume before any is touched.
    void attach(engine::World& world, engine::InputDevice assumed);
    /// Rumbles every open controller for `milliseconds` at `strength` (0..1); false when none is
    /// open or none can.
    bool rumble(int milliseconds, float strength);
    size_t controllerCount() const { return controllers_.size(); }
    /// One SDL event; `windowSize` and `drawableSize` map window points to pixels.
    void handle(const SDL_Event& e, engine::World& world, int windowW, int windowH, int pixelW, int pixelH);
    /// Focus lost: every key, button and pointer lets go.
    void releaseAll(engine::World& world);

private:
    void controllerAxis(engine::World& world, SDL_GameControllerAxis axis, float v);
    void controllerButton(engine::World& world, Uint8 button, bool down);

    void tiltReading(engine::World& world, const float accel[3]);

    engine::KeyBindings bindings_;
    std::vector<SDL_GameController*> controllers_;
    SDL_Sensor* accelerometer_ = nullptr;
    float stickX_ = 0, stickY_ = 0;
};

} // namespace app
