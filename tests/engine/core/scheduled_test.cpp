// Scheduled calls by method name and timed sequences: when they run, and when they stop.

#include "core_fixture.h"

#include <algorithm>

namespace coretest {
namespace {

using engine::Routine;
using engine::WaitFrame;
using engine::WaitSeconds;

class Scheduled : public CoreTest {
protected:
    Probe& make(const std::string& name) { return *world->createObject(name).AddComponent<Probe>(); }
    /// Steps `n` frames of `dt`; returns, for each journal line that matches `filter`, "frame:line".
    Lines run(int n, float dt = 0.02f, std::string_view filter = "") {
        Lines out;
        for (int i = 1; i <= n; ++i) {
            journal.clear();
            world->step(dt);
            for (const auto& l : journal)
                if (filter.empty() || l.find(filter) != std::string::npos) out.push_back(std::to_string(i) + ":" + l);
        }
        return out;
    }
    static Lines only(const Lines& lines, std::initializer_list<std::string_view> hooks) {
        Lines out;
        for (const auto& l : lines)
            for (auto h : hooks)
                if (l.size() >= h.size() && l.compare(l.size() - h.size(), h.size(), h) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Scheduled, DueOrderTiesInSchedulingOrder) {
    Probe& p = make("P");
    world->step(0.02f); // Start done; the clock reads 0.02
    p.Invoke("pang", 0.1f);
    p.Invoke("ping", 0.06f);
    p.Invoke("pong", 0.06f); // same due time: after ping, which was scheduled first
    Lines got = only(run(6), {".ping", ".pong", ".pang"});
    EXPECT_EQ(got, (Lines{"3:P.ping", "3:P.pong", "5:P.pang"}));
}

TEST_F(Scheduled, RunAfterUpdateAndBeforeLateUpdate) {
    Probe& p = make("P");
    world->step(0.02f);
    p.Invoke("ping", 0);
    EXPECT_TRUE(p.IsInvoking("ping"));
    journal.clear();
    world->step(0.02f);
    EXPECT_EQ(journal, (Lines{"P.Fixed", "P.Update", "P.ping", "P.Late"}));
    EXPECT_FALSE(p.IsInvoking("ping"));
}

TEST_F(Scheduled, CallScheduledDuringTheScheduledPhaseWaitsAFrame) {
    Probe& p = make("P");
    Probe::spy = [](Probe& self, std::string_view hook) {
        if (hook == "ping") self.Invoke("pong", 0);
        if (hook == "Update" && engine::Time::frameCount() == 2) self.Invoke("pang", 0);
    };
    world->step(0.02f);
    p.Invoke("ping", 0);
    Lines got = only(run(3), {".ping", ".pong", ".pang"});
    // pang, scheduled in Update with no delay, runs in the same frame's scheduled phase (after
    // ping, which fell due earlier); pong, scheduled from inside that phase, waits a frame.
    EXPECT_EQ(got, (Lines{"1:P.ping", "1:P.pang", "2:P.pong"}));
}

TEST_F(Scheduled, ScaledTime) {
    struct Case {
        float timeScale;
        int framesUntilDue; // 0: never within 200 frames
    };
    const std::vector<Case> cases = {
        {1.0f, 15}, // 0.3 s of 0.02 s frames
        {0.3f, 50}, // the slow-motion zone: 0.3 s of game time takes 1 s
        {0.0f, 0},  // paused: frozen
        {2.0f, 8},  // 0.04 s of game time per frame, due at 0.32
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.timeScale));
        world = std::make_unique<World>();
        Probe& p = make("P");
        world->step(0.02f);
        world->time().timeScale = c.timeScale;
        p.Invoke("ping", 0.3f);
        Lines got = only(run(200), {".ping"});
        if (c.framesUntilDue == 0) {
            EXPECT_TRUE(got.empty());
            EXPECT_TRUE(p.IsInvoking("ping"));
        } else {
            EXPECT_EQ(got, (Lines{std::to_string(c.framesUntilDue) + ":P.ping"}));
        }
    }
}

TEST_F(Scheduled, FrozenCallResumesWhenTimeRuns) {
    Probe& p = make("P");
    world->step(0.02f);
    p.Invoke("ping", 0.1f);
    world->time().timeScale = 0;
    EXPECT_TRUE(only(run(100), {".ping"}).empty());
    world->time().timeScale = 1;
    EXPECT_EQ(only(run(5), {".ping"}), (Lines{"5:P.ping"}));
}

TEST_F(Scheduled, GoOnWhileTheObjectIsInactive) {
    Probe& p = make("P");
    world->step(0.02f);
    p.Invoke("ping", 0.04f);
    p.gameObject().SetActive(false);
    EXPECT_EQ(only(run(3), {".ping"}), (Lines{"2:P.ping"}));
}

TEST_F(Scheduled, EndWithTheirComponent) {
    Probe& p = make("P");
    Probe& q = make("Q");
    world->step(0.02f);
    p.Invoke("ping", 0.02f);
    q.Invoke("ping", 0.02f);
    Ref<Probe> qRef(&q);
    world->destroy(p.gameObject()); // goes at the end of this coming frame, before the call is due
    world->destroy(q);              // only the component
    EXPECT_EQ(only(run(3), {".ping"}), Lines{});
    EXPECT_FALSE(qRef);
    ASSERT_NE(world->findPath("Q"), nullptr); // the object stays
    EXPECT_EQ(world->findPath("Q")->GetComponent<Probe>(), nullptr);
}

TEST_F(Scheduled, ACallOnAnObjectMarkedForDestructionDoesNotRun) {
    Probe& p = make("P");
    Probe& killer = make("K");
    world->step(0.02f);
    p.Invoke("ping", 0);
    Probe::spy = [&](Probe& self, std::string_view hook) {
        if (&self == &killer && hook == "Update") world->destroy(p.gameObject());
    };
    EXPECT_EQ(only(run(1), {".ping"}), Lines{});
}

TEST_F(Scheduled, CancelInvoke) {
    Probe& p = make("P");
    world->step(0.02f);
    p.Invoke("ping", 0.02f);
    p.Invoke("pong", 0.02f);
    p.Invoke("pong", 0.04f);
    p.CancelInvoke("pong");
    EXPECT_TRUE(p.IsInvoking("ping"));
    EXPECT_FALSE(p.IsInvoking("pong"));
    EXPECT_EQ(only(run(3), {".ping", ".pong"}), (Lines{"1:P.ping"}));
    p.Invoke("ping", 0.02f);
    p.Invoke("pong", 0.02f);
    p.CancelInvoke();
    EXPECT_EQ(only(run(3), {".ping", ".pong"}), Lines{});
}

TEST_F(Scheduled, UnknownMethodLogsOneErrorAndSchedulesNothing) {
    Probe& p = make("P");
    world->step(0.02f);
    log.clear();
    p.Invoke("nope", 0);
    EXPECT_EQ(errorLines(), 1) << allLog();
    EXPECT_NE(allLog().find("nope"), std::string::npos);
    EXPECT_FALSE(p.IsInvoking("nope"));
    p.Invoke("say", 0); // takes an argument: cannot be scheduled
    EXPECT_EQ(errorLines(), 2) << allLog();
    EXPECT_FALSE(p.IsInvoking("say"));
    run(2);
    EXPECT_EQ(errorLines(), 2) << allLog();
}

// --- timed sequences -------------------------------------------------------------------------

Routine frames(Probe& p, int n) {
    for (int i = 0; i < n; ++i) {
        p.note("r" + std::to_string(i));
        co_await WaitFrame{};
    }
    p.note("rEnd");
}

Routine seconds(Probe& p, float s) {
    p.note("s0");
    co_await WaitSeconds{s};
    p.note("s1");
}

Routine switchesItselfOff(Probe& p) {
    p.note("on");
    co_await WaitFrame{};
    p.gameObject().SetActive(false);
    p.note("off"); // the body still finishes its step; it is not resumed again
    co_await WaitFrame{};
    p.note("never");
}

Routine switchesOffAtOnce(Probe& p) {
    p.gameObject().SetActive(false);
    co_await WaitFrame{};
    p.note("never");
}

Routine destroysItself(Probe& p) {
    co_await WaitFrame{};
    p.world().destroy(p.gameObject());
    co_await WaitFrame{};
    p.note("never");
}

/// A cycle whose last step starts the next cycle and ends this one.
Routine cycle(Probe& p) {
    p.note("c" + std::to_string(p.count++));
    co_await WaitFrame{};
    co_await WaitFrame{};
    p.StartCoroutine(cycle(p));
}

TEST_F(Scheduled, WaitFrameResumesInTheNextFramesSequencePhase) {
    Probe& p = make("P");
    Probe::spy = [](Probe& self, std::string_view hook) {
        if (hook == "Start") self.StartCoroutine(frames(self, 2));
    };
    Lines got = run(3);
    EXPECT_EQ(got, (Lines{"1:P.Start", "1:P.r0", "1:P.Fixed", "1:P.Update", "1:P.Late", "2:P.Fixed", "2:P.Update",
                          "2:P.r1", "2:P.Late", "3:P.Fixed", "3:P.Update", "3:P.rEnd", "3:P.Late"}));
    (void)p;
}

TEST_F(Scheduled, WaitSecondsOnScaledTime) {
    struct Case {
        float timeScale;
        int frame; // frame of "s1"; 0: never within 100 frames
    };
    for (Case c : {Case{1.0f, 5}, Case{0.5f, 10}, Case{0.0f, 0}}) {
        SCOPED_TRACE("scale " + std::to_string(c.timeScale));
        world = std::make_unique<World>();
        Probe& p = make("P");
        world->step(0.02f);
        world->time().timeScale = c.timeScale;
        p.StartCoroutine(seconds(p, 0.1f));
        EXPECT_EQ(journal.back(), "P.s0");
        Lines got = only(run(100), {".s1"});
        if (c.frame) EXPECT_EQ(got, (Lines{std::to_string(c.frame) + ":P.s1"}));
        else EXPECT_TRUE(got.empty());
    }
}

TEST_F(Scheduled, SequencesStopOnDeactivationAndDestruction) {
    Probe& a = make("A");
    Probe& b = make("B");
    Probe& c = make("C");
    world->step(0.02f);
    a.StartCoroutine(frames(a, 5));
    b.StartCoroutine(frames(b, 5));
    c.StartCoroutine(frames(c, 5));
    run(1);
    a.gameObject().SetActive(false);
    world->destroy(b.gameObject());
    world->destroy(c); // the component alone
    Lines got = only(run(2), {".r1", ".r2", ".r3", ".r4", ".rEnd"});
    // a is off at once; b and c are marked, so they get no more steps before they go
    EXPECT_EQ(got, Lines{});
    a.gameObject().SetActive(true); // reactivation does not bring the sequence back
    EXPECT_EQ(only(run(6), {".r2", ".r3", ".r4", ".rEnd"}), Lines{});
}

TEST_F(Scheduled, ASequenceThatSwitchesOffItsOwnObject) {
    Probe& p = make("P");
    Probe& q = make("Q");
    world->step(0.02f);
    p.StartCoroutine(switchesItselfOff(p));
    q.StartCoroutine(switchesOffAtOnce(q));
    Lines got = only(run(3), {".on", ".off", ".never"});
    EXPECT_EQ(got, (Lines{"1:P.off"}));
    EXPECT_FALSE(p.gameObject().activeSelf());
    EXPECT_FALSE(q.gameObject().activeSelf());
    // Back on, it takes new sequences.
    p.gameObject().SetActive(true);
    p.StartCoroutine(frames(p, 1));
    EXPECT_EQ(only(run(2), {".r0", ".rEnd"}), (Lines{"1:P.rEnd"}));
}

TEST_F(Scheduled, ASequenceThatDestroysItsOwnObject) {
    Probe& p = make("P");
    Ref<Probe> ref(&p);
    world->step(0.02f);
    p.StartCoroutine(destroysItself(p));
    EXPECT_EQ(only(run(4), {".never"}), Lines{});
    EXPECT_FALSE(ref);
}

TEST_F(Scheduled, ASequenceStartingItsSuccessor) {
    Probe& p = make("P");
    world->step(0.02f);
    p.StartCoroutine(cycle(p));
    Lines got = only(run(6), {".c0", ".c1", ".c2", ".c3"});
    // each cycle: step 1 at once, two frame waits, then the next cycle's step 1 in the same phase
    EXPECT_EQ(got, (Lines{"2:P.c1", "4:P.c2", "6:P.c3"}));
    world->destroy(p.gameObject());
    run(3); // ends with its component, no crash
}

TEST_F(Scheduled, StartCoroutineOnAnInactiveComponentLogsAndDoesNothing) {
    Probe& p = make("P");
    p.gameObject().SetActive(false);
    log.clear();
    p.StartCoroutine(frames(p, 2));
    EXPECT_EQ(errorLines(), 1);
    EXPECT_EQ(only(run(3), {".r0", ".r1", ".rEnd"}), Lines{});
}

} // namespace
} // namespace coretest
