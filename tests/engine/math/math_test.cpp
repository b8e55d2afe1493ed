// Rotation conventions and the interpolation helpers, in the game's axes: +X right, +Y up,
// +Z forward, degrees, euler (x, y, z) = qY * qX * qZ.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace {

using engine::Quat;
using engine::Vec3;
namespace m = engine::math;

// Turns a vector into text for failure messages and for SCOPED_TRACE, so a failing table row can
// be told apart from its neighbours.
std::string str(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Compares by straight-line distance, so the errors of all three components share one tolerance. A
// NaN in either vector makes the distance NaN, and the less-than test then fails instead of
// passing unnoticed.
void expectNear(const Vec3& got, const Vec3& want, float tol = 1e-4f) {
    EXPECT_LT(glm::distance(got, want), tol) << "got " << str(got) << " want " << str(want);
}

/// Same rotation (q and -q are the same rotation).
void expectSameRotation(const Quat& a, const Quat& b, float tolDeg = 0.05f) { EXPECT_LT(m::angle(a, b), tolDeg); }

/// Angle difference modulo 360, in [0, 180].
float angleGap(float a, float b) { return std::abs(m::deltaAngle(a, b)); }

// In a quaternion product the rightmost factor acts on the vector first. The expected value
// therefore rolls about Z, then pitches about X, then yaws about Y, all about fixed world axes.
TEST(Euler, OrderIsYawAfterPitchAfterRoll) {
    const std::vector<Vec3> cases = {{0, 0, 0},    {30, 0, 0},       {0, 45, 0},    {0, 0, 60},
                                     {10, 20, 30}, {-40, 170, -100}, {80, 200, 300}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(str(e));
        Quat want = m::angleAxis(e.y, m::kUp) * m::angleAxis(e.x, m::kRight) * m::angleAxis(e.z, m::kForward);
        expectSameRotation(m::euler(e), want);
        // The order matters: the other way round is a different rotation for mixed angles.
        if (e.x != 0 && e.y != 0) {
            // With only one nonzero angle both orders give the same rotation, so the check is
            // limited to rows such as (10, 20, 30) that have both pitch and yaw.
            Quat wrong = m::angleAxis(e.z, m::kForward) * m::angleAxis(e.x, m::kRight) * m::angleAxis(e.y, m::kUp);
            EXPECT_GT(m::angle(m::euler(e), wrong), 1.0f);
        }
    }
}

// The pitches here stay strictly between -90 and 90, where one rotation has one such set of
// angles, so each axis can be compared on its own. A pitch of -40 must come back as 320.
TEST(Euler, ReadBackInZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const std::vector<Case> cases = {
        // in                out
        {{0, 0, 0}, {0, 0, 0}},           {{30, 0, 0}, {30, 0, 0}},
        {{-30, 0, 0}, {330, 0, 0}},       {{0, -90, 0}, {0, 270, 0}},
        {{0, 370, 0}, {0, 10, 0}},        {{0, 0, -45}, {0, 0, 315}},
        {{10, 20, 30}, {10, 20, 30}},     {{-40, 170, -100}, {320, 170, 260}},
        {{45, 300, 120}, {45, 300, 120}}, {{89, 10, 20}, {89, 10, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.in));
        Vec3 got = m::toEuler(m::euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f);
            // The upper bound is exclusive. Adding 360 to a tiny negative angle such as -0.000001
            // rounds to exactly 360 in float, and that would fail here.
            EXPECT_LT(got[i], 360.0f);
            // The comparison is modulo 360, so a reading of 359.98 where 0 is wanted counts as a
            // gap of 0.02 and passes.
            EXPECT_LT(angleGap(got[i], c.out[i]), 0.05f) << "axis " << i << " got " << str(got);
        }
        expectSameRotation(m::euler(got), m::euler(c.in));
    }
}

// At a pitch of 90 or -90, yaw and roll turn about the same world axis, so many angle sets
// describe one rotation: (-90, 10, 40) equals (-90, 50, 0). Only the range and the rebuilt
// rotation are checked, with a wider tolerance than elsewhere.
TEST(Euler, ReadBackAtGimbalLockIsTheSameRotation) {
    for (Vec3 e : {Vec3(90, 30, 0), Vec3(-90, 10, 40), Vec3(90, 0, 25)}) {
        SCOPED_TRACE(str(e));
        Vec3 got = m::toEuler(m::euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f);
            EXPECT_LT(got[i], 360.0f);
        }
        expectSameRotation(m::euler(got), m::euler(e), 0.2f);
    }
}

