/*
 * Turns SDL events into changes on the engine's Input service. The window's frame loop passes in
 * the events it doesn't use itself, and handle() sorts them by type, brings positions and axis
 * values into the engine's ranges and leaves controller events to controllerAxis() and
 * controllerButton(). Nearly every method looks Input up in the world it is given and does nothing
 * if that world has none. The object owns the SDL handles it opens, so it must be destroyed while
 * SDL is still running; the window resets it before SDL_Quit.
 */
#include "app/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/input/key_bindings.h"
#include "engine/platform/haptics.h"
#include "engine/platform/overlays.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {

// Compared with a trigger's 0..1 travel: a raw reading of 9830 is still off, 9831 is on.
constexpr float kTriggerOn = 0.3f;
constexpr float kDeadZone = 0.15f;

// The dead zone is subtracted and the rest stretched back to full range, so output starts near 0
// at the zone's edge instead of jumping to 0.15. Raw 16384 is about 0.5 and gives (0.5 - 0.15) /
// 0.85, about 0.41. Raw -32768 falls just below -1 and is clamped.
float stick(Sint16 raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < kDeadZone) return 0;
    return (v - std::copysign(kDeadZone, v)) / (1 - kDeadZone);
}

// Tries the names in order and stops at the first click that UiSystem accepts, so one press clicks
// one button at most. A name with no object, or whose object has no Button, is passed over.
template <class Names>
void clickFirst(engine::World& world, const Names& names) {
    for (const auto& name : names) {
        engine::GameObject* obj = world.find(name);
        engine::Button* b = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (b && engine::UiSystem::click(*b)) return;
    }
}

} // namespace

SdlInput::~SdlInput() {
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    if (accelerometer_) SDL_SensorClose(accelerometer_);
}

void SdlInput::attach(engine::World& world, engine::InputDevice assumed) {
    engine::Input* in = world.service<engine::Input>();
    if (!in) return;
    in->setDevice(assumed);
    bindings_.nameKeys(*in); // as the player's bindings file has them
}

bool SdlInput::openAccelerometer() {
    // A second call keeps the handle already open.
    if (accelerometer_) return true;
    // The window's SDL_Init leaves the sensor subsystem out, so it is started here on first need.
    if (!(SDL_WasInit(SDL_INIT_SENSOR) & SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            if (accelerometer_) return true;
        }
    return false;
}

void SdlInput::tiltReading(engine::World& world, const float accel[3]) {
    engine::Input* in = world.service<engine::Input>();
    if (!in) return;
    // At rest the accelerometer reads the push against gravity: up, in the device's frame. The
    // display's orientation says which landscape the picture is in.
    int angle = 90;
    switch (SDL_GetDisplayOrientation(0)) {
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: angle = 270; break;
    case SDL_ORIENTATION_PORTRAIT: angle = 0; break;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: angle = 180; break;
    // Plain landscape and an unknown orientation both keep 90.
    default: break;
    }
    in->setTiltReading(engine::Vec3(accel[0], accel[1], accel[2]), angle);
}

bool SdlInput::rumble(int milliseconds, float strength) {
    // With no controller open the haptics call is skipped and the answer is false; the window's
    // motor callback combines it with the phone's own vibration.
    return !controllers_.empty() && engine::Haptics::rumbleControllers(milliseconds, strength);
}

void SdlInput::openControllers() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_.push_back(c);
}

// Runs on loss of focus and also when a controller is unplugged.
void SdlInput::releaseAll(engine::World& world) {
    if (engine::Input* in = world.service<engine::Input>()) {
        bindings_.releaseAll(*in);
        in->releaseAll();
    }
    stickX_ = stickY_ = 0;
}

// Expects v already normalised by handle(): triggers 0..1, sticks -1..1 with the dead zone taken
// out.
void SdlInput::controllerAxis(engine::World& world, SDL_GameControllerAxis axis, float v) {
    engine::Input* in = world.service<engine::Input>();
    if (!in) return;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in->setButton("Gas", v > kTriggerOn); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in->setButton("Reverse", v > kTriggerOn); break;
    case SDL_CONTROLLER_AXIS_LEFTX:
        stickX_ = v;
        in->setAxis("SteeringWheel", "Horizontal", v);
        in->setNamedAxis("Horizontal", v);
        // Both buttons are set on every motion, so a stick coming back to the middle releases
        // them. Since v is rescaled, 0.5 here means a physical deflection of 0.5 * 0.85 + 0.15 =
        // 0.575.
        in->setButton("Left", v < -0.5f);
        in->setButton("Right", v > 0.5f);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        stickY_ = -v; // SDL's stick y grows downwards
        in->setAxis("SteeringWheel", "Vertical", -v);
        in->setNamedAxis("Vertical", -v);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX: in->setAxis("Roll", "Horizontal", v); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: in->setAxis("Roll", "Vertical", -v); break;
    default: break;
    }
}

