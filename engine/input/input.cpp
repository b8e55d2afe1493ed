#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Control axes are kept under one key "control<US>axis"; the unit separator cannot appear in a
// name typed into a scene file, so two different pairs never share a key.
constexpr char kAxisSeparator = '\x1f';
constexpr size_t kKeyBuffer = 128;

/// Builds the control-axis key in `buf` without allocating; empty when it does not fit.
std::string_view axisKey(char (&buf)[kKeyBuffer], std::string_view control, std::string_view axisName) {
    // The separator counts too, so both names together may take 127 characters. No terminator is
    // stored, as the view carries its length.
    if (control.size() + axisName.size() + 1 > kKeyBuffer) return {};
    std::memcpy(buf, control.data(), control.size());
    buf[control.size()] = kAxisSeparator;
    std::memcpy(buf + control.size() + 1, axisName.data(), axisName.size());
    return std::string_view(buf, control.size() + axisName.size() + 1);
}

} // namespace

Input* Input::get() {
    World* w = World::current();
    // Null without a current world or an Input service in it; the reads then fall back to neutral
    // values.
    return w ? w->service<Input>() : nullptr;
}

// --- reads -------------------------------------------------------------------------------------

const Input::ButtonState* Input::findButton(std::string_view name) const {
    auto it = buttonIndex_.find(name);
    // The index holds positions, not pointers, because the vector may move its elements when a new
    // name is added.
    return it == buttonIndex_.end() ? nullptr : &buttons_[it->second];
}

const Input::AxisState* Input::findControlAxis(std::string_view control, std::string_view axisName) const {
    char buf[kKeyBuffer];
    std::string_view key = axisKey(buf, control, axisName);
    if (key.empty()) return nullptr; // longer than any name we hand out
    auto it = axisIndex_.find(key);
    return it == axisIndex_.end() ? nullptr : &axes_[it->second];
}

bool Input::button(std::string_view name) {
    const Input* in = get();
    if (!in) return false;
    const ButtonState* b = in->findButton(name);
    return b && (b->frame || b->touched);
}

float Input::axis(std::string_view control, std::string_view axisName) {
    const Input* in = get();
    if (!in) return 0;
    const AxisState* a = in->findControlAxis(control, axisName);
    if (!a) return 0;
    // A touch replaces the device value instead of adding to it, so even a touch at 0 overrides a
    // held key.
    return a->touched ? a->touch : a->frame;
}

float Input::GetAxis(std::string_view name) {
    const Input* in = get();
    if (!in) return 0;
    auto it = in->namedIndex_.find(name);
    // Named axes are returned as sampled, with no clamp to -1..1, unlike control axes.
    return it == in->namedIndex_.end() ? 0.0f : in->named_[it->second].frame;
}

bool Input::GetMouseButton(int button) {
    const Input* in = get();
    // The range check guards the arrays of three: button -1 or 3 reads as not held.
    return in && button >= 0 && button < 3 && in->frameMouseDown_[button];
}

bool Input::GetMouseButtonDown(int button) {
    const Input* in = get();
    return in && button >= 0 && button < 3 && in->frameMousePressed_[button];
}

bool Input::GetMouseButtonUp(int button) {
    const Input* in = get();
    return in && button >= 0 && button < 3 && in->frameMouseReleased_[button];
}

Vec2 Input::mousePosition() {
    const Input* in = get();
    return in ? in->frameMouse_ : Vec2(0);
}

int Input::screenWidth() {
    const Input* in = get();
    return in ? in->width_ : 1280;
}

int Input::screenHeight() {
    const Input* in = get();
    return in ? in->height_ : 720;
}

// --- writes ------------------------------------------------------------------------------------

size_t Input::buttonSlot(std::string_view name) {
    auto it = buttonIndex_.find(name);
    if (it != buttonIndex_.end()) return it->second;
    // Slots are made on first write and never removed, so stored positions stay valid. A reference
    // to a slot holds only until the next new name.
    buttons_.emplace_back();
    buttonIndex_.emplace(std::string(name), buttons_.size() - 1);
    return buttons_.size() - 1;
}

// Serves control axes and named axes alike; index and states must be the matching pair, since the
// index stores positions in that vector.
size_t Input::axisSlot(NameIndex& index, std::vector<AxisState>& states, std::string_view key) {
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    states.emplace_back();
    index.emplace(std::string(key), states.size() - 1);
    return states.size() - 1;
}