// The order test takes its expected values from angleAxis, so a sign error shared with euler would
// go unseen there. Fixed input and output vectors pin the turning direction of each axis.
TEST(Euler, AxesOfPositiveAngles) {
    struct Case {
        Vec3 euler;
        Vec3 axisIn;
        Vec3 axisOut;
    };
    const std::vector<Case> cases = {
        // a positive yaw turns forward toward right (a right turn seen from above)
        {{0, 90, 0}, m::kForward, m::kRight},
        {{0, 90, 0}, m::kRight, -m::kForward},
        // a positive pitch tips the nose down
        {{90, 0, 0}, m::kForward, -m::kUp},
        // a positive roll turns right toward up
        {{0, 0, 90}, m::kRight, m::kUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.euler));
        expectNear(m::euler(c.euler) * c.axisIn, c.axisOut);
    }
}

// Forward arguments need not be unit length, as (3, -2, 5) shows. In the last two rows forward is
// parallel to up, so up gives no hint about roll; the result must still be a unit rotation with
// the right forward.
TEST(LookRotation, ForwardAlongTheArgumentUpNearTheUpArgument) {
    struct Case {
        Vec3 forward;
        Vec3 up;
    };
    const std::vector<Case> cases = {
        {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}}, {{1, 1, 0}, {0, 1, 0}},
        {{3, -2, 5}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{0, 1, 0}, {0, 1, 0}},  {{0, -4, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.forward) + " up " + str(c.up));
        Quat q = m::lookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        Vec3 f = glm::normalize(c.forward);
        expectNear(q * m::kForward, f);
        Vec3 up = q * m::kUp;
        EXPECT_NEAR(glm::dot(up, f), 0.0f, 1e-4f);
        // Up is the up argument with its forward part removed, when that is not zero.
        Vec3 ideal = c.up - glm::dot(c.up, f) * f;
        // For forward (1, 1, 0) and up (0, 1, 0) the remainder is (-0.5, 0.5, 0), so the expected
        // up is about (-0.707, 0.707, 0). For parallel arguments the remainder is zero and
        // normalizing it would give NaN, hence the length test.
        if (glm::length(ideal) > 1e-3f) expectNear(up, glm::normalize(ideal));
        // Right-handed basis in these numbers: right = up x forward.
        expectNear(q * m::kRight, glm::cross(up, f));
    }
    expectSameRotation(m::lookRotation(m::kRight), m::euler(0, 90, 0));
    // A zero direction has no heading and must give the identity instead of NaN.
    expectSameRotation(m::lookRotation(Vec3(0)), m::identity());
}

// The ends lie 20 degrees apart through 0 and 340 degrees apart through 180, so the halfway result
// tells which way was taken.
TEST(Slerp, FactorClampedAndShortWay) {
    Quat a = m::euler(0, 10, 0);
    Quat b = m::euler(0, 350, 0);
    expectSameRotation(m::slerp(a, b, 2.0f), b);
    expectSameRotation(m::slerp(a, b, -1.0f), a);
    expectSameRotation(m::slerp(a, b, 1.0f), b);
    expectSameRotation(m::slerp(a, b, 0.5f), m::identity()); // through 0, not through 180
    // -b is the same rotation; the result must not take the long way either.
    expectSameRotation(m::slerp(a, -b, 0.5f), m::identity());
    Quat c = m::euler(0, 90, 0);
    expectSameRotation(m::slerp(m::identity(), c, 0.25f), m::euler(0, 22.5f, 0));
    EXPECT_NEAR(m::angle(m::identity(), c), 90.0f, 1e-3f);
    // The last argument is a step in degrees, not a fraction: 30 of the 90 degrees are covered
    // here, while 200 exceeds the gap and stops at the target.
    expectSameRotation(m::rotateTowards(m::identity(), c, 30.0f), m::euler(0, 30, 0));
    expectSameRotation(m::rotateTowards(m::identity(), c, 200.0f), c);
}