// Only the brake follows press and release; the other buttons act on the press alone, so letting
// go doesn't click twice.
void SdlInput::controllerButton(engine::World& world, Uint8 button, bool down) {
    engine::Input* in = world.service<engine::Input>();
    if (!in) return;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: in->setButton("Brake", down); break;
    case SDL_CONTROLLER_BUTTON_X:
        if (down) clickFirst(world, std::initializer_list<const char*>{"flyButton", "FlyButton"});
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        if (down) clickFirst(world, std::initializer_list<const char*>{"CarButton", "carButton"});
        break;
    case SDL_CONTROLLER_BUTTON_START:
        if (down) clickFirst(world, engine::KeyBindings::pauseKeyTargets());
        break;
    case SDL_CONTROLLER_BUTTON_BACK:
        if (down)
            if (auto* o = world.service<engine::PlatformOverlays>()) o->closeTop();
        break;
    default: break;
    }
}

void SdlInput::handle(const SDL_Event& e, engine::World& world, int windowW, int windowH, int pixelW, int pixelH) {
    engine::Input* in = world.service<engine::Input>();
    if (!in) return;
    // Window units become drawable pixels with y growing upwards. For an 800 x 600 window with a
    // 1600 x 1200 drawable, (100, 50) becomes (200, 1200 - 100) = (200, 1100). The minimum of 1
    // avoids dividing by zero.
    const float sx = static_cast<float>(pixelW) / static_cast<float>(std::max(windowW, 1));
    const float sy = static_cast<float>(pixelH) / static_cast<float>(std::max(windowH, 1));
    auto toPixels = [&](int x, int y) {
        return engine::Vec2(static_cast<float>(x) * sx, static_cast<float>(pixelH) - static_cast<float>(y) * sy);
    };
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key counts as one press.
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down) in->setDevice(engine::InputDevice::Keys);
        // Escape that closes an overlay stops here; with nothing to close it goes on to the
        // bindings like any other key.
        if (down && e.key.keysym.sym == SDLK_ESCAPE)
            if (auto* o = world.service<engine::PlatformOverlays>(); o && o->closeTop()) break; // the back key
        bindings_.keyChanged(SDL_GetKeyName(e.key.keysym.sym), down, *in, world);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in->setPointer(toPixels(e.motion.x, e.motion.y));
        in->addNamedAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * 0.1f);
        // yrel grows downwards, so it is negated to match the pointer's upward y.
        in->addNamedAxisDelta("Mouse Y", static_cast<float>(-e.motion.yrel) * 0.1f);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
        // Other buttons leave before they can change the device or the pointer.
        if (b < 0) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) in->setDevice(engine::InputDevice::Keys);
        // The position goes in before the button, so the press belongs to the place of this event.
        in->setPointer(toPixels(e.button.x, e.button.y));
        in->setPointerButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        in->addNamedAxisDelta("Mouse ScrollWheel", e.wheel.preciseY * 0.1f);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // Finger positions are fractions of the window, so they scale by the pixel size directly:
        // (0.25, 0.1) on 1000 x 2000 gives (250, 1800).
        engine::Vec2 p(e.tfinger.x * static_cast<float>(pixelW), (1 - e.tfinger.y) * static_cast<float>(pixelH));
        if (e.type == SDL_FINGERDOWN) in->setDevice(engine::InputDevice::Touch);
        // The mask keeps the low 31 bits of SDL's 64-bit id, so the int is never negative.
        in->setTouch(static_cast<int>(e.tfinger.fingerId & 0x7fffffff), p, e.type != SDL_FINGERUP);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        // Removal carries an instance id, whereas the added event carries a device index, hence
        // the lookup.
        SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
        if (c) {
            std::erase(controllers_, c);
            SDL_GameControllerClose(c);
        }
        // Without this, a control held as the controller went could stay pressed.
        releaseAll(world);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
        // Triggers rest at 0 and skip the dead zone; kTriggerOn takes its place.
        float v = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT
                      ? std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, 0.0f, 1.0f)
                      : stick(e.caxis.value);
        // Small movements still reach the axes below but don't switch the device, so a slightly
        // drifting stick can't take over from the keys.
        if (std::abs(v) > 0.5f) in->setDevice(engine::InputDevice::Controller);
        controllerAxis(world, axis, v);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.type == SDL_CONTROLLERBUTTONDOWN) in->setDevice(engine::InputDevice::Controller);
        controllerButton(world, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_SENSORUPDATE:
        if (accelerometer_ && e.sensor.which == SDL_SensorGetInstanceID(accelerometer_))
            tiltReading(world, e.sensor.data);
        break;
    default: break;
    }
}

} // namespace app
