// The frame's order of callbacks and its physics-step count, pinned by tables.

#include "core_fixture.h"

namespace coretest {
namespace {

// One row is played in a fresh World: the scene is added and its journal compared with atLoad,
// then one step is taken per entry of frames. The length of frames therefore sets how many frames
// run, and an empty inner list asserts that the frame wrote nothing.
struct FrameCase {
    const char* name;
    const char* scene;
    /// Runs before frame `i` (1-based), after the journal was cleared; may set Probe::spy.
    std::function<void(int i)> before;
    Lines atLoad;              // what adding the scene wrote
    std::vector<Lines> frames; // what each frame wrote
};

class FrameOrder : public CoreTest {};

// Pins the order within a frame: pending Start calls, then Fixed for each object, then Update,
// then Late, then the callbacks of destroyed objects. Probes write "name.hook" lines to the
// journal, and each row compares whole lists, so an extra or missing callback fails as well as a
// swapped one.
TEST_F(FrameOrder, CallbackSequences) {
    // The lambdas capture the fixture and not a World, because the loop below puts a new World in
    // place for each row after this table has been built.
    const std::vector<FrameCase> cases = {
        {"scene load: Awake/OnEnable in file order, Start before the first physics step",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                         {"name": "B", "components": [{"type": "Probe"}],
                          "children": [{"name": "C", "components": [{"type": "Probe"}]}]},
                         {"name": "D", "active": false, "components": [{"type": "Probe"}]}]})",
         nullptr,
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"},
         {{"A.Start", "B.Start", "C.Start", "A.Fixed", "B.Fixed", "C.Fixed", "A.Update", "B.Update", "C.Update",
           "A.Late", "B.Late", "C.Late"}}},

