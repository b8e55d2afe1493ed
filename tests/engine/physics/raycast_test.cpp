// Ray casts and overlap queries: layer masks, triggers, bodies with several colliders.

#include <optional>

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

TEST_F(PhysicsTest, ARayThatIgnoresABodyNeverHitsAnyOfItsColliders) {
    // A truck of two boxes on one body (the cab, and a trailer behind it), a bystander beside it,
    // a wall ahead and one behind. An obstacle ray cast for the truck ignores all of the truck,
    // also the part it does not start in; it still sees everything else, inside a raycast region
    // as outside one.
    GameObject& truck = box("Cab", Vec3(0, 1, 0), Vec3(2, 2, 4), -1);
    GameObject& trailer = w.createObject("Trailer");
    trailer.transform().SetParent(&truck.transform(), false);
    trailer.transform().setLocalPosition(Vec3(0, 0, -6));
    trailer.AddComponent<BoxCollider>()->setSize(Vec3(2, 2, 4));
    GameObject& bystander = box("Bystander", Vec3(10, 1, 0), Vec3(2), -1);
    box("Front", Vec3(0, 1, 20), Vec3(2), 0);
    box("Back", Vec3(0, 1, -30), Vec3(2), 0);
    const Rigidbody* truckBody = &body(truck);
    const Rigidbody* bystanderBody = &body(bystander);
    struct Case {
        const char* what;
        Vec3 from, dir;
        const Rigidbody* ignore;
        const char* hits;
        float distance;
    };
    const Case cases[] = {
        {"from behind, nothing ignored", {0, 1, -20}, {0, 0, 1}, nullptr, "Trailer", 12},
        {"from behind, the truck ignored", {0, 1, -20}, {0, 0, 1}, truckBody, "Front", 39},
        {"from behind, another body ignored", {0, 1, -20}, {0, 0, 1}, bystanderBody, "Trailer", 12},
        {"from the cab backwards", {0, 1, 0}, {0, 0, -1}, nullptr, "Trailer", 4},
        {"from the cab backwards, the truck ignored", {0, 1, 0}, {0, 0, -1}, truckBody, "Back", 29},
        {"from the cab ahead", {0, 1, 0}, {0, 0, 1}, nullptr, "Front", 19},
        {"from the cab ahead, the truck ignored", {0, 1, 0}, {0, 0, 1}, truckBody, "Front", 19},
        {"from the cab sideways, the truck ignored", {0, 1, 0}, {1, 0, 0}, truckBody, "Bystander", 9},
    };
    for (bool inRegion : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (inRegion ? ", in a region" : "");
            std::optional<RaycastRegion> region;
            if (inRegion) region.emplace(Vec3(-50), Vec3(50));
            RaycastHit hit;
            ASSERT_TRUE(physics().Raycast(c.from, c.dir, hit, 100, kAllLayers, c.ignore)) << what;
            EXPECT_EQ(hit.collider->gameObject().name(), c.hits) << what;
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << what;
            EXPECT_EQ(Physics::Raycast(c.from, c.dir, c.distance + 0.5f, kAllLayers, c.ignore), true) << what;
            EXPECT_EQ(Physics::Raycast(c.from, c.dir, c.distance - 0.5f, kAllLayers, c.ignore), false) << what;
        }
    }
}

