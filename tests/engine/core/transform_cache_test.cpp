// World poses are cached per transform. These tests warm the cache, change the hierarchy in every
// way a caller can, and check each world value against a walk up the parent chain from the local
// poses (the same arithmetic, uncached): the values must be equal bit for bit, not just close.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace {

using engine::Mat4;
using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::Vec4;
namespace m = engine::math;

// --- the uncached walk ----------------------------------------------------------------------------

Mat4 walkMatrix(const Transform& t) {
    Mat4 local = m::trs(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? walkMatrix(*t.parent()) * local : local;
}
Vec3 walkPosition(const Transform& t) {
    return t.parent() ? Vec3(walkMatrix(*t.parent()) * Vec4(t.localPosition(), 1)) : t.localPosition();
}
Quat walkRotation(const Transform& t) {
    return t.parent() ? m::normalize(walkRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
Vec3 walkScale(const Transform& t) { return t.parent() ? walkScale(*t.parent()) * t.localScale() : t.localScale(); }

/// Every world read of `t` equals the walk, exactly.
void expectFresh(const Transform& t, const std::string& when) {
    const std::string at = t.gameObject().name() + " after " + when;
    EXPECT_EQ(t.localToWorld(), walkMatrix(t)) << at;
    EXPECT_EQ(t.worldToLocal(), glm::inverse(walkMatrix(t))) << at;
    EXPECT_EQ(t.position(), walkPosition(t)) << at;
    EXPECT_EQ(t.rotation(), walkRotation(t)) << at;
    EXPECT_EQ(t.lossyScale(), walkScale(t)) << at;
    const Vec3 probe(0.3f, -1.2f, 2.5f);
    EXPECT_EQ(t.TransformPoint(probe), Vec3(walkMatrix(t) * Vec4(probe, 1))) << at;
    EXPECT_EQ(t.InverseTransformPoint(probe), Vec3(glm::inverse(walkMatrix(t)) * Vec4(probe, 1))) << at;
    EXPECT_EQ(t.forward(), walkRotation(t) * m::kForward) << at;
}

void expectNear(const Vec3& got, const Vec3& want, float tol = 1e-4f) { EXPECT_LT(glm::distance(got, want), tol); }

/// Root A with B, B with C, C with D (the grandchild of B), and a separate root S with child S1.
class TransformCache : public ::testing::Test {
public: // the change table reaches the objects through the fixture
    TransformCache() : a(make("A")), b(make("B")), c(make("C")), d(make("D")), s(make("S")), s1(make("S1")) {
        b.SetParent(&a, false);
        c.SetParent(&b, false);
        d.SetParent(&c, false);
        s1.SetParent(&s, false);
        a.setLocalPosition(Vec3(10, 2, -3));
        a.setLocalEulerAngles(Vec3(0, 90, 0));
        a.setLocalScale(Vec3(2, 1, 0.5f));
        b.setLocalPosition(Vec3(0, 1, 4));
        b.setLocalEulerAngles(Vec3(15, 0, 30));
        c.setLocalPosition(Vec3(1, 0, 0));
        c.setLocalScale(Vec3(1.5f));
        d.setLocalPosition(Vec3(0.5f, 0.25f, -1));
        d.setLocalEulerAngles(Vec3(0, -45, 5));
        s.setLocalPosition(Vec3(-7, 0, 3));
        s.setLocalEulerAngles(Vec3(0, 0, 60));
        s.setLocalScale(Vec3(3, 1, 2));
        s1.setLocalPosition(Vec3(0, 2, 0));
    }
    Transform& make(const char* name) { return world.createObject(name).transform(); }
    std::vector<Transform*> all() { return {&a, &b, &c, &d, &s, &s1}; }
    void warm() {
        for (Transform* t : all()) expectFresh(*t, "warming");
    }

    engine::World world;
    Transform &a, &b, &c, &d, &s, &s1;
};

TEST_F(TransformCache, AnyChangeAboveAGrandchildReachesIt) {
    struct Case {
        const char* what;
        void (*change)(TransformCache&);
    } cases[] = {
        {"parent local position", [](TransformCache& f) { f.c.setLocalPosition(Vec3(2, -1, 0)); }},
        {"grandparent local rotation", [](TransformCache& f) { f.b.setLocalRotation(m::euler(0, 70, 0)); }},
        {"root scale", [](TransformCache& f) { f.a.setLocalScale(Vec3(1, 3, 1)); }},
        {"root world position", [](TransformCache& f) { f.a.setPosition(Vec3(0, 0, 0)); }},
        {"grandparent world rotation", [](TransformCache& f) { f.b.setRotation(m::euler(30, 0, 0)); }},
        {"parent position and rotation",
         [](TransformCache& f) { f.c.setPositionAndRotation(Vec3(1, 2, 3), m::euler(0, 10, 0)); }},
        {"root Rotate", [](TransformCache& f) { f.a.Rotate(0, 20, 0); }},
        {"grandparent RotateAround", [](TransformCache& f) { f.b.RotateAround(m::kRight, 25); }},
        {"root LookAt", [](TransformCache& f) { f.a.LookAt(Vec3(50, 10, 50)); }},
        {"root Translate", [](TransformCache& f) { f.a.Translate(Vec3(0, 5, 0)); }},
        {"grandparent euler angles", [](TransformCache& f) { f.b.setEulerAngles(Vec3(0, 0, 90)); }},
    };
    for (const auto& k : cases) {
        warm();
        const Vec3 before = d.position();
        k.change(*this);
        for (Transform* t : all()) expectFresh(*t, k.what);
        EXPECT_NE(d.position(), before) << k.what; // the change did reach the grandchild
    }
}

TEST_F(TransformCache, ReparentKeepingTheWorldPoseOrTheLocalOne) {
    for (bool keepWorld : {true, false}) {
        warm();
        const Vec3 worldPos = c.position();
        const Vec3 localPos = c.localPosition();
        c.SetParent(&s1, keepWorld); // C (and D below it) move under the other root
        for (Transform* t : all()) expectFresh(*t, keepWorld ? "reparent keeping world" : "reparent keeping local");
        if (keepWorld) {
            expectNear(c.position(), worldPos, 1e-3f);
        } else {
            EXPECT_EQ(c.localPosition(), localPos);
            EXPECT_NE(c.position(), worldPos);
        }
        // the old parent's changes no longer reach D, the new one's do
        const Vec3 now = d.position();
        b.setLocalPosition(b.localPosition() + Vec3(0, 9, 0));
        EXPECT_EQ(d.position(), now);
        s.setLocalPosition(s.localPosition() + Vec3(0, 9, 0));
        expectFresh(d, "moving the new root");
        EXPECT_NE(d.position(), now);
        c.SetParent(&b, false);
    }
    warm();
    c.SetParent(nullptr, true); // to a root
    expectFresh(c, "unparent");
    expectFresh(d, "unparent");
}

TEST_F(TransformCache, WorldWritesUnderARotatedScaledParent) {
    warm();
    // S is rotated 60 degrees about Z and scaled (3, 1, 2); S1 is its child.
    s1.setPosition(Vec3(4, -2, 7));
    expectNear(s1.position(), Vec3(4, -2, 7));
    expectFresh(s1, "setPosition");
    s1.setRotation(m::euler(10, 20, 30));
    EXPECT_LT(m::angle(s1.rotation(), m::euler(10, 20, 30)), 0.05f);
    expectFresh(s1, "setRotation");
    s1.setPositionAndRotation(Vec3(-1, 1, -1), m::euler(0, 90, 0));
    expectNear(s1.position(), Vec3(-1, 1, -1));
    expectFresh(s1, "setPositionAndRotation");
    // A grandchild under the moved child follows it.
    d.SetParent(&s1, false);
    warm();
    s1.setPosition(Vec3(0, 0, 0));
    expectFresh(d, "moving its parent by world position");
}

TEST_F(TransformCache, PartlyReadSubtreesStillSeeLaterChanges) {
    // Only one kind of value read below the change, then another kind read after it.
    using Read = void (*)(const Transform&);
    const Read reads[] = {
        [](const Transform& t) { (void)t.position(); },     [](const Transform& t) { (void)t.rotation(); },
        [](const Transform& t) { (void)t.lossyScale(); },   [](const Transform& t) { (void)t.worldToLocal(); },
        [](const Transform& t) { (void)t.localToWorld(); },
    };
    for (Read first : reads) {
        first(d);
        a.setLocalPosition(a.localPosition() + Vec3(1, 0, 0));
        a.setLocalRotation(a.localRotation() * m::euler(0, 5, 0));
        a.setLocalScale(a.localScale() * 1.1f);
        for (Transform* t : all()) expectFresh(*t, "a partial read");
    }
}

TEST_F(TransformCache, RandomEditsAndReadsMatchTheWalk) {
    std::mt19937 rng(20261222); // fixed: the same sequence every run
    std::uniform_int_distribution<int> pick(0, 5), op(0, 9);
    std::uniform_real_distribution<float> num(-3, 3);
    const std::vector<Transform*> ts = all();
    for (int i = 0; i < 2000; ++i) {
        Transform& t = *ts[static_cast<size_t>(pick(rng))];
        Transform& other = *ts[static_cast<size_t>(pick(rng))];
        const Vec3 v(num(rng), num(rng), num(rng));
        switch (op(rng)) {
        case 0: t.setLocalPosition(v); break;
        case 1: t.setLocalEulerAngles(v * 30.0f); break;
        case 2: t.setLocalScale(Vec3(1.2f) + glm::abs(v) * 0.1f); break;
        case 3: t.setPosition(v * 5.0f); break;
        case 4: t.setRotation(m::euler(v * 40.0f)); break;
        case 5: t.SetParent(&other, i % 2 == 0); break; // refused when it would make a loop
        case 6: t.SetParent(nullptr, i % 2 == 0); break;
        default: break; // a read only
        }
        Transform& r = *ts[static_cast<size_t>(pick(rng))];
        expectFresh(r, "random step " + std::to_string(i));
        if (::testing::Test::HasFailure()) return; // one report is enough
    }
}

TEST(TransformCacheSpawn, CopiesAndLoadedObjectsStartFromTheirOwnPose) {
    engine::World world;
    engine::GameObject& original = world.createObject("Original");
    engine::GameObject& wheel = world.createObject("Wheel");
    wheel.transform().SetParent(&original.transform(), false);
    wheel.transform().setLocalPosition(Vec3(1, 0, 2));
    original.transform().setLocalPosition(Vec3(5, 0, 0));
    (void)wheel.transform().position(); // the original's values are cached
    engine::GameObject* copy = world.instantiate(original, Vec3(0, 3, 0), m::euler(0, 90, 0));
    ASSERT_NE(copy, nullptr);
    engine::Transform* copyWheel = copy->transform().GetChild(0);
    ASSERT_NE(copyWheel, nullptr);
    expectFresh(copy->transform(), "instantiate");
    expectFresh(*copyWheel, "instantiate");
    expectNear(copyWheel->position(), Vec3(2, 3, -1));

    world.addSceneJson(engine::Json::parse(R"({"objects": [{"name": "Rig", "position": [1, 2, 3],
        "euler": [0, 90, 0], "scale": [2, 2, 2],
        "children": [{"name": "Arm", "position": [0, 0, 1], "children": [{"name": "Hand", "position": [1, 0, 0]}]}]}]})"),
                       "rig.json");
    engine::GameObject* hand = world.findPath("Rig/Arm/Hand");
    ASSERT_NE(hand, nullptr);
    expectFresh(hand->transform(), "loading");
    expectNear(hand->transform().position(), Vec3(3, 2, 1));
}

} // namespace
