// The combat effects: the gun buttons (fire), a gun's particle hits on "Box" targets (shootiing)
// through real particles and physics, and the enemy's dust that keeps running (Enemyfire).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/fx/particles.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/Enemyfire.h"
#include "vehicle/fire.h"
#include "vehicle/shootiing.h"
#include "vehicle_fixture.h"

namespace {

using vehicle_test::VehicleFixture;

// Runs the combat components in a real world and reads the outcome from audio voices, log text,
// body velocities and the scene's root objects. The helpers build a gun and a target 10 units
// ahead at the same height, so particles fly straight into it. Tests either let those particles
// hit or call the component's methods directly, then step the world so that delayed effects can
// happen. Removed objects are tracked through engine::Ref, which turns false once its object is
// gone.
class CombatTest : public VehicleFixture {
protected:
    std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
        return engine::AudioClip::generate(name, 20, [](float) { return 0.1f; });
    }

    engine::ParticleSystem& effect(const std::string& name) {
        auto* ps = world.createObject(name).AddComponent<engine::ParticleSystem>();
        // With automatic start off, a playing effect can only have been started by the component
        // under test.
        ps->playOnAwake = false;
        return *ps;
    }

    /// Volume scales of the one-shots playing `clipName`, in start order.
    std::vector<float> oneShots(const std::string& clipName) {
        std::vector<float> out;
        for (const auto& v : engine::AudioSystem::get()->voices())
            if (v.oneShot && v.clip && v.clip->name() == clipName) out.push_back(v.volumeScale);
        return out;
    }

    /// A gun at the origin aiming along +Z, with the hit handler, a hidden fire template and a
    /// hit sound.
    shootiing& gun() {
        engine::GameObject& fireTemplate = world.createObject("Fire");
        fireTemplate.SetActive(false);
        engine::GameObject& g = world.createObject("Gun");
        g.transform().setPosition({0, 1, 0});
        auto* source = g.AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        auto* ps = g.AddComponent<engine::ParticleSystem>();
        // No spread and a tiny radius give a thin beam along +Z. At 40 units/s it reaches the near
        // face of a target (z = 10 - 1 = 9) after about 0.23 s.
        ps->angle = 0;
        ps->radius = 0.01f;
        ps->startSpeed = 40;
        ps->rateOverTime = 50;
        ps->startLifetime = 2;
        // Without this the particles would still collide, but OnParticleCollision would not be
        // called.
        ps->sendCollisionMessages = true;
        auto* s = g.AddComponent<shootiing>();
        s->fire_ = &fireTemplate;
        s->au_ = source;
        s->gun1 = clip("test_hit");
        return *s;
    }

    engine::GameObject& target(const std::string& name, const std::string& tag, bool withBody) {
        engine::GameObject& t = world.createObject(name);
        t.setTag(tag);
        // Same height as the gun, so the beam meets the box at its centre and the push has no
        // sideways or vertical part.
        t.transform().setPosition({0, 1, 10});
        if (withBody) {
            auto* body = t.AddComponent<engine::Rigidbody>();
            // Without gravity, any velocity the body gains comes from the hit.
            body->setUseGravity(false);
        }
        t.AddComponent<engine::BoxCollider>()->setSize({2, 2, 2});
        return t;
    }

    int fireCopies() {
        int n = 0;
        // The comparison adds 0 or 1 per root. A copy left inactive like its template would not be
        // counted.
        for (engine::GameObject* r : world.roots()) n += r->name() == "Fire(Clone)" && r->activeSelf();
        return n;
    }
};

TEST_F(CombatTest, FireOnPlaysTheShotAndTheSixEffectsAndFireOffStopsOnlyTheEffects) {
    engine::GameObject& g = world.createObject("Gun");
    auto* source = g.AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    auto* f = g.AddComponent<fire>();
    // Pointers to the Ref members let one loop fill the six slots and later loops check them.
    engine::Ref<engine::ParticleSystem>* slots[] = {&f->dust, &f->dust1, &f->dust2, &f->dust3, &f->dust4, &f->dust5};
    for (int i = 0; i < 6; ++i) *slots[i] = &effect("Dust" + std::to_string(i));
    f->au = source;
    f->gun = clip("test_shot");
    world.step(0.02f);

    f->FireOn();
    for (auto* s : slots) EXPECT_TRUE((*s)->isPlaying());
    // Comparing the whole vector checks both that there is exactly one shot and that it plays at
    // half volume.
    EXPECT_EQ(oneShots("test_shot"), std::vector<float>{0.5f});
    f->FireOff();
    for (auto* s : slots) EXPECT_FALSE((*s)->isPlaying());
    run(0.5f);
    EXPECT_EQ(oneShots("test_shot").size(), 1u); // the shot plays to its end
}

