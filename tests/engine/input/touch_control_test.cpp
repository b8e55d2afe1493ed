// On-screen touch controls: a pointer holding a control drives the named input for as long as
// it holds it, and only then.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine_types.h"
#include "engine/core/json.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/touch_control.h"
#include "engine/ui/ui_system.h"
#include "game/register_game.h"

namespace {

using namespace engine;

// Left (0..100) and Right (100..200) buttons touching, Gas at (1000..1100), a steering wheel
// with one axis (300..500) and a two-axis stick (700..900), all 100 high from y = 0.
const char* kScene =
    R"({"objects":[{"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],
  "children":[
    {"name":"Left","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[0,0],"sizeDelta":[100,100]},
                                 {"type":"TouchControl","control":"Left"}]},
    {"name":"Right","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[100.5,0],"sizeDelta":[100,100]},
                                  {"type":"TouchControl","control":"Right"}]},
    {"name":"Gas","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[1000,0],"sizeDelta":[100,100]},
                                {"type":"Image"},{"type":"TouchControl","control":"Gas"}]},
    {"name":"Wheel","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[300,0],"sizeDelta":[200,100]},
                                  {"type":"TouchControl","control":"SteeringWheel","kind":"Axis","verticalAxis":""}]},
    {"name":"Stick","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[700,0],"sizeDelta":[200,100]},
                                  {"type":"TouchControl","control":"Roll","kind":"Axis"}]}]}]})";

class TouchControls : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerAllTypes();
        installEngineServices(w);
        in().setScreenSize(1280, 720);
        w.addSceneJson(Json::parse(kScene));
        frame();
    }
    Input& in() { return *w.service<Input>(); }
    void frame() { w.step(0.02f); }
    void finger(int id, Vec2 p, bool down) {
        in().setTouch(id, p, down);
        frame();
    }
    World w;
};

TEST_F(TouchControls, AButtonIsHeldWhileAFingerRestsOnIt) {
    finger(1, {1050, 50}, true);
    EXPECT_TRUE(Input::button("Gas")) << "held in the frame the finger lands";
    EXPECT_TRUE(w.findPath("C/Gas")->GetComponent<TouchControl>()->pressed());
    frame();
    frame();
    EXPECT_TRUE(Input::button("Gas"));
    finger(1, {1050, 50}, false);
    EXPECT_FALSE(Input::button("Gas"));
    EXPECT_FALSE(w.findPath("C/Gas")->GetComponent<TouchControl>()->pressed());

    finger(2, {1050, 50}, true);
    finger(2, {1200, 50}, true); // slid off
    EXPECT_FALSE(Input::button("Gas"));
    finger(2, {1050, 50}, true); // and back on
    EXPECT_TRUE(Input::button("Gas"));
}

TEST_F(TouchControls, AFingerSlidesFromOneButtonToTheNext) {
    finger(1, {50, 50}, true);
    EXPECT_TRUE(Input::button("Left"));
    finger(1, {150, 50}, true);
    EXPECT_FALSE(Input::button("Left"));
    EXPECT_TRUE(Input::button("Right"));
}

TEST_F(TouchControls, TouchAndOtherSourcesCombineWithoutStickingEachOther) {
    in().setButton("Gas", true); // keyboard
    finger(1, {1050, 50}, true);
    finger(1, {1050, 50}, false);
    EXPECT_TRUE(Input::button("Gas")) << "lifting the finger does not release the key";
    in().setButton("Gas", false);
    frame();
    EXPECT_FALSE(Input::button("Gas"));

    // The mouse's primary button works the controls like a finger.
    in().setPointer({1050, 50});
    in().setPointerButton(0, true);
    frame();
    EXPECT_TRUE(Input::button("Gas"));
    in().setPointerButton(0, false);
    frame();
    EXPECT_FALSE(Input::button("Gas"));
}

TEST_F(TouchControls, AxisControlsFollowTheFingerUntilItLifts) {
    struct Case {
        Vec2 at;
        float h; // SteeringWheel Horizontal
    };
    // clang-format off
    const Case cases[] = {
        // finger       axis
        {{400, 50},     0},
        {{500, 50},     1},
        {{350, 90},     -0.5f},  // the wheel ignores height: it has no vertical axis
        {{1280, 700},   1},      // dragged far outside: still held, clamped
    };
    // clang-format on
    finger(1, {400, 50}, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        finger(1, c.at, true);
        EXPECT_NEAR(Input::axis("SteeringWheel", "Horizontal"), c.h, 1e-5f);
        EXPECT_EQ(Input::axis("SteeringWheel", "Vertical"), 0);
    }
    finger(1, {500, 50}, false);
    EXPECT_EQ(Input::axis("SteeringWheel", "Horizontal"), 0) << "released: back to centre";

    // The stick's deflection is kept inside the unit circle.
    finger(2, {900, 100}, true);
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(Input::axis("Roll", "Horizontal"), d, 1e-5f);
    EXPECT_NEAR(Input::axis("Roll", "Vertical"), d, 1e-5f);
    // A second finger on the gas at the same time.
    finger(3, {1050, 50}, true);
    EXPECT_TRUE(Input::button("Gas"));
    EXPECT_NEAR(Input::axis("Roll", "Horizontal"), d, 1e-5f);
}

TEST_F(TouchControls, InactiveOrNonInteractableControlsDriveNothing) {
    w.findPath("C/Gas")->SetActive(false);
    finger(1, {1050, 50}, true);
    EXPECT_FALSE(Input::button("Gas"));
    finger(1, {1050, 50}, false);

    w.findPath("C/Gas")->SetActive(true);
    w.findPath("C/Wheel")->GetComponent<TouchControl>()->interactable = false;
    finger(2, {500, 50}, true);
    EXPECT_EQ(Input::axis("SteeringWheel", "Horizontal"), 0);

    // A control switched off under a holding finger lets go at once.
    finger(3, {1050, 50}, true);
    EXPECT_TRUE(Input::button("Gas"));
    w.findPath("C/Gas")->SetActive(false);
    frame();
    EXPECT_FALSE(Input::button("Gas"));
}

} // namespace