        {"children written before components still start after their parent",
         R"({"objects": [{"name": "P", "children": [{"name": "Q", "components": [{"type": "Probe"}]}],
                          "components": [{"type": "Probe"}]}]})",
         nullptr,
         {"P.Awake", "P.OnEnable", "Q.Awake", "Q.OnEnable"},
         {{"P.Start", "Q.Start", "P.Fixed", "Q.Fixed", "P.Update", "Q.Update", "P.Late", "Q.Late"}}},

        {"activated during Update: Awake/OnEnable at once, Start at the next frame's step 2",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                         {"name": "X", "active": false, "components": [{"type": "Probe"}]}]})",
         [this](int i) {
             // The spy is armed for frame 2 alone. Frame 3 takes the else branch, so A's Update
             // there no longer touches X and the row shows a plain frame with both objects.
             if (i == 2)
                 Probe::spy = [this](Probe& p, std::string_view hook) {
                     // By A's Update the Start and Fixed rounds of frame 2 are over. X wakes
                     // inside the call but is left out of the running frame, even of the Late
                     // round that is still to come; X.Start opens frame 3.
                     if (p.who() == "A" && hook == "Update") obj("X").SetActive(true);
                 };
             else Probe::spy = nullptr;
         },
         {"A.Awake", "A.OnEnable"},
         {{"A.Start", "A.Fixed", "A.Update", "A.Late"},
          {"A.Fixed", "A.Update", "X.Awake", "X.OnEnable", "A.Late"},
          {"X.Start", "A.Fixed", "X.Fixed", "A.Update", "X.Update", "A.Late", "X.Late"}}},

        {"activated during Start: Awake/OnEnable at once, Start in the same step, before physics",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                         {"name": "X", "active": false, "components": [{"type": "Probe"}],
                          "children": [{"name": "Y", "components": [{"type": "Probe"}]}]}]})",
         [this](int i) {
             // A's Start runs once, in the first step, so the spy has to be in place before frame
             // 1.
             if (i == 1)
                 Probe::spy = [this](Probe& p, std::string_view hook) {
                     // The Start round must pick up objects that join while it is running: X.Start
                     // and Y.Start follow in the same round, and so the Fixed round already
                     // includes both.
                     if (p.who() == "A" && hook == "Start") obj("X").SetActive(true);
                 };
             else Probe::spy = nullptr;
         },
         {"A.Awake", "A.OnEnable"},
         {{"A.Start", "X.Awake", "X.OnEnable", "Y.Awake", "Y.OnEnable", "X.Start", "Y.Start", "A.Fixed", "X.Fixed",
           "Y.Fixed", "A.Update", "X.Update", "Y.Update", "A.Late", "X.Late", "Y.Late"},
          {"A.Fixed", "X.Fixed", "Y.Fixed", "A.Update", "X.Update", "Y.Update", "A.Late", "X.Late", "Y.Late"}}},

        {"disabled component: Awake only; enabling gives OnEnable at once and Start that frame",
         R"({"objects": [{"name": "E", "components": [{"type": "Probe", "enabled": false}]}]})",
         [this](int i) {
             // This runs between frames, after the journal was cleared, so E.OnEnable is counted
             // as frame 2's first line. Frame 1 stays empty because a disabled component gets
             // neither Start nor per-frame hooks.
             if (i == 2) probe("E").setEnabled(true);
         },
         {"E.Awake"},
         {{}, {"E.OnEnable", "E.Start", "E.Fixed", "E.Update", "E.Late"}}},

        {"deactivate and reactivate: OnDisable/OnEnable, no second Awake or Start",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe"}],
                          "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})",
         [this](int i) {
             // Switching off the parent silences C too. Both OnDisable lines come from this call,
             // parent first, and the step that follows adds nothing.
             if (i == 2) obj("A").SetActive(false);
             if (i == 3) obj("A").SetActive(true);
         },
         {"A.Awake", "A.OnEnable", "C.Awake", "C.OnEnable"},
         {{"A.Start", "C.Start", "A.Fixed", "C.Fixed", "A.Update", "C.Update", "A.Late", "C.Late"},
          {"A.OnDisable", "C.OnDisable"},
          {"A.OnEnable", "C.OnEnable", "A.Fixed", "C.Fixed", "A.Update", "C.Update", "A.Late", "C.Late"}}},

        {"first activation of an inactive object wakes it and its children",
         R"({"objects": [{"name": "H", "active": false, "components": [{"type": "Probe"}],
                          "children": [{"name": "K", "components": [{"type": "Probe"}]}]}]})",
         [this](int i) {
             // H was loaded inactive, so nothing was written at load and K slept along with it.
             // This call delivers the Awake and OnEnable that the load held back, parent before
             // child.
             if (i == 2) obj("H").SetActive(true);
         },
         {},
         {{},
          // switched on between frames: before this frame's step 2, so it starts in this frame
          {"H.Awake", "H.OnEnable", "K.Awake", "K.OnEnable", "H.Start", "K.Start", "H.Fixed", "K.Fixed", "H.Update",
           "K.Update", "H.Late", "K.Late"}}},

        {"destroyed during Update: no further callbacks, then OnDisable/OnDestroy children first",
         R"({"objects": [{"name": "P", "components": [{"type": "Probe"}],
                          "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})",
         [this](int i) {
             if (i == 2)
                 Probe::spy = [this](Probe& p, std::string_view hook) {
                     // The mark takes effect at once for the whole subtree: C would be next in the
                     // Update round but is skipped, and neither object gets Late. Removal itself
                     // waits for the end of the frame, so p stays usable after this call.
                     if (p.who() == "P" && hook == "Update") world->destroy(p.gameObject());
                 };
         },
         {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"},
         {{"P.Start", "C.Start", "P.Fixed", "C.Fixed", "P.Update", "C.Update", "P.Late", "C.Late"},
          {"P.Fixed", "C.Fixed", "P.Update", "C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"},
          {}}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe::spy = nullptr;
        // The new World is built before the old one is released by the assignment. The journal is
        // cleared only afterwards, so whatever the exchange wrote is not taken for the new scene's
        // load callbacks.
        world = std::make_unique<World>();
        journal.clear();
        add(c.scene);
        EXPECT_EQ(journal, c.atLoad);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            // The order matters: clear, then before(), then step. Callbacks caused by a change
            // made between frames must land in the list of the frame that follows.
            journal.clear();
            if (c.before) c.before(static_cast<int>(i + 1));
            // 0.02 s at scale 1 gives exactly one physics step per frame, as the table in
            // PhysicsStepsPerFrame pins, so each running object has one Fixed line per frame here.
            world->step(0.02f);
            EXPECT_EQ(journal, c.frames[i]);
        }
        // Probe::spy is static and outlives the row, so it is cleared before the next scene's
        // Awake calls could reach a callback meant for this one.
        Probe::spy = nullptr;
    }
}

