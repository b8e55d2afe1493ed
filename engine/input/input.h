#pragma once
// Input as the game reads it: the named touch controls ("Gas", "Reverse", "Left", "Right",
// "Brake"; axes of "SteeringWheel" and "Roll"), named axes ("Mouse X", "Mouse ScrollWheel", ...)
// and the pointer. Devices (keyboard, mouse, game controller, on-screen controls) and scenario
// steps all write into the same state, so every one of them drives the same names.
//
// Sources write held states; the world samples them once a frame (frame step 3) into what
// components read during that frame. A button pressed and released again between two samples
// still reads as held for one frame, so a quick tap is never lost.
//
// On-screen touch controls are UI objects (TouchControl); the UI service hit-tests the pointers
// right after the sample, in the same step 3, and adds the controls it finds held to this
// frame's state (touchButton / touchAxis). Those never persist: a control the UI does not report
// in a frame reads released in that frame, whatever else held it before.
//
// Lookups by name take string_view and never allocate; a source writing a name for the first
// time adds it (an allocation once per name), later writes and every read only look it up.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/tilt.h"

namespace engine {

/// The edges of a screen that hold a notch, rounded corners or a home bar: nothing tappable or
/// readable goes there. Pixels.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

/// The margins a phone of this shape keeps clear when held in landscape (either way round, so
/// both sides): tall phones (2:1 and longer) have a notch or a camera hole on one side, rounded
/// corners and a home bar; shorter screens none. Given the screen in pixels and its pixels per
/// CSS pixel. Desktop windows of those shapes use it too, so they look as a phone would.
ScreenInsets phoneSafeInsets(int width, int height, float pixelRatio);
/// The kind of device the player used last: what hints and the settings card name.
enum class InputDevice { Touch, Keys, Controller };

/// One write of a source, as a recording of the player keeps it: the same writes made again in
/// the same order between the same two frames give the same frames. Names are valid during the
/// call only.
struct InputWrite {
    enum class Kind { Button, Axis, NamedAxis, NamedDelta, Pointer, PointerButton, Touch, ReleaseAll, Device, Tilt };
    Kind kind = Kind::Button;
    std::string_view name{};   ///< Button, Axis (the control), NamedAxis, NamedDelta
    std::string_view axis{};   ///< Axis
    float x = 0, y = 0, z = 0; ///< the value (x), a position (x, y) or the tilt's up (x, y, z)
    int id = 0;                ///< PointerButton: button; Touch: finger; Device: the device; Tilt: screen angle
    bool down = false;         ///< Button, PointerButton, Touch
};

class Input : public WorldService {
public:
    /// The input service of the current world (null without one).
    static Input* get();

    // --- what components read (the sampled frame state) -----------------------------------------
    /// A touch button held this frame.
    static bool button(std::string_view name);
    /// A touch control's axis, -1..1 (0 when unknown).
    static float axis(std::string_view control, std::string_view axisName);
    /// A named axis ("Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical"): the
    /// value set by a source plus every delta added since the previous sample.
    static float GetAxis(std::string_view name);
    /// Pointer button (0 left/primary touch, 1 right, 2 middle).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition(); ///< pixels, origin bottom-left

    /// One pointer as the UI sees it this frame: index 0 is the mouse's primary button, the
    /// others are touch fingers. `pressed`/`released` are the edges since the previous sample
    /// (both can be true for a tap that began and ended between two samples).
    struct Pointer {
        int id = -1; ///< -1 for the mouse, else the finger id given by the source
        Vec2 position{0};
        bool down = false;
        bool pressed = false;
        bool released = false;
        bool inUse = false; ///< false for an empty touch slot
    };
    static constexpr int kMaxTouches = 10;
    static constexpr int kMaxPointers = kMaxTouches + 1;
    const std::array<Pointer, kMaxPointers>& pointers() const { return framePointers_; }

    // --- what sources write (held until changed) -------------------------------------------------
    void setButton(std::string_view name, bool held);
    void setAxis(std::string_view control, std::string_view axisName, float value);
    void setNamedAxis(std::string_view name, float value);
    void addNamedAxisDelta(std::string_view name, float delta); ///< mouse motion, wheel: summed per frame
    void setPointer(const Vec2& pos);
    void setPointerButton(int button, bool down);
    /// A touch finger moved, went down or lifted (pixels, origin bottom-left). Fingers beyond
    /// kMaxTouches at once are ignored until one lifts.
    void setTouch(int fingerId, const Vec2& pos, bool down);
    /// Clears every held button and axis (focus lost, scene tests). Pointers and fingers go up
    /// without a release edge, so a press in progress is cancelled rather than clicked.
    void releaseAll();
    /// A reading of the device's tilt (TiltSteering::setReading), from the accelerometer or the page.
    void setTiltReading(const Vec3& up, int screenAngle);
    /// Called with every write above (and setDevice) as it is made; empty: none.
    void observeWrites(std::function<void(const InputWrite&)> observer) { observer_ = std::move(observer); }

