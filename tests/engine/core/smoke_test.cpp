/*
 * Runs one component through its whole life in a real World, from JSON loading to destruction. Rec
 * writes each callback into a shared list, which the test clears between stages so that each check
 * sees only the callbacks of its own stage.
 */
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/register_game.h"

using namespace engine;

namespace {
struct Rec : Component {
    // Shared by all instances and null at first, so it must be set before any Rec gets a callback.
    static inline std::vector<std::string>* out = nullptr;
    int n = 0;
    void Awake() override { out->push_back("Awake"); }
    void OnEnable() override { out->push_back("OnEnable"); }
    void Start() override {
        out->push_back("Start");
        Invoke("ping", 0.05f);
    }
    void FixedUpdate() override { out->push_back("Fixed"); }
    void Update() override { out->push_back("Update"); }
    void LateUpdate() override { out->push_back("Late"); }
    void OnDisable() override { out->push_back("OnDisable"); }
    void OnDestroy() override { out->push_back("OnDestroy"); }
    void ping() { out->push_back("ping"); }
    static void reflect(TypeBuilder<Rec>& t) {
        t.field("n", &Rec::n);
        t.method("ping", &Rec::ping);
    }
};
} // namespace

TEST(CoreSmoke, FrameOrder) {
    game::registerAllTypes();
    Registry::get().addOnce<Rec>("SmokeRec");
    std::vector<std::string> log;
    Rec::out = &log;
    // Declared after `log`, so it is destroyed first and callbacks during its teardown still have
    // a list to write to.
    World w;
    Json doc = Json::parse(R"({"objects":[{"name":"A","components":[{"type":"SmokeRec","n":3}]}]})");
    w.addSceneJson(doc);
    EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
    log.clear();
    w.step(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"Start", "Fixed", "Update", "Late"}));
    log.clear();
    // Three steps add 0.06 s, enough for the 0.05 s call made in Start.
    for (int i = 0; i < 3; ++i) w.step(0.02f);
    EXPECT_NE(std::find(log.begin(), log.end(), "ping"), log.end());
    GameObject* a = w.findPath("A");
    ASSERT_NE(a, nullptr);
    Ref<GameObject> ref(a);
    w.destroy(*a);
    log.clear();
    w.step(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log.back(), "OnDestroy");
}
