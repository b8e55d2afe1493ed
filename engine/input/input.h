#pragma once
// Input as the game reads it: the named touch controls ("Gas", "Reverse", "Left", "Right",
// "Brake"; axes of "SteeringWheel" and "Roll"), named axes ("Mouse X", "Mouse ScrollWheel", ...)
// and the pointer. Devices (keyboard, mouse, game controller, on-screen controls) and scenario
// steps all write into the same state, so every one of them drives the same names.
//
// Sources write held states; the world samples them once a frame (frame step 3) into what
// components read during that frame.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Input : public WorldService {
public:
    /// The input service of the current world (null without one).
    static Input* get();

    // --- what components read (the sampled frame state) -----------------------------------------
    /// A touch button held this frame.
    static bool button(std::string_view name);
    /// A touch control's axis, -1..1 (0 when unknown).
    static float axis(std::string_view control, std::string_view axisName);
    /// A named axis ("Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical").
    static float GetAxis(std::string_view name);
    /// Pointer button (0 left/primary touch, 1 right, 2 middle).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition(); ///< pixels, origin bottom-left

    // --- what sources write (held until changed) -------------------------------------------------
    void setButton(std::string_view name, bool held);
    void setAxis(std::string_view control, std::string_view axisName, float value);
    void setNamedAxis(std::string_view name, float value);
    void addNamedAxisDelta(std::string_view name, float delta); ///< mouse motion, wheel: summed per frame
    void setPointer(const Vec2& pos);
    void setPointerButton(int button, bool down);
    /// Clears every held button and axis (focus lost, scene tests).
    void releaseAll();

    // --- screen ------------------------------------------------------------------------------
    static int screenWidth();
    static int screenHeight();
    void setScreenSize(int w, int h);

    void onInput(World&) override; // samples held -> frame state

private:
    struct Held {
        std::unordered_map<std::string, bool> buttons;
        std::unordered_map<std::string, float> axes;       // "control/axis"
        std::unordered_map<std::string, float> named;      // set values
        std::unordered_map<std::string, float> namedDelta; // summed since last sample
        Vec2 pointer{0};
        bool pointerDown[3] = {false, false, false};
    };
    Held held_;
    Held frame_;
    bool prevDown_[3] = {false, false, false};
    int width_ = 1280, height_ = 720;
};

} // namespace engine
