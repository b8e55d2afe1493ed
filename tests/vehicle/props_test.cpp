// The ambient props: scrolling texture (Materialmove), spinners (RotateThis per second,
// rotationScript per frame) and the glider that a "ColliderHit" trigger removes (Movetowards).

#include <gtest/gtest.h>

#include <string>

#include "engine/fx/material.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/Materialmove.h"
#include "vehicle/Movetowards.h"
#include "vehicle/RotateThis.h"
#include "vehicle/rotationScript.h"
#include "vehicle_fixture.h"

namespace {

using vehicle_test::VehicleFixture;

// Fixture for the prop tests. It builds each prop in code in the empty world of the base fixture,
// with no scene file. A test then advances the game clock through run or world.step and compares
// the resulting transform, material or object lifetime with a value worked out by hand.
class PropsTest : public VehicleFixture {
protected:
    // Creates a new object with a single T on it. The returned reference is valid only while the
    // world keeps that object.
    template <class T>
    T& prop(const std::string& name) {
        return *world.createObject(name).AddComponent<T>();
    }
    float degreesTurned(const engine::GameObject& o, const engine::Quat& from) {
        return engine::math::angle(o.transform().rotation(), from);
    }
};

// Two renderers share one material, so a scroll written to the shared asset would show up on the
// second object as well.
TEST_F(PropsTest, MaterialmoveScrollsItsOwnCopyWithTheGameClock) {
    auto shared = std::make_shared<engine::Material>();
    shared->name = "test_belt";
    engine::GameObject& belt = world.createObject("Belt");
    belt.AddComponent<engine::MeshRenderer>()->setSharedMaterial(shared);
    engine::GameObject& other = world.createObject("Other");
    other.AddComponent<engine::MeshRenderer>()->setSharedMaterial(shared);
    belt.AddComponent<Materialmove>();

    run(4);
    const engine::Material& drawn = belt.GetComponent<engine::MeshRenderer>()->drawnMaterial();
    // 200 frames of 0.02 s make 4 s, and an offset of -2 after them means -0.5 per second along x.
    EXPECT_NEAR(drawn.GetTextureOffset("_MainTex").x, -2, 1e-3f);
    EXPECT_EQ(drawn.GetTextureOffset("_MainTex").y, 0);
    EXPECT_EQ(shared->textureOffset, engine::Vec2(0));
    EXPECT_EQ(other.GetComponent<engine::MeshRenderer>()->drawnMaterial().textureOffset, engine::Vec2(0));

    world.time().timeScale = 0; // the clock stands: so does the texture
    run(2);
    EXPECT_NEAR(drawn.GetTextureOffset("_MainTex").x, -2, 1e-3f);
}

TEST_F(PropsTest, MaterialmoveWithoutARendererSaysSoOnce) {
    prop<Materialmove>("Bare");
    run(1);
    // The run lasts 50 frames, so an error logged per frame would give a count far above 1.
    EXPECT_EQ(errorLines(), 1);
}

// Half a second gives 45 degrees, so the rate is 90 degrees per second on each axis.
TEST_F(PropsTest, RotateThisTurnsPerSecondAboutItsOwnAxes) {
    RotateThis& r = prop<RotateThis>("Fan");
    engine::Transform& t = r.transform();
    // The 30 degree yaw tilts the object's own axes away from the world's; from an identity start
    // the two could not be told apart.
    const engine::Quat start = engine::math::euler(0, 30, 0);
    t.setRotation(start);
    world.step(0.5f);
    // One rotation of 45 degrees about each own axis, applied after the start rotation.
    EXPECT_LT(engine::math::angle(t.rotation(), start * engine::math::euler(45, 45, 45)), 0.01f);

    const engine::Quat before = t.rotation();
    world.time().timeScale = 0;
    world.step(0.5f);
    EXPECT_LT(degreesTurned(r.gameObject(), before), 1e-3f);
}

TEST_F(PropsTest, RotationScriptTurnsTwoDegreesEveryFrameWhateverTheTime) {
    rotationScript& r = prop<rotationScript>("Wheel");
    engine::Transform& t = r.transform();
    // frame time, time scale
    const std::pair<float, float> frames[] = {{0.5f, 1}, {0.01f, 1}, {0.1f, 0}};
    float expected = 0;
    for (auto [dt, scale] : frames) {
        world.time().timeScale = scale;
        world.step(dt);
        expected += 2;
        EXPECT_LT(engine::math::angle(t.rotation(), engine::math::angleAxis(expected, engine::math::kRight)), 0.01f)
            << "frame of " << dt << " s at scale " << scale;
    }
}

TEST_F(PropsTest, MovetowardsFollowsItsTargetWithoutOvershooting) {
    engine::GameObject& goal = world.createObject("Goal");
    goal.transform().setPosition({10, 0, 0});
    Movetowards& m = prop<Movetowards>("Glider");
    m.target = &goal.transform();
    engine::Transform& t = m.transform();

    world.step(1); // speed 0: stays
    EXPECT_EQ(t.position(), engine::Vec3(0));

    m.speed = 4;
    world.step(1);
    EXPECT_NEAR(t.position().x, 4, 1e-4f);
    goal.transform().setPosition({4, 3, 0}); // a moving target is followed
    // Half a second at speed 4 covers 2 of the 3 units up from (4, 0, 0), which ends at (4, 2, 0).
    world.step(0.5f);
    EXPECT_NEAR(engine::math::distance(t.position(), {4, 2, 0}), 0, 1e-4f);
    // This step allows 4 units with only 1 left, so it checks the stop on the target.
    world.step(1);
    EXPECT_NEAR(engine::math::distance(t.position(), {4, 3, 0}), 0, 1e-4f); // not past it

    goal.transform().setPosition({0, 3, 0});
    world.time().timeScale = 0;
    world.step(1);
    EXPECT_NEAR(engine::math::distance(t.position(), {4, 3, 0}), 0, 1e-4f);
}

// "Player" goes first because the glider has to survive that round to be there for "ColliderHit".
TEST_F(PropsTest, MovetowardsIsDestroyedOnlyByAColliderHitObject) {
    engine::GameObject& goal = world.createObject("Goal");
    // Far enough away that the glider, at speed 1, never arrives during the test.
    goal.transform().setPosition({0, 0, 100});
    Movetowards& m = prop<Movetowards>("Glider");
    m.target = &goal.transform();
    m.speed = 1;
    auto* trigger = m.gameObject().AddComponent<engine::BoxCollider>();
    trigger->setIsTrigger(true);
    trigger->setSize({2, 2, 2});
    // The Ref tests false once the object is destroyed, so the loop asks it and leaves m alone.
    engine::Ref<engine::GameObject> glider(m.gameObject());

    for (const char* tag : {"Player", "ColliderHit"}) {
        SCOPED_TRACE(tag);
        engine::GameObject& other = world.createObject(std::string("Toucher ") + tag);
        other.setTag(tag);
        // The trigger reaches 1 unit each way and the toucher 0.5, so at this offset they overlap
        // from the start.
        other.transform().setPosition(glider->transform().position() + engine::Vec3(0, 0, 0.5f));
        other.AddComponent<engine::Rigidbody>()->setUseGravity(false);
        other.AddComponent<engine::BoxCollider>()->setSize({1, 1, 1});
        run(0.1f);
        EXPECT_EQ(!glider, std::string(tag) == "ColliderHit");
        // The surviving round's toucher is removed so that the next tag is tested alone.
        if (glider) world.destroy(other);
        world.step(0.02f);
    }
}

} // namespace
