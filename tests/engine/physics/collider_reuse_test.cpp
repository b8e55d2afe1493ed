// Colliders switched off and on again (stop bars at every red phase) join the world as they are
// now, whatever changed while they were off; the memory they had is used again.

#include "physics_fixture.h"

namespace physicstest {

TEST_F(PhysicsTest, ColliderSwitchedOnAgainIsWhatItIsNow) {
    struct Case {
        const char* what;
        std::function<void(GameObject& bar, GameObject& host)> whileOff;
        float hitAt; // distance of the ray's hit after switching on; < 0: no hit
        bool onHost;
    };
    const Case cases[] = {
        {"nothing changed", [](GameObject&, GameObject&) {}, 9, false},
        {"larger", [](GameObject& bar, GameObject&) { bar.GetComponent<BoxCollider>()->setSize(Vec3(4)); }, 8, false},
        {"scaled", [](GameObject& bar, GameObject&) { bar.transform().setLocalScale(Vec3(2)); }, 8, false},
        {"moved", [](GameObject& bar, GameObject&) { bar.transform().setPosition(Vec3(0, 1, 20)); }, 19, false},
        {"centre moved",
         [](GameObject& bar, GameObject&) { bar.GetComponent<BoxCollider>()->setCenter(Vec3(0, 0, 3)); }, 12, false},
        {"a trigger now", [](GameObject& bar, GameObject&) { bar.GetComponent<BoxCollider>()->setIsTrigger(true); }, -1,
         false},
        {"under a body now",
         [](GameObject& bar, GameObject& host) { bar.transform().SetParent(&host.transform(), true); }, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& bar = box(std::string("Bar ") + c.what, Vec3(0, 1, 10), Vec3(2), 0);
        GameObject& host = box(std::string("Host ") + c.what, Vec3(0, 1, 10), Vec3(0.1f), -1);
        host.GetComponent<BoxCollider>()->setEnabled(false); // the host body has only the bar
        auto* collider = bar.GetComponent<BoxCollider>();
        w.step(0.02f);
        ASSERT_TRUE(physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50));
        collider->setEnabled(false);
        w.step(0.02f);
        EXPECT_FALSE(physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50));
        c.whileOff(bar, host);
        collider->setEnabled(true);
        w.step(0.02f);
        RaycastHit hit;
        const bool got = physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 50);
        EXPECT_EQ(got, c.hitAt >= 0);
        if (got) {
            EXPECT_NEAR(hit.distance, c.hitAt, 1e-3f);
            EXPECT_EQ(hit.collider, collider);
        }
        EXPECT_EQ(collider->attachedRigidbody() == &body(host), c.onHost);
        w.destroyImmediate(bar);
        w.destroyImmediate(host);
    }
}

TEST_F(PhysicsTest, StopBarSwitchedManyTimesStopsBodiesAndWakesTriggersEachTime) {
    // A bar across a lane, on for a phase and off for one; a box dropped on it each time it is on
    // rests on it, and a zone around the bar reports the box each time.
    GameObject& bar = box("Bar", Vec3(0, 1, 0), Vec3(4, 0.2f, 1), 0);
    GameObject& zone = trigger("Zone", Vec3(0, 2, 0), Vec3(4, 1, 1));
    auto* collider = bar.GetComponent<BoxCollider>();
    for (int phase = 0; phase < 6; ++phase) {
        SCOPED_TRACE(phase);
        collider->setEnabled(true);
        GameObject& falling = box("Box", Vec3(0, 3, 0), Vec3(0.5f), 1);
        journal.clear();
        simulate(1.5f);
        EXPECT_NEAR(falling.transform().position().y, 1.1f + 0.25f, 0.05f) << "rests on the bar";
        EXPECT_TRUE(physics().Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 3.5f));
        EXPECT_NE(std::find(journal.begin(), journal.end(), "Zone.Enter(Box)"), journal.end());
        collider->setEnabled(false);
        simulate(0.5f);
        EXPECT_LT(falling.transform().position().y, 1.0f) << "falls through once the bar is off";
        w.destroyImmediate(falling);
    }
    (void)zone;
}

// Many colliders leaving and joining in any order, the way pieces of a level are cleared or
// switched: every ray still finds exactly the colliders that are in the world, and moving ones
// still follow their objects.
TEST_F(PhysicsTest, CollidersLeaveAndJoinInAnyOrder) {
    constexpr int kPosts = 60;
    std::vector<GameObject*> posts;
    for (int i = 0; i < kPosts; ++i)
        posts.push_back(&box("Post" + std::to_string(i), Vec3(i * 3.0f, 1, 10), Vec3(1), 0));
    w.step(0.02f);
    const int before = physics().colliderCount();
    auto hits = [&](int i) { return physics().Raycast(Vec3(i * 3.0f, 1, 0), Vec3(0, 0, 1), 20); };

    // Switch off every third one from the front, then every other one from the back: holes all over.
    std::vector<bool> on(kPosts, true);
    for (int i = 0; i < kPosts; i += 3) on[static_cast<size_t>(i)] = false;
    for (int i = kPosts - 1; i >= 0; i -= 2) on[static_cast<size_t>(i)] = false;
    for (int i = 0; i < kPosts; ++i)
        if (!on[static_cast<size_t>(i)]) posts[static_cast<size_t>(i)]->GetComponent<BoxCollider>()->setEnabled(false);
    w.step(0.02f);
    int live = 0;
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(hits(i), on[static_cast<size_t>(i)]) << "post " << i;
        live += on[static_cast<size_t>(i)];
    }
    EXPECT_EQ(physics().colliderCount(), before - (kPosts - live));

    // Back on in a shuffled order, a few moved while off; then the first two thirds destroyed
    // front first (the lists close up their holes on the way).
    for (int k = 0; k < kPosts; ++k) {
        const int i = (k * 37) % kPosts;
        if (on[static_cast<size_t>(i)]) continue;
        if (i % 4 == 0) posts[static_cast<size_t>(i)]->transform().setPosition(Vec3(i * 3.0f, 1, 15));
        posts[static_cast<size_t>(i)]->GetComponent<BoxCollider>()->setEnabled(true);
    }
    w.step(0.02f);
    constexpr int kGone = kPosts * 2 / 3;
    for (int i = 0; i < kGone; ++i) w.destroyImmediate(*posts[static_cast<size_t>(i)]);
    w.step(0.02f);
    EXPECT_EQ(physics().colliderCount(), before - kGone);
    for (int i = 0; i < kPosts; ++i) {
        RaycastHit hit;
        const bool got = physics().Raycast(Vec3(i * 3.0f, 1, 0), Vec3(0, 0, 1), hit, 20);
        EXPECT_EQ(got, i >= kGone) << "post " << i;
        const float want = (i % 4 == 0 && !on[static_cast<size_t>(i)]) ? 14.5f : 9.5f; // moved while off
        if (got) {
            EXPECT_NEAR(hit.distance, want, 1e-3f) << "post " << i;
        }
    }
    // A survivor moved now is followed: the static lists still know it.
    posts[kPosts - 1]->transform().setPosition(Vec3((kPosts - 1) * 3.0f, 1, 5));
    w.step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3((kPosts - 1) * 3.0f, 1, 0), Vec3(0, 0, 1), hit, 20));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

} // namespace physicstest
