// Trigger enter/exit and collision enter through the real Bullet world, and what a callback
// may do to either side.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "physics_fixture.h"

namespace physicstest {

namespace {
int count(const Lines& lines, std::string_view line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), std::string(line)));
}
} // namespace

class TriggerTest : public PhysicsTest {
protected:
    /// A gravity-free body gliding along +X at 5 m/s from x = -6 through a 2 m zone at the origin.
    GameObject& glider(const std::string& name = "Car") {
        GameObject& car = box(name, Vec3(-6, 3, 0));
        car.AddComponent<Listener>();
        body(car).setUseGravity(false);
        body(car).setVelocity(Vec3(5, 0, 0));
        return car;
    }
};

TEST_F(TriggerTest, BodyPassingThroughGetsOneEnterAndOneExitOnBothSides) {
    trigger("Zone", Vec3(0, 3, 0), Vec3(2));
    GameObject& car = glider();
    simulate(0.6f);
    EXPECT_TRUE(journal.empty()); // still before the zone
    simulate(2.8f);
    EXPECT_GT(car.transform().position().x, 3);
    EXPECT_EQ(journal, (Lines{"Zone.Enter(Car)", "Car.Enter(Zone)", "Zone.Exit(Car)", "Car.Exit(Zone)"}));

    // Back through it: counted again.
    journal.clear();
    body(car).setVelocity(Vec3(-5, 0, 0));
    simulate(3);
    EXPECT_EQ(count(journal, "Zone.Enter(Car)"), 1);
    EXPECT_EQ(count(journal, "Zone.Exit(Car)"), 1);
}

TEST_F(TriggerTest, BodyRestingInsideAZoneStaysInWithoutRepeats) {
    trigger("Stop", Vec3(0, 1, 0), Vec3(6, 2, 6));
    GameObject& crate = box("Crate", Vec3(0, 2, 0));
    simulate(5); // falls in, lands, falls asleep
    EXPECT_TRUE(body(crate).IsSleeping());
    EXPECT_EQ(journal, (Lines{"Stop.Enter(Crate)"}));
}

TEST_F(TriggerTest, SwitchingKinematicInsideAZoneIsNoExit) {
    // Holding the vehicle at a stop (kinematic) and letting it go again happens inside the zone.
    trigger("Stop", Vec3(0, 1, 0), Vec3(6, 2, 6));
    GameObject& crate = box("Crate", Vec3(0, 0.5f, 0));
    Listener::spy = [](Listener& l, std::string_view hook, GameObject& other) {
        if (l.gameObject().name() == "Stop" && hook == "Enter") other.GetComponent<Rigidbody>()->setKinematic(true);
    };
    simulate(0.5f);
    EXPECT_TRUE(body(crate).isKinematic());
    simulate(0.5f);
    body(crate).setKinematic(false);
    simulate(1);
    EXPECT_EQ(journal, (Lines{"Stop.Enter(Crate)"}));
    // Leaving by transform while kinematic reports the exit.
    body(crate).setKinematic(true);
    crate.transform().setPosition(Vec3(20, 0.5f, 0));
    simulate(0.1f);
    EXPECT_EQ(journal, (Lines{"Stop.Enter(Crate)", "Stop.Exit(Crate)"}));
}

TEST_F(TriggerTest, CallbackThatDestroysTheTriggerEndsItsEvents) {
    GameObject& zone = trigger("Zone", Vec3(0, 3, 0), Vec3(2));
    glider("Car");
    Listener::spy = [this](Listener& l, std::string_view hook, GameObject&) {
        if (l.gameObject().name() == "Zone" && hook == "Enter") w.destroy(l.gameObject());
    };
    const Ref<GameObject> ref(zone);
    simulate(3.4f);
    EXPECT_FALSE(ref.get());
    // The car's side comes after the trigger's own and is skipped: the trigger is going.
    EXPECT_EQ(journal, (Lines{"Zone.Enter(Car)"}));
    EXPECT_EQ(physics().colliderCount(), 2); // floor and car
}

TEST_F(TriggerTest, CallbackThatDestroysOrDeactivatesTheOtherSideIsSafe) {
    enum class Act { Destroy, DestroyNow, Deactivate };
    struct Case {
        const char* name;
        Act act;
    };
    for (const Case& c : {Case{"destroy", Act::Destroy}, Case{"destroy at once", Act::DestroyNow},
                          Case{"deactivate", Act::Deactivate}}) {
        SCOPED_TRACE(c.name);
        journal.clear();
        GameObject& zone = trigger("Zone", Vec3(0, 3, 0), Vec3(2));
        GameObject& other = trigger("Zone2", Vec3(0, 3, 0), Vec3(2)); // a second zone at the same spot
        const Ref<GameObject> car(glider("Car"));
        Listener::spy = [this, &c](Listener& l, std::string_view hook, GameObject& o) {
            if (l.gameObject().name() != "Zone" || hook != "Enter") return;
            switch (c.act) {
            case Act::Destroy: w.destroy(o); break;
            case Act::DestroyNow: w.destroyImmediate(o); break;
            case Act::Deactivate: o.SetActive(false); break;
            }
        };
        simulate(3.4f);
        EXPECT_EQ(count(journal, "Zone.Enter(Car)"), 1);
        EXPECT_EQ(count(journal, "Car.Enter(Zone)"), 0);
        EXPECT_EQ(count(journal, "Zone.Exit(Car)"), 0);
        // The other zone hears nothing of a car that has gone in the same step.
        EXPECT_EQ(count(journal, "Zone2.Enter(Car)"), 0);
        Listener::spy = nullptr;
        w.destroyImmediate(zone);
        w.destroyImmediate(other);
        if (GameObject* left = car.get()) w.destroyImmediate(*left);
        w.step(0.02f);
        EXPECT_EQ(physics().colliderCount(), 1); // the floor
    }
}