TEST_F(CombatTest, AParticleHitOnABoxPushesItSetsItOnFireAndRemovesItLater) {
    shootiing& s = gun();
    engine::GameObject& crate = target("Crate", "Box", true);
    engine::Ref<engine::GameObject> crateRef(crate);
    auto* body = crate.GetComponent<engine::Rigidbody>();
    world.step(0.02f);

    float firstHit = -1;
    // Waits at most 100 x 0.02 = 2 s. A negative firstHit means that no hit has been logged yet.
    for (int i = 0; i < 100 && firstHit < 0; ++i) {
        world.step(0.02f);
        if (log.contains("Box======")) firstHit = world.time().time;
    }
    ASSERT_GE(firstHit, 0) << "no particle reached the crate";
    EXPECT_TRUE(log.contains("Crate (Rigidbody)"));
    // One burning copy per logged hit, even if several particles land in the same step.
    EXPECT_EQ(fireCopies(), log.count("Box======"));
    EXPECT_FALSE(oneShots("test_hit").empty());
    for (float v : oneShots("test_hit")) EXPECT_EQ(v, 0.1f);

    // The push is away from the gun (+Z) and nowhere else.
    world.step(0.02f);
    // Must come before the velocity checks: body is a raw pointer that would dangle if the crate
    // were already gone.
    ASSERT_TRUE(crateRef);
    EXPECT_GT(body->velocity().z, 1);
    EXPECT_NEAR(body->velocity().x, 0, 1e-3f);
    EXPECT_NEAR(body->velocity().y, 0, 1e-3f);

    // Gone 1.5 s after the first hit, whatever came after it.
    while (world.time().time < firstHit + 1.4f) world.step(0.02f);
    // The checks at 1.4 s and 1.6 s bracket the delay of 1.5 s, so later hits must not postpone
    // the removal.
    EXPECT_TRUE(crateRef);
    while (world.time().time < firstHit + 1.6f) world.step(0.02f);
    EXPECT_FALSE(crateRef);
    EXPECT_TRUE(s.isActiveAndEnabled()); // the gun itself stays
}

struct HitCase {
    const char* tag;
    bool body;
    bool handled;
};

// Calls the handler directly, so each row causes exactly one hit and its effects can be counted.
TEST_F(CombatTest, OnlyObjectsTaggedExactlyBoxAreHandled) {
    shootiing& s = gun();
    // tag      rigid body  handled
    const HitCase cases[] = {
        {"Box", false, true}, // sound, log and removal, but no push and no fire
        {"box", true, false},
        {"Player", true, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.body ? " with a body" : " without a body"));
        log.clear();
        engine::GameObject& t = target("Target", c.tag, c.body);
        t.transform().setPosition({50, 0, 0}); // out of the gun's line: only the call below hits
        engine::Ref<engine::GameObject> ref(t);
        // Sounds and fires are compared with their earlier counts, because a voice from a previous
        // row may still be playing.
        const size_t soundsBefore = oneShots("test_hit").size();
        const int firesBefore = fireCopies();
        s.OnParticleCollision(t);
        world.step(0.02f);
        EXPECT_EQ(log.contains(std::string(c.tag) + "======"), c.handled);
        // Holds for each row: the handled one has no body to name, and the others are ignored.
        EXPECT_FALSE(log.contains("Target (Rigidbody)"));
        EXPECT_EQ(oneShots("test_hit").size(), soundsBefore + (c.handled ? 1 : 0));
        EXPECT_EQ(fireCopies(), firesBefore);
        if (c.body) {
            EXPECT_EQ(t.GetComponent<engine::Rigidbody>()->velocity(), engine::Vec3(0));
        }
        // Together with the step above this is 1.62 s, just past the removal delay of 1.5 s.
        run(1.6f);
        EXPECT_EQ(!ref, c.handled);
        if (ref) world.destroy(*ref);
        world.step(0.02f);
    }
}

TEST_F(CombatTest, BlastRemovesTheGunsOwnObject) {
    shootiing& s = gun();
    // Taken before the blast, since s itself is destroyed along with its object.
    engine::Ref<engine::GameObject> g(s.gameObject());
    world.step(0.02f);
    s.blast();
    world.step(0.02f);
    EXPECT_FALSE(g);
}

TEST_F(CombatTest, EnemyDustKeepsRunning) {
    engine::ParticleSystem& dust = effect("Dust");
    auto* e = world.createObject("Enemy").AddComponent<Enemyfire>();
    e->Dust = &dust;
    world.step(0.02f);
    EXPECT_TRUE(dust.isPlaying());
    // Stopping the effect by hand shows that the component restarts it within a step, rather than
    // starting it just once.
    dust.Stop();
    world.step(0.02f);
    EXPECT_TRUE(dust.isPlaying());
    run(0.5f);
    EXPECT_GT(dust.particleCount(), 0);
}

} // namespace
