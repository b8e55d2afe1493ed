// How large the 3D view and the shadow map are drawn for a target: a large target gets a view
// of the same shape within the pixel budget; the shadow map follows the view's width.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/view_size.h"

namespace {

TEST(ViewSize, ALargeTargetGetsTheSameShapeWithinTheBudget) {
    struct Case {
        int width, height;
        long budget;
        int wantWidth, wantHeight;
    };
    const Case cases[] = {
        // target       budget        drawn at
        {1280, 720, 1280L * 720, 1280, 720}, // exactly the budget: as it is
        {800, 600, 1280L * 720, 800, 600},   // smaller: as it is
        {2400, 1080, 1280L * 720, 1431, 643},
        {1080, 2400, 1280L * 720, 643, 1431}, // a phone held upright
        {3840, 2160, 2560L * 1440, 2560, 1440},
        {2400, 1080, 0, 2400, 1080}, // no budget
        {0, -5, 1280L * 720, 1, 1},  // a minimised window
        {100000, 1, 1000, 1000, 1},  // never below one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const engine::ViewSize v = engine::scaledView(c.width, c.height, c.budget);
        EXPECT_EQ(v.width, c.wantWidth);
        EXPECT_EQ(v.height, c.wantHeight);
        if (c.budget > 0) {
            EXPECT_LE(static_cast<long>(v.width) * v.height, std::max(c.budget, 1L));
        }
    }
}

TEST(ViewSize, TheShadowMapFollowsTheViewsWidth) {
    struct Case {
        int width, height, texels;
    };
    const Case cases[] = {
        {160, 90, 512}, {1280, 720, 1024}, {1431, 644, 1024}, {720, 1280, 1024}, {2048, 1152, 2048}, {3840, 2160, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::shadowMapSizeFor(c.width, c.height), c.texels) << c.width << " x " << c.height;
}

} // namespace
