// Physically absurd settings and bodies gone non-finite: clamped or taken out of the simulation
// with one line, and never a NaN spread to other bodies.

#include <tuple>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace physicstest {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
int linesNaming(const LogCapture& log, std::string_view name) {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.text.find("'" + std::string(name) + "'") != std::string::npos;
    return n;
}
} // namespace

TEST_F(PhysicsTest, AbsurdMassesAreClampedAndNothingGoesNaN) {
    // | heavy body's mass | the light body's mass | what the log says          |
    struct Case {
        float heavy;
        float light;
        int errors;
    };
    const Case cases[] = {
        {1e30f, 1, 1}, // was: both positions NaN after 120 frames
        {1e9f, 1, 1},  // was: fell through the ground
        {Rigidbody::kMaxMass, 1, 0},
        {4000, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heavy);
        LogCapture log;
        GameObject& heavy = box("Heavy", Vec3(0, 0.6f, 0), Vec3(1), c.heavy);
        GameObject& light = box("Light", Vec3(0.3f, 1.2f, 0), Vec3(1), c.light); // overlapping
        EXPECT_EQ(log.errorCount(), c.errors);
        EXPECT_EQ(linesNaming(log, "Heavy"), c.errors) << "the line names the object";
        EXPECT_LE(body(heavy).mass(), Rigidbody::kMaxMass);
        for (int frame = 0; frame < 240; ++frame) w.step(frame % 3 ? 1.0f / 60 : 0.035f);
        for (GameObject* o : {&heavy, &light}) {
            EXPECT_TRUE(finite(o->transform().position())) << o->name();
            EXPECT_GT(o->transform().position().y, 0.0f) << o->name() << " sank through the floor";
        }
        EXPECT_EQ(log.errorCount(), c.errors) << "no line from the run itself";
        heavy.SetActive(false);
        light.SetActive(false);
    }
}

TEST_F(PhysicsTest, MassesThatAreNoMassAreReplacedWithOneLine) {
    // | mass set        | mass kept            | lines |
    const std::tuple<float, float, int> cases[] = {
        {-1, Rigidbody::kMinMass, 1}, // was: 0.0001 kg without a word
        {0, Rigidbody::kMinMass, 1},
        {-INFINITY, 1, 1},
        {NAN, 1, 1},
        {Rigidbody::kMinMass, Rigidbody::kMinMass, 0},
        {25, 25, 0},
    };
    for (const auto& [set, kept, lines] : cases) {
        SCOPED_TRACE(set);
        GameObject& o = w.createObject("Crate");
        auto* rb = o.AddComponent<Rigidbody>();
        LogCapture log;
        rb->setMass(set);
        EXPECT_EQ(rb->mass(), kept);
        EXPECT_EQ(log.errorCount(), lines);
        EXPECT_EQ(linesNaming(log, "Crate"), lines) << "the line names the object";
        o.SetActive(false);
    }
}

TEST_F(PhysicsTest, ColliderSizesBeyondTheWorldAreClampedWithOneLine) {
    LogCapture log;
    GameObject& o = box("Slab", Vec3(0, 5, 0), Vec3(1e9f, 1, -3e7f), 1);
    EXPECT_EQ(linesNaming(log, "Slab"), 2); // x and z
    const Vec3 s = o.GetComponent<BoxCollider>()->size();
    EXPECT_EQ(s, Vec3(kMaxColliderExtent, 1, -kMaxColliderExtent));
    auto* ball = o.AddComponent<SphereCollider>();
    ball->setRadius(5e6f);
    EXPECT_EQ(ball->radius(), kMaxColliderExtent);
    ball->setRadius(2);
    EXPECT_EQ(log.errorCount(), 3);
}

TEST_F(PhysicsTest, ABodyGoneNonFiniteLeavesTheSimulationOnceAndSpreadsNothing) {
    GameObject& crate = box("Crate", Vec3(0, 0.5f, 0));
    GameObject& neighbour = box("Neighbour", Vec3(0, 1.5f, 0)); // stacked on it
    simulate(1);
    const Vec3 before = crate.transform().position();
    LogCapture log;
    body(crate).setVelocity(Vec3(NAN, 0, 0)); // game code gone wrong
    simulate(3);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_EQ(linesNaming(log, "Crate"), 1);
    EXPECT_EQ(crate.transform().position(), before) << "keeps its last finite pose";
    EXPECT_TRUE(finite(neighbour.transform().position()));
    EXPECT_TRUE(finite(body(neighbour).velocity()));
    // With the crate gone from under it, the neighbour falls to the floor and rests there.
    EXPECT_NEAR(neighbour.transform().position().y, 0.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Neighbour");

    // Re-enabled, it joins afresh with a finite state.
    crate.SetActive(false);
    crate.transform().setPosition(Vec3(5, 2, 0));
    crate.SetActive(true);
    simulate(2);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(log.errorCount(), 1);
}

} // namespace physicstest
