#pragma once
// Small world fixture for the core tests: a component that writes every callback it gets into
// a journal ("Object.Hook"), a component with one field of each kind the loader reads, and a
// temporary assets folder for scene and prefab files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world.h"

namespace coretest {

using engine::Component;
using engine::GameObject;
using engine::Json;
using engine::Ref;
using engine::TypeBuilder;
using engine::World;

/// Writes each callback as "<object or label>.<Hook>" to the journal; `spy` runs after each one,
/// so a test can act at an exact moment of the frame.
struct Probe : Component {
    std::string label;
    float speed = 0;
    int count = 0;
    std::string text;
    Ref<GameObject> target;
    Ref<Probe> buddy;
    std::vector<Ref<GameObject>> items;
    int fixedCalls = 0;
    float fixedDelta = -1;

    static inline std::vector<std::string>* journal = nullptr;
    static inline std::function<void(Probe&, std::string_view)> spy;
    static inline int Counter = 7;          // a static with a default, for reset tests
    static inline std::string Motto = "go"; // same, for strings

    std::string who() const { return label.empty() ? gameObject().name() : label; }
    void note(std::string_view hook) {
        if (journal) journal->push_back(who() + "." + std::string(hook));
        if (spy) spy(*this, hook);
    }

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void FixedUpdate() override {
        ++fixedCalls;
        fixedDelta = engine::Time::deltaTime();
        note("Fixed");
    }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("Late"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void ping() { note("ping"); }
    void pong() { note("pong"); }
    void pang() { note("pang"); }
    void say(std::string s) { note("say " + s); }

    static void reflect(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label);
        t.field("speed", &Probe::speed);
        t.field("count", &Probe::count);
        t.field("text", &Probe::text);
        t.field("target", &Probe::target);
        t.field("buddy", &Probe::buddy);
        t.field("items", &Probe::items);
        t.method("ping", &Probe::ping);
        t.method("pong", &Probe::pong);
        t.method("pang", &Probe::pang);
        t.method("say", &Probe::say);
        t.staticField("Counter", &Probe::Counter);
        t.staticField("Motto", &Probe::Motto);
    }
};

/// A component whose reference must be set in the scene file.
struct NeedsTarget : Component {
    Ref<GameObject> target;
    static void reflect(TypeBuilder<NeedsTarget>& t) { t.field("target", &NeedsTarget::target).required(); }
};

/// No hooks at all: it must stay out of the per-frame lists.
struct Plain : Component {
    float value = 0;
    static void reflect(TypeBuilder<Plain>& t) { t.field("value", &Plain::value); }
};

inline void registerTestTypes() {
    auto& r = engine::Registry::get();
    r.addOnce<Probe>("Probe");
    r.addOnce<NeedsTarget>("NeedsTarget");
    r.addOnce<Plain>("Plain");
}

/// A folder with scenes/ and resources/, removed afterwards.
class TempAssets {
public:
    TempAssets() {
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("skybus-core-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "resources");
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path write(const std::string& rel, const std::string& text) const {
        std::filesystem::path p = root_ / rel;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

private:
    std::filesystem::path root_;
};

class CoreTest : public ::testing::Test {
protected:
    CoreTest() {
        registerTestTypes();
        Probe::journal = &journal;
        Probe::spy = nullptr;
        world = std::make_unique<World>();
    }
    ~CoreTest() override {
        Probe::spy = nullptr;
        world.reset(); // OnDisable/OnDestroy of what is left still write to the journal
        Probe::journal = nullptr;
    }

    void add(const std::string& sceneJson) { world->addSceneJson(Json::parse(sceneJson), "test.json"); }
    GameObject& obj(std::string_view path) {
        GameObject* o = world->findPath(path);
        if (!o) throw std::runtime_error("no object " + std::string(path));
        return *o;
    }
    Probe& probe(std::string_view path) { return *obj(path).GetComponent<Probe>(); }
    /// Steps one frame and returns what it wrote to the journal.
    std::vector<std::string> frame(float dt = 0.02f) {
        journal.clear();
        world->step(dt);
        return journal;
    }
    int errorLines() const { return log.errorCount(); }
    std::string allLog() const {
        std::string s;
        for (const auto& l : log.lines()) s += l.text + "\n";
        return s;
    }

    std::vector<std::string> journal;
    engine::LogCapture log;
    std::unique_ptr<World> world;
};

using Lines = std::vector<std::string>;

} // namespace coretest
