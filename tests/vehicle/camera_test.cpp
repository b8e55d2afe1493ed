// The chase cameras and the orbit camera, on targets moved by hand or by a body with a set
// velocity (no gravity, no drag), so every expected pose can be worked out.

#include "engine/physics/collider.h"
#include "level/CameraFollow.h"
#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/CameraOrbit.h"
#include "vehicle/FollowController.h"
#include "vehicle/RCCCarCamera1.h"

namespace vehicle_test {
namespace {

using engine::Vec3;
namespace math = engine::math;

class ChaseCamera : public VehicleFixture {
protected:
    ChaseCamera() {
        camObj = &world.createObject("Cam");
        camObj->transform().setPosition(Vec3(0, 2, -6));
        cam = camObj->AddComponent<RCCCarCamera1>();
    }
    /// A free body tagged "Player" at `pos`, facing `yaw`.
    engine::GameObject& addPlayer(const Vec3& pos = Vec3(0), float yaw = 0) {
        engine::GameObject& p = world.createObject("Player");
        p.setTag("Player");
        p.transform().setPositionAndRotation(pos, math::euler(0, yaw, 0));
        p.AddComponent<engine::BoxCollider>();
        auto* rb = p.AddComponent<engine::Rigidbody>();
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        return p;
    }
    /// Keeps the body moving at `local` (its own axes) for `seconds`.
    void drive(engine::GameObject& p, const Vec3& local, float seconds) {
        auto* rb = p.GetComponent<engine::Rigidbody>();
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
            rb->setVelocity(p.transform().TransformDirection(local));
            world.step(0.02f);
        }
    }
    engine::Transform& ct() { return camObj->transform(); }
    engine::GameObject* camObj;
    RCCCarCamera1* cam;
};

TEST_F(ChaseCamera, WaitsForAPlayerAndFindsItAgainAfterItGoes) {
    run(0.5f);
    EXPECT_EQ(ct().position(), Vec3(0, 2, -6)); // nobody tagged "Player": never moves
    engine::GameObject& first = addPlayer(Vec3(10, 0, 0));
    run(0.1f);
    EXPECT_EQ(cam->playerCar.get(), &first.transform());
    EXPECT_EQ(cam->playerRigid.get(), first.GetComponent<engine::Rigidbody>());
    EXPECT_LT(math::distance(ct().position(), Vec3(10, 0, 0)), 7);

    world.destroy(first);
    world.step(0.02f);
    engine::GameObject& second = addPlayer(Vec3(-30, 0, 0));
    run(0.1f);
    EXPECT_EQ(cam->playerCar.get(), &second.transform());
    EXPECT_LT(math::distance(ct().position(), Vec3(-30, 0, 0)), 7);
}

TEST_F(ChaseCamera, AtRestTheYawStaysAndTheCameraDipsOneUnit) {
    engine::GameObject& p = addPlayer();
    run(0.1f);
    p.transform().setRotation(math::euler(0, 90, 0)); // turning on the spot
    run(10);
    EXPECT_FLOAT_EQ(cam->rotationDamping, 0);
    EXPECT_NEAR(math::deltaAngle(ct().eulerAngles().y, 0), 0, 1e-3); // still looking along +Z
    EXPECT_NEAR(ct().position().y, 1, 1e-3);                         // height 2 - 1 of dip
    EXPECT_NEAR(ct().position().z, -6, 1e-3);
}

TEST_F(ChaseCamera, ReverseFlipsOnlyBelowMinusTenThirds) {
    struct Case {
        float reverse; // m/s backwards
        bool flips;
    };
    const Case cases[] = {{3, false}, {4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reverse);
        engine::GameObject& p = addPlayer();
        ct().setPositionAndRotation(Vec3(0, 2, -6), math::identity());
        drive(p, Vec3(0, 0, -c.reverse), 12);
        // Behind the vehicle is its -Z side; after the flip the camera sits on its +Z side.
        const Vec3 rel = p.transform().InverseTransformPoint(ct().position());
        if (c.flips) EXPECT_GT(rel.z, 5);
        else EXPECT_LT(rel.z, -5);
        world.destroyImmediate(p);
        cam->playerCar.reset();
    }
}

TEST_F(ChaseCamera, FollowsTheTurnWhenFastAndLooksAboveTheVehicle) {
    engine::GameObject& p = addPlayer(Vec3(0), 90);
    drive(p, Vec3(0, 0, 20), 5);
    EXPECT_FLOAT_EQ(cam->rotationDamping, 3);
    // Trailing 6 m behind along -X at height 2 (no dip at speed), looking at 0.75 m above.
    // The camera moves in the physics step before the body does: 6 m from where the body was,
    // so 6 + 20 x 0.02 m from where it is now.
    const Vec3 rel = ct().position() - p.transform().position();
    EXPECT_NEAR(math::length(Vec3(rel.x, 0, rel.z)), 6.4f, 1e-3);
    EXPECT_LT(rel.x, -5.5f);
    EXPECT_NEAR(ct().position().y, 2, 0.01);
    const Vec3 lookAt = p.transform().position() - Vec3(0.4f, 0, 0) + Vec3(0, 0.75f, 0);
    const Vec3 look = math::normalized(lookAt - ct().position());
    EXPECT_NEAR(glm::dot(look, ct().forward()), 1, 1e-3);
}

TEST_F(ChaseCamera, SideSlipTiltsTheCameraAtMostTenDegrees) {
    engine::GameObject& p = addPlayer();
    drive(p, Vec3(50, 0, 0), 5);
    EXPECT_NEAR(cam->tiltAngle, -35, 0.01);
    EXPECT_NEAR(math::deltaAngle(0, ct().eulerAngles().z), -10, 1e-3);
}

TEST_F(VehicleFixture, CameraFollowTakesTheShortWayRound) {
    engine::GameObject& target = world.createObject("T");
    target.transform().setRotation(math::euler(0, 10, 0));
    engine::GameObject& c = world.createObject("C");
    c.transform().setRotation(math::euler(0, 350, 0));
    auto* follow = c.AddComponent<CameraFollow>();
    follow->target = &target.transform();
    follow->rotationDamping = 25; // x 0.02 s = halfway
    world.step(0.02f);
    EXPECT_NEAR(math::deltaAngle(0, c.transform().eulerAngles().y), 0, 1e-3);
}

TEST_F(VehicleFixture, LongStepsJumpStraightToTheWantedPose) {
    engine::GameObject& target = world.createObject("T");
    target.transform().setPositionAndRotation(Vec3(5, 3, 5), math::euler(0, 90, 0));
    engine::GameObject& a = world.createObject("Follow");
    a.AddComponent<CameraFollow>()->target = &target.transform();
    world.step(0.5f); // 3 x 0.5 and 2 x 0.5 are both at least 1
    EXPECT_NEAR(math::distance(a.transform().position(), Vec3(-5, 8, 5)), 0, 1e-4);

    engine::GameObject& b = world.createObject("Fixed");
    auto* fc = b.AddComponent<FollowController>();
    fc->target = &target.transform();
    fc->rotationDamping = 50;
    fc->heightDamping = 50; // x 0.02 s per physics step
    world.step(0.02f);
    EXPECT_NEAR(math::distance(b.transform().position(), Vec3(1, 4.5f, 5)), 0, 1e-4);
}

TEST_F(VehicleFixture, FollowersWithoutATargetStayPut) {
    engine::GameObject& a = world.createObject("A");
    a.AddComponent<CameraFollow>();
    engine::GameObject& b = world.createObject("B");
    b.AddComponent<FollowController>();
    run(0.2f);
    EXPECT_EQ(a.transform().position(), Vec3(0));
    EXPECT_EQ(b.transform().position(), Vec3(0));
    EXPECT_EQ(errorLines(), 1); // the follow controller's target is required: said once
}

class Orbit : public VehicleFixture {
protected:
    Orbit() { input().setScreenSize(800, 600); }
    CameraOrbit& add(const Vec3& at) {
        engine::GameObject& o = world.createObject("Orbit");
        o.transform().setPosition(at);
        auto* c = o.AddComponent<CameraOrbit>();
        world.step(0); // Start
        return *c;
    }
    void pointer(float x, float y) { input().setPointer(engine::Vec2(x, y)); }
};

TEST_F(Orbit, StartWidensTheLimitsToTheStartPosition) {
    CameraOrbit& c = add(Vec3(12, 3, -4));
    EXPECT_FLOAT_EQ(c.scroll_limit_x, 17);
    EXPECT_FLOAT_EQ(c.scroll_limit_z, 9);
}

TEST_F(Orbit, ScrollMovesInWorldAxesWhateverTheYaw) {
    CameraOrbit& c = add(Vec3(0, 10, 0));
    c.transform().setRotation(math::euler(0, 90, 0));
    pointer(400, 300);
    input().addNamedAxisDelta("Mouse ScrollWheel", 1);
    world.step(0.02f);
    EXPECT_NEAR(math::distance(c.transform().position(), Vec3(0, 8, 2)), 0, 1e-5);
}

TEST_F(Orbit, SecondaryButtonTurnsAndClearsPitch) {
    CameraOrbit& c = add(Vec3(0));
    c.transform().setRotation(math::euler(30, 0, 5));
    pointer(400, 300);
    input().setPointerButton(1, true);
    input().setNamedAxis("Mouse X", 1);
    world.step(0.1f);
    EXPECT_FLOAT_EQ(c.rotation_y, 20);
    const Vec3 e = c.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST_F(Orbit, EdgePanFirstCaseWhoseLimitAllows) {
    struct Case {
        const char* label;
        float px, py;
        Vec3 start;
        Vec3 moved; // over one frame of 0.5 s at speed 2
    };
    // Limits are 5 + |start| on each axis; the screen is 800 x 600 with a 5 px border.
    const Case cases[] = {
        {"right edge", 799, 300, Vec3(0), Vec3(1, 0, 0)}, {"left edge", 0, 300, Vec3(0), Vec3(-1, 0, 0)},
        {"top edge", 400, 599, Vec3(0), Vec3(0, 0, 1)},   {"bottom edge", 400, 0, Vec3(0), Vec3(0, 0, -1)},
        {"middle", 400, 300, Vec3(0), Vec3(0)},           {"just inside the border", 794, 300, Vec3(0), Vec3(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CameraOrbit& o = add(c.start);
        pointer(c.px, c.py);
        world.step(0.5f);
        EXPECT_NEAR(math::distance(o.transform().position(), c.start + c.moved), 0, 1e-5);
        world.destroyImmediate(o.gameObject());
    }
}

TEST_F(Orbit, CornerPastTheXLimitPansForwardAndLimitsAreTestedBeforeTheMove) {
    CameraOrbit& o = add(Vec3(0));
    o.transform().setPosition(Vec3(5.5f, 0, 0)); // past the x limit of 5
    pointer(799, 599);
    world.step(0.5f);
    EXPECT_NEAR(math::distance(o.transform().position(), Vec3(5.5f, 0, 1)), 0, 1e-5);

    o.transform().setPosition(Vec3(0, 0, 4.9f)); // inside, by less than one move
    pointer(400, 599);
    world.step(0.5f);
    EXPECT_NEAR(o.transform().position().z, 5.9f, 1e-5);
}

TEST_F(Orbit, PanFollowsTheCamerasOwnAxes) {
    CameraOrbit& o = add(Vec3(0));
    o.transform().setRotation(math::euler(0, 90, 0)); // its right is world -Z
    pointer(799, 300);
    world.step(0.5f);
    EXPECT_NEAR(math::distance(o.transform().position(), Vec3(0, 0, -1)), 0, 1e-5);
}

} // namespace
} // namespace vehicle_test
