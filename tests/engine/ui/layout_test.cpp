// Rect layout: anchors, pivot, position and size inside the parent, and the canvas scale.

#include <cmath>

#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

// Checks each edge separately so that a failure shows which one is off. The tolerance absorbs
// float rounding in the anchor and scale arithmetic.
void expectRect(const Rect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

struct LayoutCase {
    const char* name;
    // The case table fills these by position, so their order must match its columns.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 expectMin, expectMax; // at scale 1 on a 1280 x 720 screen
};

class Layout : public UiWorld {};

TEST_F(Layout, AnchorsPivotPositionAndSizePlaceTheRectInItsCanvas) {
    // clang-format off
    const LayoutCase cases[] = {
        //  name            anchorMin   anchorMax   pivot       pos          size         -> min          max
        {"centred",        {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0},     {100, 50},   {590, 335},  {690, 385}},
        {"bottom-left",    {0, 0},     {0, 0},     {0, 0},     {10, 20},   {100, 50},   {10, 20},    {110, 70}},
        {"top-right",      {1, 1},     {1, 1},     {1, 1},     {-10, -10}, {200, 100},  {1070, 610}, {1270, 710}},
        {"stretched",      {0, 0},     {1, 1},     {.5f, .5f}, {0, 0},     {-20, -20},  {10, 10},    {1270, 710}},
        {"bottom bar",     {0, 0},     {1, 0},     {.5f, 0},   {0, 5},     {0, 80},     {0, 5},      {1280, 85}},
        {"offset pivot",   {.5f, .5f}, {.5f, .5f}, {0, 1},     {0, 0},     {100, 50},   {640, 310},  {740, 360}},
    };
    // clang-format on
    load(R"({"objects":[{"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],
             "children":[{"name":"R","components":[{"type":"UIRect"}]}]}]})");
    UIRect& r = comp<UIRect>("C/R");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.pos;
        r.sizeDelta = c.size;
        // The size is the anchor span times the parent size plus sizeDelta, and the pivot point
        // sits at the anchor plus the position. For "top-right" that is (1280,720) - (10,10) =
        // (1270,710), less the 200 x 100 size, giving (1070,610). For "stretched" it is 1280 - 20
        // = 1260 wide, centred, so 10 to 1270. No frame runs after the fields change, so
        // screenRect must work from their current values.
        expectRect(r.screenRect(), c.expectMin, c.expectMax);
    }
}

TEST_F(Layout, ChildRectsFollowTheirParentAndTheCanvasScale) {
    load(R"({"objects":[{"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],
             "children":[{"name":"P","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],
                             "pivot":[0,0],"anchoredPosition":[10,20],"sizeDelta":[100,50]}],
               "children":[
                 {"name":"Corner","components":[{"type":"UIRect","anchorMin":[1,1],"anchorMax":[1,1],
                             "pivot":[1,1],"sizeDelta":[10,10]}]},
                 {"name":"Plain","children":[{"name":"Fill","components":[{"type":"UIRect",
                             "anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]}]}]}]}]}]})");
    // P covers (10,20) to (110,70). Corner hangs its own top-right corner on P's, so it ends at
    // (110,70) and starts 10 units before that on both axes.
    expectRect(comp<UIRect>("C/P/Corner").screenRect(), {100, 60}, {110, 70});
    // An object without a UIRect passes its parent's rectangle through.
    expectRect(comp<UIRect>("C/P/Plain/Fill").screenRect(), {10, 20}, {110, 70});

    // Twice the reference resolution: every canvas unit is two pixels.
    in().setScreenSize(2560, 1440);
    // Width and height both double, so the scale is 2 whichever side the canvas matches: (10,20)
    // becomes (20,40) and (110,70) becomes (220,140). Position and size both scale.
    expectRect(comp<UIRect>("C/P").screenRect(), {20, 40}, {220, 140});
    expectRect(comp<UIRect>("C/P/Corner").screenRect(), {200, 120}, {220, 140});
}

TEST_F(Layout, CanvasScaleMatchesWidthHeightOrABlend) {
    load(R"({"objects":[{"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}]}]})");
    Canvas& c = comp<Canvas>("C");
    in().setScreenSize(1920, 720); // 1.5x wider, same height
    // 0 follows the width alone, 1920 / 1280 = 1.5, and 1 below follows the height alone, 720 /
    // 720 = 1.
    c.matchWidthOrHeight = 0;
    EXPECT_NEAR(c.scaleFactor(), 1.5f, 1e-5f);
    c.matchWidthOrHeight = 1;
    EXPECT_NEAR(c.scaleFactor(), 1.0f, 1e-5f);
    c.matchWidthOrHeight = 0.5f;
    // The blend is geometric: halfway between 1.5 and 1 is sqrt(1.5), about 1.225, not the average
    // of 1.25.
    EXPECT_NEAR(c.scaleFactor(), std::sqrt(1.5f), 1e-5f);
    c.referenceResolution = {0, 0}; // nonsense in the scene file must not produce inf/NaN
    // A zero reference size would mean dividing by zero, so the scale falls back to exactly 1,
    // which is why this comparison needs no tolerance.
    EXPECT_EQ(c.scaleFactor(), 1.0f);
}

} // namespace
} // namespace uitest