Input::AxisState* Input::controlAxisSlot(std::string_view control, std::string_view axisName) {
    char buf[kKeyBuffer];
    std::string_view key = axisKey(buf, control, axisName);
    if (!key.empty()) return &axes_[axisSlot(axisIndex_, axes_, key)];
    return nullptr; // longer than any control name: it could never be read back either
}

void Input::setButton(std::string_view name, bool held) {
    if (observer_) observer_({.kind = InputWrite::Kind::Button, .name = name, .down = held});
    ButtonState& b = buttons_[buttonSlot(name)];
    if (held && !b.held) b.tapped = true;
    b.held = held;
}

void Input::setAxis(std::string_view control, std::string_view axisName, float value) {
    if (observer_) observer_({.kind = InputWrite::Kind::Axis, .name = control, .axis = axisName, .x = value});
    if (AxisState* a = controlAxisSlot(control, axisName)) a->held = math::clamp(value, -1, 1);
}

void Input::setNamedAxis(std::string_view name, float value) {
    if (observer_) observer_({.kind = InputWrite::Kind::NamedAxis, .name = name, .x = value});
    named_[axisSlot(namedIndex_, named_, name)].held = value;
}

void Input::addNamedAxisDelta(std::string_view name, float delta) {
    if (observer_) observer_({.kind = InputWrite::Kind::NamedDelta, .name = name, .x = delta});
    named_[axisSlot(namedIndex_, named_, name)].delta += delta;
}

void Input::pressEdge(PointerHeld& p, bool down) {
    // Both edges can be set within one frame, when a pointer goes down and up between samples.
    if (down && !p.down) p.pressed = true;
    if (!down && p.down) p.released = true;
    p.down = down;
}

void Input::setPointer(const Vec2& pos) {
    if (observer_) observer_({.kind = InputWrite::Kind::Pointer, .x = pos.x, .y = pos.y});
    heldMouse_ = pos;
    heldPointers_[0].position = pos;
}

void Input::setPointerButton(int button, bool down) {
    if (observer_) observer_({.kind = InputWrite::Kind::PointerButton, .id = button, .down = down});
    if (button == 0) {
        heldPointers_[0].inUse = true;
        heldPointers_[0].id = -1;
        pressEdge(heldPointers_[0], down);
    } else if (button == 1 || button == 2) {
        pressEdge(mouseExtra_[button - 1], down);
    }
}

void Input::setTouch(int fingerId, const Vec2& pos, bool down) {
    if (observer_) observer_({.kind = InputWrite::Kind::Touch, .x = pos.x, .y = pos.y, .id = fingerId, .down = down});
    PointerHeld* slot = nullptr;
    for (int i = 1; i < kMaxPointers; ++i)
        if (heldPointers_[i].inUse && heldPointers_[i].id == fingerId) slot = &heldPointers_[i];
    if (!slot) {
        if (!down) return; // a lift for a finger we never saw (or one that was dropped)
        for (int i = 1; i < kMaxPointers && !slot; ++i)
            if (!heldPointers_[i].inUse) slot = &heldPointers_[i];
        if (!slot) return;
        *slot = PointerHeld{};
        slot->inUse = true;
        slot->id = fingerId;
    }
    slot->position = pos;
    pressEdge(*slot, down);
}

void Input::releaseAll() {
    if (observer_) observer_({.kind = InputWrite::Kind::ReleaseAll});
    for (auto& b : buttons_) b = ButtonState{};
    for (auto& a : axes_) a = AxisState{};
    for (auto& a : named_) a = AxisState{};
    for (auto& p : heldPointers_) {
        p.down = p.pressed = p.released = false;
        if (&p != &heldPointers_[0]) p.inUse = false;
    }
    for (auto& p : mouseExtra_) p.down = p.pressed = p.released = false;
    for (auto& p : framePointers_) p.down = p.pressed = p.released = false;
    std::fill(std::begin(frameMouseDown_), std::end(frameMouseDown_), false);
    std::fill(std::begin(frameMousePressed_), std::end(frameMousePressed_), false);
    std::fill(std::begin(frameMouseReleased_), std::end(frameMouseReleased_), false);
}