TEST_F(PhysicsTest, RaysMeetEveryKindOfShapeOnItsSurface) {
    // A box turned 45 degrees, an offset sphere, an upright capsule and a slab 2 km long; each
    // ray's hit point and normal are where the surface is, to the millimetre.
    GameObject& turned = box("Turned", Vec3(0, 1, 20), Vec3(2), 0);
    turned.transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
    GameObject& ball = w.createObject("Ball");
    ball.transform().setPosition(Vec3(20, 1, 0));
    auto* sphere = ball.AddComponent<SphereCollider>();
    sphere->setRadius(1.5f);
    sphere->setCenter(Vec3(0, 0.5f, 0));
    GameObject& post = w.createObject("Post");
    post.transform().setPosition(Vec3(-20, 2, 0));
    auto* capsule = post.AddComponent<CapsuleCollider>();
    capsule->setRadius(0.5f);
    capsule->setHeight(4);
    box("Slab", Vec3(0, -30, 0), Vec3(2000, 10, 2000), 0);
    struct Case {
        const char* what;
        Vec3 from, dir;
        const char* hits;   // nullptr: nothing
        Vec3 point, normal; // a zero normal: not checked (an edge)
    };
    const float corner = std::sqrt(2.0f); // the turned box's corner, from its centre
    const Case cases[] = {
        {"turned box, onto its edge", {0, 1, 0}, {0, 0, 1}, "Turned", {0, 1, 20 - corner}, {}},
        {"turned box, onto a face",
         {-10, 1, 20 - 10},
         {1, 0, 1},
         "Turned",
         {-0.7071f, 1, 19.2929f},
         {-0.7071f, 0, -0.7071f}},
        {"sphere from the side", {10, 1.5f, 0}, {1, 0, 0}, "Ball", {18.5f, 1.5f, 0}, {-1, 0, 0}},
        {"sphere from above", {20, 10, 0}, {0, -1, 0}, "Ball", {20, 3, 0}, {0, 1, 0}},
        {"sphere, grazed and missed", {10, 3.1f, 0}, {1, 0, 0}, nullptr, {}, {}},
        {"sphere from inside: what is below", {20, 1.5f, 0}, {0, -1, 0}, "Floor", {20, 0, 0}, {0, 1, 0}},
        {"capsule's side", {-10, 1, 0}, {-1, 0, 0}, "Post", {-19.5f, 1, 0}, {1, 0, 0}},
        {"capsule's cap", {-20, 10, 0}, {0, -1, 0}, "Post", {-20, 4, 0}, {0, 1, 0}},
        {"far end of the long slab", {990, -5, -990}, {0, -1, 0}, "Slab", {990, -25, -990}, {0, 1, 0}},
        {"long slab, slanting", {-900, -15, 900}, {0, -1, 1}, "Slab", {-900, -25, 910}, {0, 1, 0}},
        {"under the floor, inside the slab", {0, -30, 0}, {0, 1, 0}, "Floor", {0, -1, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = physics().Raycast(c.from, c.dir, hit, 100);
        ASSERT_EQ(got, c.hits != nullptr) << c.what;
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name(), c.hits) << c.what;
        EXPECT_LT(glm::distance(hit.point, c.point), 2e-3f)
            << c.what << " at " << hit.point.x << ", " << hit.point.y << ", " << hit.point.z;
        if (c.normal != Vec3(0)) {
            EXPECT_LT(glm::distance(hit.normal, c.normal), 2e-3f) << c.what;
        }
        EXPECT_NEAR(hit.distance, glm::distance(c.from, hit.point), 2e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, RayOnABodyOfManyCollidersTellsWhichOneItHit) {
    // A train of twelve cars on one body: enough children that only those the ray crosses are tried.
    GameObject& train = box("Loco", Vec3(0, 1, 0), Vec3(2, 2, 3), 5000);
    for (int i = 1; i < 12; ++i) {
        GameObject& wagon = w.createObject("Wagon" + std::to_string(i));
        wagon.transform().SetParent(&train.transform(), false);
        wagon.transform().setLocalPosition(Vec3(0, 0.25f * static_cast<float>(i % 3), 4.0f * static_cast<float>(i)));
        wagon.AddComponent<BoxCollider>()->setSize(Vec3(2, 2, 3));
    }
    w.step(0.0f);
    for (int i = 0; i < 12; ++i) {
        RaycastHit hit;
        const float z = 4.0f * static_cast<float>(i);
        ASSERT_TRUE(physics().Raycast(Vec3(0.3f, 20, z), Vec3(0, -1, 0), hit)) << i;
        EXPECT_EQ(hit.collider->gameObject().name(), i == 0 ? std::string("Loco") : "Wagon" + std::to_string(i));
        EXPECT_EQ(hit.rigidbody, &body(train));
        EXPECT_NEAR(hit.point.y, 2 + 0.25f * static_cast<float>(i == 0 ? 0 : i % 3), 1e-3f) << i;
    }
    // Along the train the nearest car is the one found.
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 1, 100), Vec3(0, 0, -1), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wagon11");
    EXPECT_NEAR(hit.point.z, 45.5f, 1e-3f);
}

TEST_F(PhysicsTest, RaysFindEveryStaticColliderAsTheyJoinAndLeaveAroundABigFloor) {
    // A floor far larger than the rest under rows of boxes of several heights, some 3 km away;
    // more join after the fixed ones have settled, and some leave. Each ray straight down meets
    // the top of what is under it.
    auto height = [](int i) { return 1.0f + static_cast<float>(i % 4); };
    auto place = [](int i) { return Vec3(static_cast<float>(i % 10) * 8 + (i >= 60 ? 3000.0f : 0.0f), 0, i / 10 * 8); };
    box("BigFloor", Vec3(0, -5, 0), Vec3(2000, 10, 2000), 0);
    std::vector<GameObject*> boxes;
    auto add = [&](int i) {
        const Vec3 at = place(i);
        boxes.push_back(&box("Box" + std::to_string(i), Vec3(at.x, height(i) / 2, at.z), Vec3(2, height(i), 2), 0));
    };
    for (int i = 0; i < 90; ++i) add(i);
    simulate(0.2f);
    for (int i = 90; i < 100; ++i) add(i);
    w.step(0.02f);
    for (int i = 0; i < 100; i += 7) boxes[static_cast<size_t>(i)]->GetComponent<BoxCollider>()->setEnabled(false);
    simulate(0.1f);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const Vec3 at = place(i);
        const bool off = i % 7 == 0, far = at.x > 1000; // the floor ends 1 km out
        RaycastHit hit;
        const bool got = physics().Raycast(Vec3(at.x, 20, at.z), Vec3(0, -1, 0), hit, 40);
        ASSERT_EQ(got, !(off && far));
        if (got) {
            EXPECT_NEAR(hit.point.y, off ? 0.0f : height(i), 1e-3f);
        }
    }
}

namespace {

/// A ray's answer, compared exactly: the same leaves in the same order give the same bits.
struct Answer {
    bool got = false;
    const Collider* collider = nullptr;
    Vec3 point{0}, normal{0};
    float distance = 0;
    bool operator==(const Answer&) const = default;
};

Answer ask(PhysicsWorld& physics, const Vec3& from, const Vec3& dir, float length, uint32_t mask) {
    RaycastHit hit;
    Answer a;
    a.got = physics.Raycast(from, dir, hit, length, mask);
    if (a.got) a = {true, hit.collider, hit.point, hit.normal, hit.distance};
    return a;
}

} // namespace

TEST_F(PhysicsTest, RaysInARegionGetTheAnswersOfTheWholeWalk) {
    // A crowded block: static boxes of many sizes (some turned), cars on the move, spheres, a
    // truck of several colliders, triggers, and colliders on two layers. Fans of rays from
    // points among them, as the traffic casts them (two rows, several lengths, some reaching out
    // of the region), answer to the bit what they answer with no region open.
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 60; ++i) {
        GameObject& b = box("Block" + std::to_string(i), Vec3(rnd(-60, 60), rnd(0, 6), rnd(-60, 60)),
                            Vec3(rnd(0.5f, 12), rnd(0.5f, 12), rnd(0.5f, 12)), 0);
        b.transform().setRotation(glm::angleAxis(glm::radians(rnd(0, 90)), Vec3(0, 1, 0)));
        if (i % 5 == 0) b.setLayer(3);
    }
    for (int i = 0; i < 25; ++i) {
        GameObject& car = box("Car" + std::to_string(i), Vec3(rnd(-50, 50), 1, rnd(-50, 50)), Vec3(2, 1.5f, 4), 900);
        body(car).setVelocity(Vec3(rnd(-8, 8), 0, rnd(-8, 8)));
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& ball = w.createObject("Ball" + std::to_string(i));
        ball.transform().setPosition(Vec3(rnd(-50, 50), rnd(1, 4), rnd(-50, 50)));
        ball.AddComponent<SphereCollider>()->setRadius(rnd(0.3f, 2));
    }
    GameObject& truck = box("Truck", Vec3(5, 2, 5), Vec3(2, 1, 4), -1);
    for (int i = 0; i < 12; ++i) {
        GameObject& part = w.createObject("Part" + std::to_string(i));
        part.transform().SetParent(&truck.transform(), false);
        part.transform().setLocalPosition(Vec3(0, 1, -3 + static_cast<float>(i) * 0.5f));
        part.AddComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.4f, 0.4f));
    }
    // A van of a few colliders, a ball among them: a region keeps each child's pose for its rays.
    GameObject& van = box("Van", Vec3(-5, 2, -5), Vec3(2, 1, 4), -1);
    van.transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
    for (int i = 0; i < 5; ++i) {
        GameObject& part = w.createObject("VanPart" + std::to_string(i));
        part.transform().SetParent(&van.transform(), false);
        part.transform().setLocalPosition(Vec3(0, 1, -2 + static_cast<float>(i)));
        if (i == 2) part.AddComponent<SphereCollider>()->setRadius(0.6f);
        else part.AddComponent<BoxCollider>()->setSize(Vec3(1.8f, 0.5f, 0.8f));
    }
    for (int i = 0; i < 8; ++i) trigger("Zone" + std::to_string(i), Vec3(rnd(-50, 50), 1, rnd(-50, 50)), Vec3(6));
    simulate(0.5f);

    int hits = 0, rays = 0;
    for (int fan = 0; fan < 200; ++fan) {
        const Vec3 low(rnd(-55, 55), rnd(0.3f, 2), rnd(-55, 55));
        const Vec3 high = low + Vec3(0, 1.2f, 0);
        const float reach = rnd(2, 15);
        const uint32_t mask = fan % 3 == 0 ? ~(1u << 3) : kAllLayers;
        struct Ray {
            Vec3 from, dir;
            float length;
        };
        std::vector<Ray> fanRays;
        for (int r = 0; r < 10; ++r) {
            const float yaw = rnd(0, 6.2832f), pitch = rnd(-0.3f, 0.3f);
            // The last ray reaches twice as far as the region: it takes the whole walk.
            fanRays.push_back({r % 2 ? high : low, Vec3(std::sin(yaw), pitch, std::cos(yaw)),
                               r == 9 ? 2 * reach : reach * rnd(0.3f, 1)});
        }
        std::vector<Answer> walked;
        for (const Ray& r : fanRays) walked.push_back(ask(physics(), r.from, r.dir, r.length, mask));
        const Vec3 extent(reach + 1.2f);
        const RaycastRegion region(low - extent, low + extent);
        for (size_t r = 0; r < fanRays.size(); ++r) {
            SCOPED_TRACE(testing::Message() << "fan " << fan << " ray " << r);
            const Answer a = ask(physics(), fanRays[r].from, fanRays[r].dir, fanRays[r].length, mask);
            EXPECT_TRUE(a == walked[r]) << (a.collider ? a.collider->gameObject().name() : "nothing") << " instead of "
                                        << (walked[r].collider ? walked[r].collider->gameObject().name() : "nothing");
            hits += a.got;
            ++rays;
        }
        if (fan % 20 == 0) w.step(0.02f); // the cars move on between some fans
    }
    // The fans met things and missed things.
    EXPECT_GT(hits, rays / 5);
    EXPECT_LT(hits, rays * 4 / 5);

    // Twins: two boxes in one place. A ray meets both at the same distance and the first one
    // met is the answer, so the region must meet them in the walk's order.
    for (int i = 0; i < 6; ++i) {
        const Vec3 at(-40 + 16.0f * static_cast<float>(i), 1, 70);
        for (const char* twin : {"A", "B"}) box("Twin" + std::string(twin) + std::to_string(i), at, Vec3(2), 0);
    }
    w.step(0.02f);
    for (int i = 0; i < 6; ++i) {
        const Vec3 at(-40 + 16.0f * static_cast<float>(i), 1, 70);
        for (int r = 0; r < 8; ++r) {
            const float yaw = static_cast<float>(r) * 0.785f;
            const Vec3 from = at + 5.0f * Vec3(std::sin(yaw), 0, std::cos(yaw));
            const Answer walkedAnswer = ask(physics(), from, at - from, 10, kAllLayers);
            const RaycastRegion region(from - Vec3(11), from + Vec3(11));
            const Answer a = ask(physics(), from, at - from, 10, kAllLayers);
            ASSERT_TRUE(walkedAnswer.got);
            EXPECT_TRUE(a == walkedAnswer)
                << a.collider->gameObject().name() << " instead of " << walkedAnswer.collider->gameObject().name();
        }
    }
}

