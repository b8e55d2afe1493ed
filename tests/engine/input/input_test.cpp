// Input sampling: what sources hold persists, per-frame deltas and edges last one frame, and
// reading a name never allocates.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/engine_types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/register_game.h"

// Counts heap allocations while `g_counting` is set, to pin that reads stay allocation-free.
namespace {
// Atomic because the replaced operator new below serves every thread of the test program. Both
// counters are initialised at compile time, so they are ready even for allocations made before
// main.
std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};
} // namespace

// Replaces the global operator new for the whole program, so it counts all allocations made while
// counting is on, not just those of the input code. A size of 0 asks malloc for 1 byte, as
// malloc(0) may return null and would be mistaken for running out of memory.
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Has to use free, since the memory came from malloc above. The sized form below must match it,
// because the compiler may call either.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

// Each test follows one path: a source writes through in(), frame() steps the world so that the
// input is sampled, and the static Input functions read the sample. Types are registered and
// services installed before that, as in() dereferences the service without a check.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::registerAllTypes();
        installEngineServices(w);
    }
    Input& in() { return *w.service<Input>(); }
    void frame() { w.step(0.02f); }
    World w;
};

TEST_F(InputTest, HeldStatesPersistUntilTheSourceChangesThem) {
    in().setButton("Gas", true);
    in().setAxis("SteeringWheel", "Horizontal", -0.5f);
    in().setNamedAxis("Vertical", 1);
    EXPECT_FALSE(Input::button("Gas")) << "nothing is seen before the frame samples it";
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(Input::button("Gas"));
        EXPECT_FLOAT_EQ(Input::axis("SteeringWheel", "Horizontal"), -0.5f);
        EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    }
    in().setButton("Gas", false);
    in().setAxis("SteeringWheel", "Horizontal", 3); // clamped to the axis range
    frame();
    EXPECT_FALSE(Input::button("Gas"));
    EXPECT_FLOAT_EQ(Input::axis("SteeringWheel", "Horizontal"), 1);
    // Names are exact: other case, other control, other axis all read nothing.
    EXPECT_FALSE(Input::button("gas"));
    EXPECT_EQ(Input::axis("Roll", "Horizontal"), 0);
    EXPECT_EQ(Input::axis("SteeringWheel", "Vertical"), 0);
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
}

// Set values and deltas are kept apart and added when read: 2 + 3 gives 5 for one frame, then 0,
// while the wheel gives 0.25 + 1 = 1.25 and falls back to its set 0.25.
TEST_F(InputTest, DeltasSumWithinAFrameAndResetAfterIt) {
    in().setNamedAxis("Mouse ScrollWheel", 0.25f);
    in().addNamedAxisDelta("Mouse X", 2);
    in().addNamedAxisDelta("Mouse X", 3);
    in().addNamedAxisDelta("Mouse ScrollWheel", 1);
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 1.25f) << "a set value and this frame's delta add up";
    frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.25f);
}

// The press has to be remembered until a frame has sampled it, even though the button is already
// up by then; otherwise a quick tap would be lost at low frame rates.
TEST_F(InputTest, ATapBetweenTwoFramesReadsHeldForOneFrame) {
    in().setButton("Brake", true);
    in().setButton("Brake", false);
    frame();
    EXPECT_TRUE(Input::button("Brake"));
    frame();
    EXPECT_FALSE(Input::button("Brake"));
}

// Button 1 goes through press, hold, release and rest, one frame each. Down is true only in the
// first of these and Up only in the third.
TEST_F(InputTest, PointerButtonsHaveDownAndUpEdgesForOneFrame) {
    in().setPointer({10, 20});
    in().setPointerButton(1, true);
    frame();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
    frame();
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    in().setPointerButton(1, false);
    frame();
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(1));
    for (int bad : {-1, 3, 99}) {
        in().setPointerButton(bad, true); // ignored, never out of range
        EXPECT_FALSE(Input::GetMouseButton(bad));
    }
}

TEST_F(InputTest, FingersTakeSlotsUpToTheLimitAndFreeThemOnLift) {
    // Offers three fingers more than there are slots, with ids from 100 up.
    for (int id = 0; id < Input::kMaxTouches + 3; ++id) in().setTouch(100 + id, {float(id), 0}, true);
    frame();
    int down = 0;
    // The id filter leaves out any entry in pointers() that does not come from these fingers.
    for (const auto& p : in().pointers()) down += p.down && p.id >= 100;
    EXPECT_EQ(down, Input::kMaxTouches) << "fingers beyond the limit are ignored";
    in().setTouch(100, {0, 0}, false);
    // A frame passes between the lift and the new touch, so that the lift is sampled before the
    // slot is taken again.
    frame();
    in().setTouch(999, {5, 5}, true); // the lifted finger's slot is free again
    frame();
    bool seen = false;
    for (const auto& p : in().pointers()) seen |= p.id == 999 && p.down && !p.released;
    EXPECT_TRUE(seen);
}

TEST_F(InputTest, ReleaseAllClearsEverythingHeld) {
    in().setButton("Left", true);
    in().setAxis("Roll", "Vertical", 1);
    in().setNamedAxis("Horizontal", -1);
    in().setPointerButton(0, true);
    frame();
    in().releaseAll();
    frame();
    EXPECT_FALSE(Input::button("Left"));
    EXPECT_EQ(Input::axis("Roll", "Vertical"), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // This is where releaseAll() differs from setPointerButton(0, false), which would give an Up
    // edge in the next frame.
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "a release-all is no release: nothing gets clicked";
}

// The names are written and sampled before counting starts, so storage set up on first use is not
// counted. Results go into locals and are checked afterwards, because the test macros may allocate
// themselves.
TEST_F(InputTest, ReadingNamesNeverAllocates) {
    in().setButton("Gas", true);
    in().setAxis("Roll", "Horizontal", 0.5f);
    in().setNamedAxis("Mouse X", 1);
    frame();
    int before = g_allocations;
    g_counting = true;
    // The first read is true, so && goes on to the second lookup. The missing names are long on
    // purpose: a hidden conversion to std::string would fit a short name into its internal buffer
    // and go unnoticed.
    bool b = Input::button("Gas") && !Input::button("a name long enough to defeat any small-string buffer");
    float a = Input::axis("Roll", "Horizontal") + Input::axis("Roll", "a long axis name that is not there at all");
    float n = Input::GetAxis("Mouse X") + Input::GetAxis("an unknown named axis that is rather long");
    in().setButton("Gas", false); // writing a known name does not allocate either
    // Called directly instead of through frame(), so only the input's own sampling is counted and
    // not the rest of a world step.
    in().onInput(w);
    g_counting = false;
    EXPECT_TRUE(b);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(n, 1);
    EXPECT_EQ(g_allocations - before, 0);
}

// Static reads follow whichever world is current, and makeCurrent() switches between them without
// disturbing the state each one holds.
TEST_F(InputTest, StaticReadsAnswerForTheCurrentWorld) {
    in().setButton("Gas", true);
    frame();
    {
        World other;
        installEngineServices(other);
        other.step(0.02f);
        EXPECT_FALSE(Input::button("Gas")) << "the other world's input is current now";
        w.makeCurrent();
        EXPECT_TRUE(Input::button("Gas"));
        // The inner world must be current when it is destroyed at the end of the block; the checks
        // below then show that no world is current, rather than `w` taking over again.
        other.makeCurrent();
    }
    EXPECT_EQ(Input::get(), nullptr) << "no world, no input: reads are safe and empty";
    EXPECT_FALSE(Input::button("Gas"));
    EXPECT_EQ(Input::screenWidth(), 1280);
}

} // namespace