TEST_F(TriggerTest, CallbackThatLoadsASceneIsSafe) {
    // A load done at once from inside the callback takes every collider away mid-delivery;
    // the new scene's crate then lands in a world that kept working.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("skybus-physics-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "size": [50, 1, 50]}]},
        {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})";
    trigger("Zone", Vec3(0, 3, 0), Vec3(2));
    trigger("Zone2", Vec3(0, 3, 0), Vec3(2));
    glider("Car");
    bool loaded = false;
    Listener::spy = [&](Listener&, std::string_view hook, GameObject&) {
        if (hook != "Enter" || loaded) return;
        loaded = true;
        w.loadSceneFileNow(file);
    };
    simulate(3.4f);
    std::filesystem::remove(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(journal.size(), 1u);
    GameObject* crate = w.find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
}

TEST_F(TriggerTest, ColliderMovedByTransformWalksIntoAStaticTrigger) {
    // Walking passengers have a collider and no body; the zone they walk to has none either.
    trigger("Door", Vec3(0, 1, 0), Vec3(1, 2, 1));
    GameObject& nurse = box("Nurse", Vec3(-5, 1, 0), Vec3(0.5f, 1.8f, 0.5f), 0);
    nurse.AddComponent<Listener>();
    simulate(0.5f);
    EXPECT_TRUE(journal.empty());
    for (int i = 0; i < 50; ++i) {
        nurse.transform().setPosition(nurse.transform().position() + Vec3(0.2f, 0, 0));
        w.step(0.02f);
    }
    EXPECT_EQ(journal, (Lines{"Door.Enter(Nurse)", "Nurse.Enter(Door)", "Door.Exit(Nurse)", "Nurse.Exit(Door)"}));
}

TEST_F(TriggerTest, TriggerOnAChildOfABodyRidesWithItAndReportsToBoth) {
    GameObject& car = glider("Car");
    GameObject& sensor = w.createObject("Sensor");
    sensor.transform().SetParent(&car.transform(), false);
    auto* sc = sensor.AddComponent<SphereCollider>();
    sc->setIsTrigger(true);
    sc->setRadius(1.5f); // reaches past the car's box
    sensor.AddComponent<Listener>();
    box("Post", Vec3(0, 3, 0), Vec3(0.2f), -1).AddComponent<Listener>(); // kinematic, on the path
    simulate(3);
    EXPECT_EQ(count(journal, "Sensor.Enter(Post)"), 1);
    EXPECT_EQ(count(journal, "Car.Enter(Post)"), 1); // the body's object hears its trigger
    EXPECT_EQ(count(journal, "Post.Enter(Sensor)"), 1);
    EXPECT_EQ(count(journal, "Car.Hit(Post)"), 1); // and its box hits the post
}

TEST_F(TriggerTest, TriggersIgnoreStaticCollidersAndEachOther) {
    trigger("OnRoad", Vec3(0, 0, 0), Vec3(4, 1, 4)); // overlaps the floor
    trigger("Overlap", Vec3(1, 0, 0), Vec3(4, 1, 4));
    simulate(0.5f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, CollisionEnterOnceOnBothSidesPerContactStart) {
    GameObject& crate = box("Crate", Vec3(0, 3, 0));
    crate.AddComponent<Listener>();
    floor->AddComponent<Listener>();
    simulate(3); // lands, may bounce a little on its edges, then rests
    EXPECT_EQ(count(journal, "Crate.Hit(Floor)"), 1);
    EXPECT_EQ(count(journal, "Floor.Hit(Crate)"), 1);
    EXPECT_LT(crate.GetComponent<Listener>()->lastRelativeVelocity.y, -5); // it came down at ~7 m/s
    // Lifted and dropped again: a new contact.
    crate.transform().setPosition(Vec3(0, 2, 0));
    simulate(2);
    EXPECT_EQ(count(journal, "Crate.Hit(Floor)"), 2);
}

TEST_F(TriggerTest, LayerMatrixSettingStopsContactsAndTriggers) {
    GameObject& ghost = box("Ghost", Vec3(0, 3, 0));
    ghost.setLayer(8);
    physics().setLayerCollision(8, 0, false);
    GameObject& zone = trigger("Zone", Vec3(0, 1, 0), Vec3(2));
    simulate(1.5f);
    EXPECT_LT(ghost.transform().position().y, -2); // fell through the floor
    EXPECT_TRUE(journal.empty());
    (void)zone;
}

TEST_F(TriggerTest, ParticleHitReachesBothObjects) {
    GameObject& hose = w.createObject("Hose");
    hose.AddComponent<Listener>();
    GameObject& fire = box("Fire", Vec3(0, 1, 5), Vec3(1), 0);
    fire.AddComponent<Listener>();
    Listener::spy = [this](Listener& l, std::string_view hook, GameObject&) {
        if (l.gameObject().name() == "Hose" && hook == "Particle") w.destroy(l.gameObject());
    };
    Physics::SendParticleCollision(hose, fire);
    EXPECT_EQ(journal, (Lines{"Hose.Particle(Fire)"})); // the system went: the hit object hears nothing
    journal.clear();
    Listener::spy = nullptr;
    GameObject& hose2 = w.createObject("Hose2");
    hose2.AddComponent<Listener>();
    Physics::SendParticleCollision(hose2, fire);
    EXPECT_EQ(journal, (Lines{"Hose2.Particle(Fire)", "Fire.Particle(Hose2)"}));
}

} // namespace physicstest