// The moveTowardsAngle rows show that its result is not wrapped: 350 toward 20 by 15 gives 365,
// not 5. When the step covers the whole gap it returns the target as passed in. A half turn from 0
// to 180 counts as +180, and equal ends in inverseLerp give 0 instead of a division by zero.
TEST(Scalar, LerpMoveTowardsAndAngles) {
    struct Case {
        const char* what;
        float got;
        float want;
    };
    const std::vector<Case> cases = {
        {"lerp half", m::lerp(0, 10, 0.5f), 5},
        {"lerp below 0 clamps", m::lerp(0, 10, -1), 0},
        {"lerp above 1 clamps", m::lerp(2, 10, 3), 10},
        {"lerpUnclamped", m::lerpUnclamped(0, 10, 2), 20},
        {"inverseLerp", m::inverseLerp(10, 20, 15), 0.5f},
        {"inverseLerp equal ends", m::inverseLerp(3, 3, 5), 0},
        {"moveTowards step", m::moveTowards(0, 10, 3), 3},
        {"moveTowards no overshoot", m::moveTowards(9, 10, 3), 10},
        {"moveTowards down", m::moveTowards(10, 0, 4), 6},
        {"moveTowards at target", m::moveTowards(5, 5, 1), 5},
        {"deltaAngle across 0", m::deltaAngle(350, 10), 20},
        {"deltaAngle back across 0", m::deltaAngle(10, 350), -20},
        {"deltaAngle half turn", m::deltaAngle(0, 180), 180},
        {"repeat negative", m::repeat(-1, 360), 359},
        {"moveTowardsAngle short way", m::moveTowardsAngle(350, 20, 15), 365},
        {"moveTowardsAngle arrives", m::moveTowardsAngle(350, 5, 30), 5},
        {"clamp01", m::clamp01(1.5f), 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;

    // Interpolation takes the shorter arc: 0 to 270 is a turn of -90, so halfway is -45, which is
    // 315 modulo 360. A factor of 2 clamps to the end angle.
    struct AngleCase {
        float a, b, t, want; // want modulo 360
    };
    for (const AngleCase& c : std::vector<AngleCase>{{350, 10, 0.5f, 0},
                                                     {10, 350, 0.5f, 0},
                                                     {0, 270, 0.5f, 315},
                                                     {0, 90, 0.5f, 45},
                                                     {0, 90, 2, 90},
                                                     {20, 200, 0, 20}}) {
        SCOPED_TRACE(std::to_string(c.a) + " -> " + std::to_string(c.b) + " at " + std::to_string(c.t));
        EXPECT_LT(angleGap(m::lerpAngle(c.a, c.b, c.t), c.want), 1e-3f);
    }
}

TEST(Vector, MoveTowardsNeverOvershoots) {
    Vec3 from(0, 0, 0), to(3, 4, 0); // 5 m apart
    // Two of the five metres is a fraction of 0.4, giving (1.2, 1.6, 0).
    expectNear(m::moveTowards(from, to, 2), Vec3(1.2f, 1.6f, 0));
    expectNear(m::moveTowards(from, to, 5.5f), to);
    // With no distance left there is no direction to normalize, so the target must come back
    // unchanged.
    expectNear(m::moveTowards(to, to, 1), to);
    Vec3 p = from;
    // Seven steps of 0.7 reach 4.9 m, the eighth is cut to the last 0.1 m, and the remaining two
    // must stay put.
    for (int i = 0; i < 10; ++i) p = m::moveTowards(p, to, 0.7f);
    expectNear(p, to);
    expectNear(m::lerp(from, to, 0.5f), Vec3(1.5f, 2, 0));
    expectNear(m::lerp(from, to, 7), to);
    expectNear(m::clampMagnitude(to, 1), Vec3(0.6f, 0.8f, 0));
    expectNear(m::normalized(Vec3(0)), Vec3(0));
}

// --- transforms ---------------------------------------------------------------------------------

class TransformTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no objects carry over. These tests
    // do not step the world, so poses must read correctly straight after a setter.
    engine::World world;
    engine::Transform& make(const char* name) { return world.createObject(name).transform(); }
};

TEST_F(TransformTest, RotateTurnsAboutTheObjectsOwnAxes) {
    engine::Transform& t = make("T");
    t.setLocalEulerAngles(Vec3(0, 90, 0)); // facing +X; its own right is -Z
    t.Rotate(0, 0, 90);                    // roll about its own forward
    expectNear(t.forward(), m::kRight);
    expectNear(t.right(), m::kUp); // a world-axes roll would have left right at -Z
    // Turning about the object's own axes multiplies the new rotation on the right of the current
    // one.
    expectSameRotation(t.rotation(), m::euler(0, 90, 0) * m::euler(0, 0, 90));

    engine::Transform& u = make("U");
    u.setLocalEulerAngles(Vec3(0, 90, 0));
    u.Rotate(Vec3(0, 45, 0)); // yaw adds up
    expectSameRotation(u.rotation(), m::euler(0, 135, 0));
    expectNear(u.eulerAngles(), Vec3(0, 135, 0), 1e-3f);
}

TEST_F(TransformTest, WorldAndLocalPoseThroughAParentChain) {
    engine::Transform& root = make("Root");
    engine::Transform& mid = make("Mid");
    engine::Transform& leaf = make("Leaf");
    mid.SetParent(&root, false);
    leaf.SetParent(&mid, false);
    root.setLocalPosition(Vec3(10, 0, 0));
    root.setLocalEulerAngles(Vec3(0, 90, 0));
    root.setLocalScale(Vec3(2));
    mid.setLocalPosition(Vec3(0, 0, 1));
    leaf.setLocalPosition(Vec3(1, 0, 0));
    leaf.setLocalEulerAngles(Vec3(0, 90, 0));

    // Root's +Z is world +X and its units are 2 m: Mid sits 2 m along +X, Leaf 2 m along -Z of that.
    expectNear(mid.position(), Vec3(12, 0, 0));
    expectNear(leaf.position(), Vec3(12, 0, -2));
    // The yaws of Root and Leaf add up, 90 + 90, since Mid adds no rotation of its own.
    expectSameRotation(leaf.rotation(), m::euler(0, 180, 0));
    expectNear(leaf.lossyScale(), Vec3(2));
    expectNear(leaf.forward(), Vec3(0, 0, -1));
    expectNear(root.TransformPoint(Vec3(0, 0, 1)), Vec3(12, 0, 0));
    // The inverse undoes the steps in reverse: subtracting Root's position leaves (2, 0, -2),
    // undoing the yaw gives (2, 0, 2), and halving for the scale gives (1, 0, 1).
    expectNear(root.InverseTransformPoint(Vec3(12, 0, -2)), Vec3(1, 0, 1));
    // Directions are rotated only: the result keeps unit length although Root's scale is 2.
    expectNear(mid.TransformDirection(m::kForward), m::kRight);
    expectNear(mid.InverseTransformDirection(m::kRight), m::kForward);
    expectNear(Vec3(leaf.localToWorld() * engine::Vec4(0, 0, 0, 1)), leaf.position());

    // Setting a world pose writes the matching local pose.
    leaf.setPosition(Vec3(10, 0, 0));
    // The target is (-2, 0, 0) from Mid in world space. Undoing the inherited yaw gives (0, 0,
    // -2), and dividing by the scale of 2 gives (0, 0, -1).
    expectNear(leaf.localPosition(), Vec3(0, 0, -1));
    expectNear(leaf.position(), Vec3(10, 0, 0));
    leaf.setRotation(m::identity());
    // The local rotation has to cancel the 90 degrees inherited from Root.
    expectSameRotation(leaf.localRotation(), m::euler(0, -90, 0));
    expectSameRotation(leaf.rotation(), m::identity());
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    engine::Transform& parent = make("Parent");
    parent.setLocalPosition(Vec3(5, 1, 0));
    parent.setLocalEulerAngles(Vec3(0, 90, 0));
    engine::Transform& child = make("Child");
    child.setLocalPosition(Vec3(1, 2, 3));
    child.setLocalEulerAngles(Vec3(10, 20, 30));
    Vec3 worldPos = child.position();
    Quat worldRot = child.rotation();

    child.SetParent(&parent); // keeps the world pose
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(parent.childCount(), 1);
    expectNear(child.position(), worldPos);
    expectSameRotation(child.rotation(), worldRot);
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(child.gameObject().path(), "Parent/Child");

    child.SetParent(nullptr); // back to a root, same pose
    expectNear(child.position(), worldPos);
    expectSameRotation(child.rotation(), worldRot);
    EXPECT_EQ(world.roots().size(), 2u);

    // As a root the child's local pose equals its world pose, so it enters this call with local
    // position (1, 2, 3). Keeping that under the parent moves it in the world to (8, 3, -1).
    child.SetParent(&parent, false); // keeps the local pose instead
    expectNear(child.localPosition(), Vec3(1, 2, 3));
    expectNear(child.position(), Vec3(5, 1, 0) + m::euler(0, 90, 0) * Vec3(1, 2, 3));

    // Accepting this would close a loop in which a walk up the parents would not reach a root.
    parent.SetParent(&child); // a parent under its own child is refused
    EXPECT_EQ(parent.parent(), nullptr);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    engine::Transform& t = make("Cam");
    t.setPosition(Vec3(0, 5, -10));
    t.LookAt(Vec3(0, 0, 0));
    expectNear(t.forward(), glm::normalize(Vec3(0, -5, 10)));
    // The forward check alone would also accept a camera rolled upside down, so up must keep a
    // positive height.
    EXPECT_GT(t.up().y, 0.0f);
}

} // namespace
