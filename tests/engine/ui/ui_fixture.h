/*
 * Gives UI tests a world they drive by hand. A test loads a scene from JSON, feeds pointer input
 * through the helpers, each of which steps the world, and then compares the strings in
 * UiProbe::calls with what the bindings should have called. Input is set before the step, so the
 * effects can be checked as soon as a helper returns.
 */
#pragma once
// A headless world with the engine services, a 1280 x 720 screen, and a probe component that
// records the calls UI bindings make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_types.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/register_game.h"

namespace uitest {

using namespace engine;

/// Records every call made on it as "method(arg)".
struct UiProbe : Component {
    // Static, so all probes append to one list in call order, and it outlives a test unless
    // cleared.
    static inline std::vector<std::string> calls;
    void hit() { calls.push_back("hit()"); }
    void say(std::string s) { calls.push_back("say(" + s + ")"); }
    void num(int i) { calls.push_back("num(" + std::to_string(i) + ")"); }
    // std::to_string prints six decimals, so 4 is recorded as "real(4.000000)".
    void real(float f) { calls.push_back("real(" + std::to_string(f) + ")"); }
    void flag(bool b) { calls.push_back(std::string("flag(") + (b ? "true" : "false") + ")"); }
    static void reflect(TypeBuilder<UiProbe>& t) {
        t.method("hit", &UiProbe::hit);
        t.method("say", &UiProbe::say);
        t.method("num", &UiProbe::num);
        t.method("real", &UiProbe::real);
        t.method("flag", &UiProbe::flag);
    }
};

/// Lines of `log` that contain `part`.
inline int linesWith(const LogCapture& log, std::string_view part) {
    // Counts a line once, however often `part` occurs in it.
    int n = 0;
    for (const auto& l : log.lines())
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}

class UiWorld : public ::testing::Test {
protected:
    // A derived fixture that overrides this calls it first, since load() and frame() need the
    // types and services set up here.
    void SetUp() override {
        game::registerAllTypes();
        Registry::get().addOnce<UiProbe>("UiProbe");
        Registry::get().resetStatics();
        UiProbe::calls.clear();
        installEngineServices(w);
        in().setScreenSize(1280, 720);
    }

public:
    Input& in() { return *w.service<Input>(); }
    UiSystem& ui() { return *w.service<UiSystem>(); }
    void load(const std::string& json) { w.addSceneJson(Json::parse(json)); }
    GameObject& obj(const char* path) {
        GameObject* o = w.findPath(path);
        // GoogleTest reports the exception as a failure of the running test, so callers need no
        // null check.
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    template <class T>
    T& comp(const char* path) {
        T* c = obj(path).GetComponent<T>();
        if (!c) throw std::runtime_error(std::string("no component on ") + path);
        return *c;
    }

    void frame() { w.step(0.02f); }
    // Leaves the button down, so a following moveTo() is a drag until release().
    void press(Vec2 p) {
        in().setPointer(p);
        in().setPointerButton(0, true);
        frame();
    }
    void moveTo(Vec2 p) {
        in().setPointer(p);
        frame();
    }
    void release(Vec2 p) {
        in().setPointer(p);
        in().setPointerButton(0, false);
        frame();
    }
    // Takes two frames, one with the button down and one with it up.
    void tap(Vec2 p) {
        press(p);
        release(p);
    }

    World w;
};

} // namespace uitest