TEST_F(FrameOrder, AwakeFindsObjectsLaterInTheScene) {
    // Awake may look up any active object of the scene being loaded, even one further down the
    // file whose own Awake has not run yet; inactive ones stay hidden.
    std::vector<std::string> seen;
    Probe::spy = [&](Probe& p, std::string_view hook) {
        // Bus carries a Probe as well; without this filter its own Awake would append a second set
        // of five answers to seen.
        if (hook != "Awake" || p.who() != "First") return;
        GameObject* player = world->findWithTag("Player");
        seen.push_back(player ? player->name() : "none");
        GameObject* hidden = world->findWithTag("Hidden");
        seen.push_back(hidden ? hidden->name() : "none");
        // First itself precedes Bus in creation order, so the lookup by type returns the very
        // component that is asking.
        Probe* any = world->findObjectOfType<Probe>();
        seen.push_back(any ? any->who() : "none");
        // Expected to find nothing: find() matches a plain name, so "Bus/Seat" is no object's
        // name, while "Seat" alone is found below. Paths are the business of findPath().
        GameObject* byName = world->find("Bus/Seat");
        seen.push_back(byName ? "path" : "none");
        GameObject* seat = world->find("Seat");
        seen.push_back(seat ? seat->name() : "none");
    };
    add(R"({"objects": [{"name": "First", "components": [{"type": "Probe"}]},
                        {"name": "Bus", "tag": "Player", "components": [{"type": "Probe"}],
                         "children": [{"name": "Seat"}]},
                        {"name": "Ghost", "tag": "Hidden", "active": false}]})");
    EXPECT_EQ(seen, (Lines{"Bus", "none", "First", "none", "Seat"}));
}

TEST_F(FrameOrder, AwakeThatDeactivatesALaterObjectKeepsItAsleep) {
    Probe::spy = [&](Probe& p, std::string_view hook) {
        // B is built but not yet awake when A's Awake runs. The load has to look at each object's
        // state when its turn comes; waking from a list fixed beforehand would still write
        // B.Awake.
        if (hook == "Awake" && p.who() == "A") obj("B").SetActive(false);
    };
    add(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                        {"name": "B", "components": [{"type": "Probe"}]}]})");
    EXPECT_EQ(journal, (Lines{"A.Awake", "A.OnEnable"}));
    Probe::spy = nullptr;
    EXPECT_FALSE(obj("B").activeInHierarchy());
    journal.clear();
    obj("B").SetActive(true);
    // The skipped Awake is postponed and not lost: B's first real activation delivers it, followed
    // by OnEnable.
    EXPECT_EQ(journal, (Lines{"B.Awake", "B.OnEnable"}));
}

// --- physics steps -----------------------------------------------------------------------------

struct StepCase {
    float dt;
    float timeScale;
    // One expected count per frame; the length of the list is the number of frames stepped.
    std::vector<int> stepsPerFrame;
};

// Scaled frame time collects until it covers a 0.02 s step, and the rest carries over. With dt
// 0.05, frame 1 runs 2 steps and keeps 0.01, and frame 2 has 0.06 and runs 3. At scale 0.3 a frame
// adds 0.006: frame 4 reaches 0.024, and frame 10 lands right on 0.06, the third step, so rounding
// must not drop it.
TEST_F(FrameOrder, PhysicsStepsPerFrame) {
    const std::vector<StepCase> cases = {
        // dt     scale  FixedUpdate calls in frames 1, 2, ...
        {0.02f, 1.0f, {1, 1, 1, 1}},
        {0.05f, 1.0f, {2, 3, 2, 3, 2, 3}}, // the accumulator carries the half step
        {0.01f, 1.0f, {0, 1, 0, 1}},
        {0.1f, 1.0f, {5, 5}},
        {0.02f, 2.0f, {2, 2}},
        {0.02f, 0.0f, {0, 0, 0, 0}},
        {0.02f, 0.3f, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {1.0f, 1.0f, {50}}, // an explicit frame time is used as given, however long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " scale " + std::to_string(c.timeScale));
        // A fresh World per row, so that time left over from the previous row cannot add a step to
        // this one.
        world = std::make_unique<World>();
        world->time().timeScale = c.timeScale;
        Probe* p = world->createObject("P").AddComponent<Probe>();
        std::vector<int> got;
        for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
            // fixedCalls is a running total, so the steps of one frame are the difference taken
            // around step().
            int before = p->fixedCalls;
            world->step(c.dt);
            got.push_back(p->fixedCalls - before);
        }
        EXPECT_EQ(got, c.stepsPerFrame);
    }
}