void Input::touchButton(std::string_view name) { buttons_[buttonSlot(name)].touched = true; }

void Input::touchAxis(std::string_view control, std::string_view axisName, float value) {
    if (AxisState* a = controlAxisSlot(control, axisName)) {
        // Two fingers on controls of the same name: the larger deflection wins.
        float v = math::clamp(value, -1, 1);
        // The first touch since the last sample always counts; after it -0.4 gives way to 0.7, and
        // on equal size the earlier one stays.
        if (!a->touched || std::abs(v) > std::abs(a->touch)) a->touch = v;
        a->touched = true;
    }
}

void Input::setDevice(InputDevice d) {
    if (observer_) observer_({.kind = InputWrite::Kind::Device, .id = static_cast<int>(d)});
    device_ = d;
}

void Input::setTiltReading(const Vec3& up, int screenAngle) {
    if (observer_) observer_({.kind = InputWrite::Kind::Tilt, .x = up.x, .y = up.y, .z = up.z, .id = screenAngle});
    tilt_.setReading(up, screenAngle);
}

InputDevice Input::device() {
    const Input* in = get();
    return in ? in->device_ : InputDevice::Keys;
}

std::string Input::keyLabel(std::string_view name) {
    const Input* in = get();
    if (in)
        if (auto it = in->keyLabels_.find(name); it != in->keyLabels_.end()) return it->second;
    return std::string(name);
}

void Input::setKeyLabel(std::string_view name, std::string_view label) {
    if (auto it = keyLabels_.find(name); it != keyLabels_.end()) it->second = label;
    else keyLabels_.emplace(std::string(name), std::string(label));
}

void Input::setScreenSize(int w, int h) {
    // At least 1, so code can divide by the size.
    width_ = std::max(1, w);
    height_ = std::max(1, h);
}

void Input::setPixelRatio(float ratio) { pixelRatio_ = ratio >= 0.5f ? ratio : 0.5f; }

float Input::screenPixelRatio() {
    const Input* in = get();
    return in ? in->pixelRatio_ : 1;
}

void Input::setSafeInsets(const ScreenInsets& i) {
    safeInsets_ = {std::max(0.0f, i.left), std::max(0.0f, i.right), std::max(0.0f, i.top), std::max(0.0f, i.bottom)};
}

ScreenInsets phoneSafeInsets(int width, int height, float pixelRatio) {
    if (height <= 0 || width < 2 * height) return {};
    // The notch or camera hole and the rounded corners: 44 CSS px at each side; the home bar:
    // 20 CSS px at the bottom.
    const float side = 44 * pixelRatio, bar = 20 * pixelRatio;
    return {side, side, 0, bar};
}

// --- sample ------------------------------------------------------------------------------------

void Input::onInput(World&) {
    setAxis("Tilt", "Horizontal", tiltEnabled_ ? tilt_.steer() : 0.0f);
    for (auto& b : buttons_) {
        b.frame = b.held || b.tapped;
        b.tapped = false;
        b.touched = false;
    }
    for (auto& a : axes_) {
        a.frame = a.held;
        a.touched = false;
        a.touch = 0;
    }
    for (auto& a : named_) {
        a.frame = a.held + a.delta;
        a.delta = 0;
    }

    frameMouse_ = heldMouse_;
    for (int i = 0; i < kMaxPointers; ++i) {
        PointerHeld& h = heldPointers_[i];
        Pointer& f = framePointers_[i];
        f.id = h.id;
        f.position = i == 0 ? heldMouse_ : h.position;
        f.down = h.down;
        f.pressed = h.pressed;
        f.released = h.released;
        f.inUse = h.inUse;
        h.pressed = h.released = false;
        if (i > 0 && !h.down) h.inUse = false; // a lifted finger frees its slot after this frame
    }
    frameMouseDown_[0] = heldPointers_[0].down;
    frameMousePressed_[0] = framePointers_[0].pressed;
    frameMouseReleased_[0] = framePointers_[0].released;
    for (int b = 1; b < 3; ++b) {
        PointerHeld& h = mouseExtra_[b - 1];
        frameMouseDown_[b] = h.down;
        frameMousePressed_[b] = h.pressed;
        frameMouseReleased_[b] = h.released;
        h.pressed = h.released = false;
    }
}

} // namespace engine
