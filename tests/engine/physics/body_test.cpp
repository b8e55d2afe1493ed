// Rigid bodies through the real Bullet world: resting, kinematic following and switching,
// rotation constraints, force modes, centre of mass, static colliders that game code moves.

#include "physics_fixture.h"

namespace physicstest {

namespace {
float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return 2 * std::acos(d) * math::kRad2Deg;
}
} // namespace

TEST_F(PhysicsTest, DroppedBoxComesToRestOnTheFloor) {
    GameObject& crate = box("Crate", Vec3(0, 5, 0));
    simulate(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.transform().position().x, 0, 0.01f);
    EXPECT_LT(glm::length(body(crate).velocity()), 0.05f);
    EXPECT_LT(angleBetween(crate.transform().rotation(), Quat(1, 0, 0, 0)), 1.0f);
}

TEST_F(PhysicsTest, KinematicBodyHoldsUnderGravityAndFollowsItsTransform) {
    GameObject& lift = box("Lift", Vec3(0, 3, 0), Vec3(1), -5);
    simulate(1);
    EXPECT_NEAR(lift.transform().position().y, 3, 1e-4f);
    body(lift).AddForce(Vec3(0, 1000, 0), ForceMode::Impulse); // ignored
    lift.transform().setPosition(Vec3(4, 6, -2));
    simulate(0.5f);
    EXPECT_NEAR(glm::distance(lift.transform().position(), Vec3(4, 6, -2)), 0, 1e-4f);
    // A ray finds it where the transform put it, so Bullet moved it too.
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(4, 20, -2), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Lift");
    EXPECT_NEAR(hit.point.y, 6.5f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicAndDynamicSwitchBothWaysAtRunTime) {
    GameObject& bus = box("Bus", Vec3(0, 4, 0));
    Rigidbody& rb = body(bus);
    simulate(0.3f);
    ASSERT_LT(bus.transform().position().y, 3.8f); // falling
    rb.setKinematic(true);
    const Vec3 held = bus.transform().position();
    simulate(1);
    EXPECT_NEAR(glm::distance(bus.transform().position(), held), 0, 1e-4f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0, 1e-4f);

    rb.setKinematic(false);
    simulate(0.2f);
    EXPECT_LT(bus.transform().position().y, held.y - 0.1f); // falls again
    simulate(3);
    EXPECT_NEAR(bus.transform().position().y, 0.5f, 0.03f); // and lands, not through the floor

    // Held again while resting, moved by transform, released: it drops from the new place.
    rb.setKinematic(true);
    bus.transform().setPosition(Vec3(10, 2, 0));
    simulate(0.1f);
    rb.setKinematic(false);
    simulate(3);
    EXPECT_NEAR(bus.transform().position().x, 10, 0.01f);
    EXPECT_NEAR(bus.transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, FrozenRotationKeepsOrientationUnderOffCentreForce) {
    GameObject& free = box("Free", Vec3(-5, 10, 0));
    GameObject& fixed = box("Fixed", Vec3(5, 10, 0));
    body(free).setUseGravity(false);
    body(fixed).setUseGravity(false);
    body(fixed).setConstraints(RigidbodyConstraints::FreezeRotation);
    for (GameObject* o : {&free, &fixed})
        body(*o).AddForceAtPosition(Vec3(0, 0, 20), o->transform().position() + Vec3(0.5f, 0.5f, 0),
                                    ForceMode::Impulse);
    simulate(1);
    EXPECT_GT(angleBetween(free.transform().rotation(), Quat(1, 0, 0, 0)), 20.0f);
    EXPECT_LT(angleBetween(fixed.transform().rotation(), Quat(1, 0, 0, 0)), 0.01f);
    EXPECT_GT(fixed.transform().position().z, 5 + 5.0f); // the push still moves it: 20 m/s for 1 s
    // Only Y frozen: it may still tip about X but never yaw.
    GameObject& yaw = box("Yaw", Vec3(15, 10, 0));
    body(yaw).setUseGravity(false);
    body(yaw).setConstraints(RigidbodyConstraints::FreezeRotationY);
    body(yaw).AddTorque(Vec3(0, 50, 0), ForceMode::Impulse);
    simulate(0.5f);
    EXPECT_LT(angleBetween(yaw.transform().rotation(), Quat(1, 0, 0, 0)), 0.01f);
}

TEST_F(PhysicsTest, ForceModesGiveTheSameVelocityChangeForTheirUnits) {
    struct Case {
        ForceMode mode;
        float amount;   // along +X for a 4 kg body
        float expected; // m/s after one step
    };
    const Case cases[] = {
        {ForceMode::Force, 400, 400 / 4.0f * 0.02f},
        {ForceMode::Acceleration, 100, 100 * 0.02f},
        {ForceMode::Impulse, 8, 2},
        {ForceMode::VelocityChange, 3, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        GameObject& o = box("B" + std::to_string(n), Vec3(n * 4.0f, 20, 0), Vec3(1), 4);
        ++n;
        body(o).setUseGravity(false);
        body(o).AddForce(Vec3(c.amount, 0, 0), c.mode);
        simulate(0.02f);
        EXPECT_NEAR(body(o).velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
        simulate(0.1f); // a force lasts one step only
        EXPECT_NEAR(body(o).velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, VelocityWrittenByGameCodeMovesASleepingBody) {
    GameObject& crate = box("Crate", Vec3(0, 0.5f, 0));
    simulate(4);
    ASSERT_TRUE(body(crate).IsSleeping());
    body(crate).setVelocity(Vec3(0, 0, 5));
    simulate(0.2f);
    EXPECT_GT(crate.transform().position().z, 0.5f);
}

TEST_F(PhysicsTest, DragSlowsAndCentreOfMassSitsWhereItIsSet) {
    GameObject& puck = box("Puck", Vec3(0, 20, 0));
    body(puck).setUseGravity(false);
    body(puck).setDrag(1);
    body(puck).setVelocity(Vec3(10, 0, 0));
    simulate(1);
    EXPECT_NEAR(body(puck).velocity().x, 10 * std::pow(1 - 0.02f, 50), 0.05f);

    // A tall box with its centre of mass low stays upright when tipped; one with it high falls.
    GameObject& low = box("Low", Vec3(-5, 1.5f, 0), Vec3(1, 3, 1));
    GameObject& high = box("High", Vec3(5, 1.5f, 0), Vec3(1, 3, 1));
    body(low).setCenterOfMass(Vec3(0, -1.45f, 0));
    body(high).setCenterOfMass(Vec3(0, 1.0f, 0));
    EXPECT_NEAR(body(low).worldCenterOfMass().y, 0.05f, 1e-4f);
    simulate(0.5f);
    for (GameObject* o : {&low, &high}) body(*o).setAngularVelocity(Vec3(0, 0, 150));
    simulate(4);
    EXPECT_LT(angleBetween(low.transform().rotation(), Quat(1, 0, 0, 0)), 5.0f);
    EXPECT_GT(angleBetween(high.transform().rotation(), Quat(1, 0, 0, 0)), 60.0f);
    // The object's position stays the object's origin, not the centre of mass.
    EXPECT_NEAR(low.transform().position().y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, ChildCollidersJoinTheNearestBodyAndStaticCollidersFollowTheirTransform) {
    GameObject& cart = w.createObject("Cart");
    cart.transform().setPosition(Vec3(0, 3, 0));
    GameObject& nose = w.createObject("Nose");
    nose.transform().SetParent(&cart.transform(), false);
    nose.transform().setLocalPosition(Vec3(0, 0, 2));
    nose.AddComponent<SphereCollider>()->setRadius(0.5f);
    cart.AddComponent<BoxCollider>();
    cart.AddComponent<Rigidbody>()->setMass(10);
    simulate(0.02f);
    EXPECT_EQ(nose.GetComponent<SphereCollider>()->attachedRigidbody(), cart.GetComponent<Rigidbody>());
    simulate(3);
    // Resting on both shapes: level, the sphere's bottom on the floor.
    EXPECT_NEAR(nose.transform().position().y, 0.5f, 0.05f);

    // A body-less wall moved by game code: bodies meet it where it is now.
    GameObject& wall = box("Wall", Vec3(0, 1, 30), Vec3(10, 2, 1), 0);
    GameObject& ball = w.createObject("Ball");
    ball.transform().setPosition(Vec3(20, 0.5f, 0));
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>();
    simulate(1);
    wall.transform().setPosition(Vec3(20, 1, 5));
    body(ball).setVelocity(Vec3(0, 0, 6));
    simulate(2);
    EXPECT_LT(ball.transform().position().z, 5);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(20, 1, 20), Vec3(0, 0, -1), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
}

TEST_F(PhysicsTest, InactiveObjectsLeaveThePhysicsWorldAndComeBackWithTheirSettings) {
    GameObject& crate = box("Crate", Vec3(0, 10, 0));
    body(crate).setMass(3);
    crate.SetActive(false);
    EXPECT_FALSE(body(crate).inPhysicsWorld());
    EXPECT_FALSE(physics().Raycast(Vec3(0, 20, 0), Vec3(0, -1, 0), 9.5f));
    simulate(1);
    EXPECT_NEAR(crate.transform().position().y, 10, 1e-5f);
    crate.SetActive(true);
    EXPECT_FLOAT_EQ(body(crate).mass(), 3);
    simulate(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    w.destroy(crate);
    w.step(0.02f);
    EXPECT_EQ(physics().bodyCount(), 0);
}

TEST_F(PhysicsTest, AxesArePinnedLeftHandedYUp) {
    // Gravity pulls down -Y; a body pushed along its own forward goes +Z; a yaw of +90 turns
    // that forward to +X.
    EXPECT_NEAR(physics().gravity().y, -9.81f, 1e-6f);
    GameObject& dart = box("Dart", Vec3(0, 30, 0));
    body(dart).setUseGravity(false);
    body(dart).AddRelativeForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    GameObject& turned = box("Turned", Vec3(10, 30, 0));
    turned.transform().setEulerAngles(Vec3(0, 90, 0));
    body(turned).setUseGravity(false);
    body(turned).AddRelativeForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    simulate(1);
    EXPECT_NEAR(dart.transform().position().z, 1, 0.01f);
    EXPECT_NEAR(turned.transform().position().x, 11, 0.01f);
    EXPECT_NEAR(turned.transform().position().z, 0, 0.01f);
}

} // namespace physicstest