TEST_F(PhysicsTest, ARegionOpenedBeforeTheWorldChangedAnswersForTheWorldAsItIs) {
    // Every ray from the origin along +Z inside the region; between the rays colliders join,
    // leave and the world steps, and each ray sees the world of its own moment.
    box("Far", Vec3(0, 1, 30), Vec3(4), 0);
    simulate(0.1f);
    auto nearest = [&] {
        RaycastHit hit;
        return physics().Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), hit, 40) ? hit.collider->gameObject().name()
                                                                        : std::string("nothing");
    };
    const RaycastRegion region(Vec3(-5, -5, -5), Vec3(5, 5, 45));
    EXPECT_EQ(nearest(), "Far");
    GameObject& wall = box("Wall", Vec3(0, 1, 10), Vec3(4), 0); // joins at the next query
    EXPECT_EQ(nearest(), "Wall");
    GameObject& car = box("Car", Vec3(0, 1, 5), Vec3(2), 900);
    EXPECT_EQ(nearest(), "Car");
    // A body destroyed at once leaves Bullet at once: the region must not hand out what it read.
    w.destroyImmediate(car);
    EXPECT_EQ(nearest(), "Wall");
    wall.GetComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(nearest(), "Far");
    w.step(0.02f);
    EXPECT_EQ(nearest(), "Far");
}

} // namespace physicstest
