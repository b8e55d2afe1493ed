// Ray casts and overlap queries: layer masks, triggers, bodies with several colliders.

#include "physics_fixture.h"

namespace physicstest {

TEST_F(PhysicsTest, RayHitsOnlyCollidersOnTheMasksLayers) {
    GameObject& car = box("Car", Vec3(0, 1, 10), Vec3(2), 0);
    car.setLayer(9);
    struct Case {
        const char* what;
        uint32_t mask;
        bool hitsCar;
    };
    const Case cases[] = {
        {"all layers", kAllLayers, true},
        {"only layer 9", 1u << 9, true},
        {"layer 9 among others", (1u << 9) | 1u, true},
        {"layer 0 only", 1u, false},
        {"layer 31 only", 1u << 31, false},
        {"no layers", 0, false},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 50, c.mask);
        EXPECT_EQ(got, c.hitsCar) << c.what;
        if (got) {
            EXPECT_EQ(hit.collider->gameObject().name(), "Car") << c.what;
            EXPECT_NEAR(hit.distance, 9, 1e-3f) << c.what;
            EXPECT_NEAR(hit.point.z, 9, 1e-3f) << c.what;
            EXPECT_NEAR(hit.normal.z, -1, 1e-3f) << c.what;
        }
    }
    // Too short a ray, or a zero direction, hits nothing; the facade answers the same.
    EXPECT_FALSE(physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 8.9f));
    EXPECT_FALSE(physics().Raycast(Vec3(0, 1, 0), Vec3(0), 50));
    EXPECT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 3), 50, 1u << 9));
}

TEST_F(PhysicsTest, RaysPassThroughTriggersToWhatIsBehind) {
    trigger("Zone", Vec3(0, 1, 5), Vec3(4));
    GameObject& wall = box("Wall", Vec3(0, 1, 12), Vec3(4), 0);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 10, 1e-3f);
    // A trigger riding on a body is skipped the same way; the body's solid part is hit.
    GameObject& car = box("Car", Vec3(10, 1, 0), Vec3(1), -1);
    GameObject& bubble = w.createObject("Bubble");
    bubble.transform().SetParent(&car.transform(), false);
    auto* s = bubble.AddComponent<SphereCollider>();
    s->setRadius(3);
    s->setIsTrigger(true);
    ASSERT_TRUE(physics().Raycast(Vec3(10, 1, -10), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider->gameObject().name(), "Car");
    EXPECT_EQ(hit.rigidbody, &body(car));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The overlap query sees triggers only when asked.
    std::vector<Collider*> found;
    EXPECT_EQ(physics().overlapSphere(Vec3(10, 1, -2.5f), 0.2f, found), 0);
    EXPECT_EQ(physics().overlapSphere(Vec3(10, 1, -2.5f), 0.2f, found, kAllLayers, true), 1);
    (void)wall;
}

TEST_F(PhysicsTest, RayOnABodyTellsWhichChildColliderItHit) {
    GameObject& truck = box("Truck", Vec3(0, 2, 0), Vec3(2, 1, 4), -1);
    GameObject& cab = w.createObject("Cab");
    cab.transform().SetParent(&truck.transform(), false);
    cab.transform().setLocalPosition(Vec3(0, 1.5f, 1.5f));
    cab.AddComponent<BoxCollider>();
    cab.setLayer(5);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 10, 1.5f), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Cab");
    EXPECT_EQ(hit.rigidbody, &body(truck));
    EXPECT_NEAR(hit.point.y, 4, 1e-3f);
    // Masking out the cab's layer finds the truck's box below it.
    ASSERT_TRUE(physics().Raycast(Vec3(0, 10, 1.5f), Vec3(0, -1, 0), hit, 100, ~(1u << 5)));
    EXPECT_EQ(hit.collider->gameObject().name(), "Truck");
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
}

TEST_F(PhysicsTest, RayStartingInsideAColliderIgnoresIt) {
    // An obstacle ray cast from inside the car's own box sees the car ahead, not itself.
    box("Self", Vec3(0, 1, 0), Vec3(2, 2, 4), 0);
    box("Ahead", Vec3(0, 1, 10), Vec3(2), 0);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 20));
    EXPECT_EQ(hit.collider->gameObject().name(), "Ahead");
}

} // namespace physicstest
