// Sliders: the value stays inside its limits, follows a dragging pointer, and reports changes.

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

// A 400 x 40 slider from x = 100 to 500 (y 100..140), 0..10, with a fill bar and a handle.
const char* kScene = R"({"objects":[
  {"name":"Target","components":[{"type":"UiProbe"}]},
  {"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],"children":[
    {"name":"S","components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[100,100],"sizeDelta":[400,40]},
        {"type":"Slider","minValue":0,"maxValue":10,"value":25,"fillRect":"C/S/Fill","handleRect":"C/S/Handle",
         "onValueChanged":[{"target":"Target","component":"UiProbe","method":"real"}]}],
      "children":[
        {"name":"Fill","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Image"}]},
        {"name":"Handle","components":[{"type":"UIRect","sizeDelta":[20,40]},{"type":"Image"}]}]}]}]})";

class Sliders : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        load(kScene);
        frame();
        UiProbe::calls.clear();
    }
    Slider& s() { return comp<Slider>("C/S"); }
};

TEST_F(Sliders, AValueFromTheSceneIsClampedOnceTheSliderWakes) {
    EXPECT_EQ(s().value(), 10.0f);
    EXPECT_EQ(comp<UIRect>("C/S/Fill").anchorMax.x, 1.0f);
}

TEST_F(Sliders, SetValueClampsRoundsAndReportsOnlyChanges) {
    struct Case {
        float min, max;
        bool whole;
        float set;
        float expect;
    };
    // clang-format off
    const Case cases[] = {
        // min  max  whole  set     -> value
        {0, 10, false, 5.5f, 5.5f},
        {0, 10, false, -3, 0},
        {0, 10, false, 42, 10},
        {0, 10, true, 5.5f, 6},
        {0, 10, true, 9.6f, 10},
        {10, 0, false, 12, 10},          // limits given the wrong way round still bound the value
        {-1, 1, false, NAN, -1},          // a NaN never reaches the game
        {0.2f, 0.8f, true, 0.5f, 0.2f},   // no whole number inside: the lower limit
        {3, 3, false, 1, 3},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole" : "") << " set " << c.set);
        s().setWholeNumbers(false);
        s().setMinValue(-1e6f);
        s().setMaxValue(1e6f);
        s().setValueWithoutNotify(0);
        s().setMinValue(c.min);
        s().setMaxValue(c.max);
        s().setWholeNumbers(c.whole);
        s().setValue(c.set);
        EXPECT_EQ(s().value(), c.expect);
    }

    s().setMinValue(0);
    s().setMaxValue(10);
    s().setWholeNumbers(false);
    s().setValue(4);
    UiProbe::calls.clear();
    s().setValue(4);
    s().setValueWithoutNotify(7);
    EXPECT_TRUE(UiProbe::calls.empty());
    s().setValue(-5);
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"real(0.000000)"});
    EXPECT_EQ(s().normalizedValue(), 0.0f);
}

TEST_F(Sliders, DraggingFollowsThePointerUntilItLifts) {
    press({200, 120}); // a quarter of the way along
    EXPECT_TRUE(s().dragging());
    EXPECT_FLOAT_EQ(s().value(), 2.5f);
    moveTo({900, 400}); // far outside: the slider keeps the pointer, clamped at the end
    EXPECT_FLOAT_EQ(s().value(), 10);
    moveTo({50, 0});
    EXPECT_FLOAT_EQ(s().value(), 0);
    moveTo({400, 130});
    release({400, 130});
    EXPECT_FLOAT_EQ(s().value(), 7.5f);
    EXPECT_FALSE(s().dragging());
    moveTo({100, 120});
    EXPECT_FLOAT_EQ(s().value(), 7.5f) << "no drag after the release";

    ASSERT_FALSE(UiProbe::calls.empty());
    EXPECT_EQ(UiProbe::calls.back(), "real(7.500000)") << "onValueChanged gets the new value";
    EXPECT_FLOAT_EQ(comp<UIRect>("C/S/Fill").anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(comp<UIRect>("C/S/Handle").anchorMin.x, 0.75f);
    // The handle is a child of the slider: pressing on it drags the slider too.
    const Rect handle = comp<UIRect>("C/S/Handle").screenRect();
    EXPECT_EQ(ui().handlerAt(w, handle.center()), &s());
}

TEST_F(Sliders, AVerticalSliderReadsTheHeightAndANonInteractableOneIgnoresDrags) {
    s().direction = SliderDirection::TopToBottom;
    press({300, 130}); // a quarter down from the top
    release({300, 130});
    EXPECT_FLOAT_EQ(s().value(), 2.5f);

    s().interactable = false;
    press({300, 100});
    release({300, 100});
    EXPECT_FLOAT_EQ(s().value(), 2.5f);
    s().setValue(1); // code still sets it
    EXPECT_FLOAT_EQ(s().value(), 1);
}

} // namespace
} // namespace uitest