// A 1 s measured frame is cut to maximumDeltaTime before the time scale is applied, and the number
// of physics steps is limited separately. The clock may therefore move further than physics does:
// at scale 2 it gains about 0.667 s, while at most 16 steps cover 0.32 s.
TEST_F(FrameOrder, MeasuredFramesAreCapped) {
    Probe* p = world->createObject("P").AddComponent<Probe>();
    const auto& t = world->time();
    // (1/3) / 0.02 is about 16.67 and truncates to 16. The small addend keeps a quotient that
    // rounds to just under a whole number from losing a step in the cast.
    const int cap = static_cast<int>(t.maximumDeltaTime / t.fixedDeltaTime + 1e-4f); // 16 at 1/3 s and 0.02 s
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        world->time().timeScale = scale;
        for (int i = 0; i < 4; ++i) {
            int before = p->fixedCalls;
            double clock = t.time;
            world->stepMeasured(1.0f);
            int steps = p->fixedCalls - before;
            // Uncapped, the carried remainder would push some frames to 17 steps at scale 1, and
            // scale 2 would ask for about 33. The limit is the same for both scales.
            EXPECT_LE(steps, cap);
            EXPECT_GE(steps, cap - 1);
            EXPECT_FLOAT_EQ(t.unscaledDeltaTime, t.maximumDeltaTime);
            EXPECT_NEAR(t.time - clock, t.maximumDeltaTime * scale, 1e-6);
        }
    }
    // A short measured frame is not touched.
    world->time().timeScale = 1;
    world->stepMeasured(0.01f);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.01f);
}

TEST_F(FrameOrder, DeltaTimeInsideAndOutsideThePhysicsStep) {
    // No real frame delta is negative, so -1 left in place would show that Update was not reached.
    float updateDelta = -1;
    Probe::spy = [&](Probe&, std::string_view hook) {
        if (hook == "Update") updateDelta = engine::Time::deltaTime();
    };
    world->time().timeScale = 0.5f;
    Probe* p = world->createObject("P").AddComponent<Probe>();
    // Each frame is worth 0.1 * 0.5 = 0.05 s of scaled time, so three bring the clock to 0.15. The
    // unscaled delta stays 0.1, and the delta recorded during physics is the fixed step, whatever
    // the frame's length.
    for (int i = 0; i < 3; ++i) world->step(0.1f);
    EXPECT_FLOAT_EQ(p->fixedDelta, world->time().fixedDeltaTime);
    EXPECT_FLOAT_EQ(updateDelta, 0.05f);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(engine::Time::time(), 0.15f, 1e-6f);
}

TEST_F(FrameOrder, BadFrameTimesAndTimeScalesNeverRunTheClockBackwards) {
    world->createObject("P").AddComponent<Probe>();
    world->step(0.02f);
    double clock = world->time().time;
    world->step(-1.0f);
    world->step(std::nanf(""));
    // An exact comparison on purpose: the negative and the NaN frame must add nothing at all. One
    // NaN reaching the clock would make it NaN, and this check would fail as well.
    EXPECT_EQ(world->time().time, clock);
    engine::Time::setTimeScale(std::nanf(""));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::Time::setTimeScale(-2);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Both bad scales were stored as 0, so even a good frame time now leaves the clock where it
    // was.
    world->step(0.02f);
    EXPECT_EQ(world->time().time, clock);
}

TEST_F(FrameOrder, ComponentsWithoutHooksStayOutOfTheFrame) {
    // A type that overrides no per-frame hook is never walked; the one beside it still is.
    GameObject& o = world->createObject("O");
    Plain* plain = o.AddComponent<Plain>();
    Probe* p = o.AddComponent<Probe>();
    ASSERT_NE(plain, nullptr);
    world->step(0.02f);
    EXPECT_EQ(p->fixedCalls, 1);
    // Having no per-frame hooks keeps Plain out of the Fixed, Update and Late rounds only; it
    // still passes through the Start step.
    EXPECT_TRUE(plain->started());
}

} // namespace
} // namespace coretest