    // --- on-screen controls: this frame only (called by the UI service after the sample) ---------
    void touchButton(std::string_view name);
    void touchAxis(std::string_view control, std::string_view axisName, float value);

    // --- the device in use, its names, tilt ------------------------------------------------------
    /// The kind of device the player touched last (the app reports it; before anything is touched,
    /// what the platform suggests: touch in a phone's browser, keys on a desktop).
    static InputDevice device();
    void setDevice(InputDevice d);
    /// What the keyboard calls a control or an on-screen button ("FlyButton" -> "F"), as the key
    /// bindings have it; `name` itself when no key is bound.
    static std::string keyLabel(std::string_view name);
    void setKeyLabel(std::string_view name, std::string_view label);

    /// Tilt steering (see tilt.h). While enabled, each sample sets the axis "Horizontal" of
    /// control "Tilt" from it; while not, that axis reads 0.
    TiltSteering& tilt() { return tilt_; }
    const TiltSteering& tilt() const { return tilt_; }
    void setTiltEnabled(bool on) { tiltEnabled_ = on; }
    bool tiltEnabled() const { return tiltEnabled_; }

    // --- screen ------------------------------------------------------------------------------
    static int screenWidth();
    static int screenHeight();
    void setScreenSize(int w, int h); ///< sizes below 1 pixel become 1
    int width() const { return width_; }
    int height() const { return height_; }
    /// Pixels per CSS pixel: the page's device pixel ratio in a browser, the display's DPI / 96
    /// on a desktop (at least 1). Sizes meant for a finger are given in CSS pixels and scaled
    /// by it. Values below 0.5 become 0.5.
    void setPixelRatio(float ratio);
    float pixelRatio() const { return pixelRatio_; }
    static float screenPixelRatio(); ///< of the current world's input (1 without one)
    /// The screen's unsafe edges (pixels); negative values become 0.
    void setSafeInsets(const ScreenInsets& insets);
    const ScreenInsets& safeInsets() const { return safeInsets_; }

    void onInput(World&) override; // samples held -> frame state

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

    struct ButtonState {
        bool held = false;
        bool tapped = false; // went down since the last sample (kept even if released again)
        bool frame = false;
        bool touched = false; // held by an on-screen control this frame
    };
    struct AxisState {
        float held = 0;
        float delta = 0; // named axes only: summed since the last sample
        float frame = 0;
        float touch = 0;
        bool touched = false;
    };
    struct PointerHeld {
        int id = -1;
        Vec2 position{0};
        bool down = false;
        bool pressed = false;
        bool released = false;
        bool inUse = false;
    };

    size_t buttonSlot(std::string_view name);
    size_t axisSlot(NameIndex& index, std::vector<AxisState>& states, std::string_view key);
    const ButtonState* findButton(std::string_view name) const;
    const AxisState* findControlAxis(std::string_view control, std::string_view axisName) const;
    AxisState* controlAxisSlot(std::string_view control, std::string_view axisName);
    static void pressEdge(PointerHeld& p, bool down);

    NameIndex buttonIndex_, axisIndex_, namedIndex_;
    std::vector<ButtonState> buttons_;
    std::vector<AxisState> axes_;  // "control<US>axis"
    std::vector<AxisState> named_; // set values + summed deltas

    // Slot 0: the mouse's primary button; 1..kMaxTouches: fingers. Buttons 1 and 2 of the mouse
    // are kept apart (they do not drive the UI).
    std::array<PointerHeld, kMaxPointers> heldPointers_{};
    std::array<Pointer, kMaxPointers> framePointers_{};
    PointerHeld mouseExtra_[2]{};
    bool frameMouseDown_[3] = {false, false, false};
    bool frameMousePressed_[3] = {false, false, false};
    bool frameMouseReleased_[3] = {false, false, false};
    Vec2 heldMouse_{0};
    Vec2 frameMouse_{0};
    int width_ = 1280, height_ = 720;
    float pixelRatio_ = 1;
    ScreenInsets safeInsets_;
    InputDevice device_ = InputDevice::Keys;
    std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> keyLabels_;
    TiltSteering tilt_;
    bool tiltEnabled_ = false;
    std::function<void(const InputWrite&)> observer_;
};

} // namespace engine
