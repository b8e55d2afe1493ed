#pragma once
// A headless world with physics and a 200 m square floor whose top is at y = 0; helpers that
// build bodies, colliders and a four-wheel bus, and a component that writes every physics
// event it hears into a journal ("Object.Hook(Other)").

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_types.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace physicstest {

using namespace engine;

/// Journals OnTriggerEnter/Exit, OnCollisionEnter and OnParticleCollision; `spy` runs after each
/// one so a test can act inside a callback.
struct Listener : Component {
    static inline std::vector<std::string>* journal = nullptr;
    static inline std::function<void(Listener&, std::string_view hook, GameObject& other)> spy;

    void note(std::string_view hook, GameObject& other) {
        if (journal) journal->push_back(gameObject().name() + "." + std::string(hook) + "(" + other.name() + ")");
        if (spy) spy(*this, hook, other);
    }
    void OnTriggerEnter(Collider& other) override { note("Enter", other.gameObject()); }
    void OnTriggerExit(Collider& other) override { note("Exit", other.gameObject()); }
    void OnCollisionEnter(Collision& c) override {
        lastRelativeVelocity = c.relativeVelocity;
        note("Hit", *c.gameObject);
    }
    void OnParticleCollision(GameObject& other) override { note("Particle", other); }
    Vec3 lastRelativeVelocity{0};

    static void reflect(TypeBuilder<Listener>&) {}
};

/// Drives a bus from FixedUpdate, as the game's controllers do: motor torque on the rear wheels,
/// brake and steer on all four, set before every physics step.
struct Driver : Component {
    std::vector<WheelCollider*> wheels; // FL, FR, RL, RR
    float motor = 0, brake = 0, steer = 0;
    int brakedWheels = 4; // brake on the first n wheels
    void FixedUpdate() override {
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->motorTorque = i >= 2 ? motor : 0;
            wheels[i]->brakeTorque = static_cast<int>(i) < brakedWheels ? brake : 0;
            wheels[i]->steerAngle = i < 2 ? steer : 0;
        }
    }
    static void reflect(TypeBuilder<Driver>&) {}
};

/// The world itself: a fixture is one (PhysicsTest), and a test that compares two fresh runs makes
/// more of them.
class PhysicsScene {
public:
    PhysicsScene() {
        registerEngineTypes();
        auto& r = Registry::get();
        r.addOnce<Listener>("PhysicsListener");
        r.addOnce<Driver>("PhysicsDriver");
        Listener::journal = &journal;
        Listener::spy = nullptr;
        installPhysics(w);
        w.makeCurrent();
        floor = &box("Floor", Vec3(0, -0.5f, 0), Vec3(200, 1, 200), 0);
    }
    ~PhysicsScene() {
        if (Listener::journal != &journal) return; // a later scene journals now
        Listener::spy = nullptr;
        Listener::journal = nullptr;
    }
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    PhysicsWorld& physics() { return *w.service<PhysicsWorld>(); }

    /// An object with a box collider; mass > 0 adds a dynamic body, mass < 0 a kinematic one
    /// of that mass's size, 0 none (static).
    GameObject& box(const std::string& name, const Vec3& pos, const Vec3& size = Vec3(1), float mass = 1,
                    bool trigger = false) {
        GameObject& o = w.createObject(name);
        o.transform().setPosition(pos);
        auto* c = o.AddComponent<BoxCollider>();
        c->setSize(size);
        c->setIsTrigger(trigger);
        if (mass != 0) {
            auto* rb = o.AddComponent<Rigidbody>();
            rb->setMass(std::abs(mass));
            rb->setKinematic(mass < 0);
        }
        return o;
    }
    GameObject& trigger(const std::string& name, const Vec3& pos, const Vec3& size) {
        GameObject& o = box(name, pos, size, 0, true);
        o.AddComponent<Listener>();
        return o;
    }
    static Rigidbody& body(GameObject& o) { return *o.GetComponent<Rigidbody>(); }

    void simulate(float seconds) {
        const int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) w.step(0.02f);
    }
    /// Steps until `done` holds or `seconds` pass; returns whether it held.
    bool simulateUntil(float seconds, const std::function<bool()>& done) {
        const int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) {
            w.step(0.02f);
            if (done()) return true;
        }
        return false;
    }

    /// A 6 t bus, 2.5 x 1.5 x 10 m body on four wheels of radius 0.5, standing on the floor
    /// facing +Z. Wheels FL, FR, RL, RR are children; a Driver sets their torques.
    struct Bus {
        GameObject* root = nullptr;
        Rigidbody* rb = nullptr;
        Driver* driver = nullptr;
        std::vector<WheelCollider*> wheels;
    };
    Bus bus(const Vec3& at = Vec3(0), float mass = 6000) {
        Bus b;
        GameObject& o = w.createObject("Bus");
        o.SetActive(false);
        o.transform().setPosition(at + Vec3(0, 1.2f, 0));
        auto* shell = o.AddComponent<BoxCollider>();
        shell->setSize(Vec3(2.5f, 1.5f, 10));
        shell->setCenter(Vec3(0, 1.0f, 0));
        b.rb = o.AddComponent<Rigidbody>();
        b.rb->setMass(mass);
        b.rb->setCenterOfMass(Vec3(0, 0.3f, 0));
        const char* names[4] = {"FL", "FR", "RL", "RR"};
        const Vec3 spots[4] = {Vec3(-1.1f, 0, 3.5f), Vec3(1.1f, 0, 3.5f), Vec3(-1.1f, 0, -3.5f), Vec3(1.1f, 0, -3.5f)};
        for (int i = 0; i < 4; ++i) {
            GameObject& wo = w.createObject(names[i]);
            wo.transform().SetParent(&o.transform(), false);
            wo.transform().setLocalPosition(spots[i]);
            auto* wc = wo.AddComponent<WheelCollider>();
            wc->radius = 0.5f;
            wc->suspensionDistance = 0.4f;
            b.wheels.push_back(wc);
        }
        b.driver = o.AddComponent<Driver>();
        b.driver->wheels = b.wheels;
        o.SetActive(true);
        b.root = &o;
        return b;
    }
    /// Forward speed (m/s along the bus's +Z).
    static float forwardSpeed(const Bus& b) { return glm::dot(b.rb->velocity(), b.root->transform().forward()); }

    World w;
    GameObject* floor = nullptr;
    std::vector<std::string> journal;
};

class PhysicsTest : public ::testing::Test, public PhysicsScene {};

using Lines = std::vector<std::string>;

} // namespace physicstest
