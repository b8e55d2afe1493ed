#pragma once
// SDL's devices onto the engine's Input: keys through KeyBindings, the mouse as pointer 0 plus
// the "Mouse X", "Mouse Y" and "Mouse ScrollWheel" axes, touch fingers as touch pointers (SDL's
// mouse events made up from fingers are ignored, so a finger never counts twice), and game
// controllers: right trigger "Gas", left trigger "Reverse", left stick on the "SteeringWheel"
// axes and the "Horizontal"/"Vertical" axes (and "Left"/"Right" past half way), right stick
// "Roll", A "Brake", X the fly button, Y the car button, Start the pause button, Back closes the
// topmost closable overlay.

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/key_bindings.h"

namespace app {

class SdlInput {
public:
    explicit SdlInput(engine::KeyBindings bindings) : bindings_(std::move(bindings)) {}
    ~SdlInput();

    /// Opens the controllers already plugged in.
    void openControllers();
    /// One SDL event; `windowSize` and `drawableSize` map window points to pixels.
    void handle(const SDL_Event& e, engine::World& world, int windowW, int windowH, int pixelW, int pixelH);
    /// Focus lost: every key, button and pointer lets go.
    void releaseAll(engine::World& world);

private:
    void controllerAxis(engine::World& world, SDL_GameControllerAxis axis, float v);
    void controllerButton(engine::World& world, Uint8 button, bool down);

    engine::KeyBindings bindings_;
    std::vector<SDL_GameController*> controllers_;
    float stickX_ = 0, stickY_ = 0;
};

} // namespace app
