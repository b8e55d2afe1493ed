// The game's own frame: a Session (every engine service, every game type) on a memory store, a
// floor, one road loop of fixed size and `cars` cars on it, and, for the traffic run, the player's
// bus driving with the gas held. Each 1/60 s frame is split three ways:
//   physics  every physics step from the end of the last FixedUpdate to the end of the last
//            service's step (Bullet, our vehicles, poses, events)
//   logic    the rest of the time from input sampling to the render hook: FixedUpdate, Update,
//            scheduled calls, sequences, LateUpdate
//   rest     scene-load check, Start, input sampling, destruction, store commit, frame end
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/bench.h"
#include "bench/city.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/wheel_collider.h"
#include "game/register_game.h"
#include "game/session.h"
#include "menus/LevelSelection.h"

namespace bench {
namespace {

Clock::time_point g_t0, g_in, g_render;
int g_groundLayer = -1;
double g_physics = 0;

/// Last in the FixedUpdate list: marks where the engine's physics step begins.
class BenchProbe : public engine::Component {
public:
    static constexpr engine::NoFields reflect{};
    void FixedUpdate() override { g_t0 = Clock::now(); }
};

/// Last in the service order: marks input sampled and the end of each physics step.
class ProbeService : public engine::WorldService {
public:
    void onInput(engine::World&) override { g_in = Clock::now(); }
    void onPhysicsStep(engine::World&, float) override { g_physics += micros(g_t0, Clock::now()); }
};

namespace fs = std::filesystem;

/// An assets folder whose resources/ holds the game's prefabs and the test bus.
fs::path benchAssets() {
    fs::path root = SKYBUS_BENCH_WORK;
    fs::create_directories(root / "resources");
    for (const fs::path& dir :
         {fs::path(SKYBUS_ASSETS_DIR) / "resources", fs::path(SKYBUS_TESTS_DIR) / "vehicle/resources"}) {
        if (!fs::exists(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            fs::path link = root / "resources" / e.path().filename();
            if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(e.path(), link);
        }
    }
    // Build lists and scenes as they are: the session reads its build list at once.
    for (const auto& e : fs::directory_iterator(SKYBUS_ASSETS_DIR)) {
        if (e.path().filename() == "resources") continue;
        fs::path link = root / e.path().filename();
        if (!fs::exists(fs::symlink_status(link))) fs::create_symlink(e.path(), link);
    }
    return root;
}

engine::Json readJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return engine::Json::parse(in);
}

constexpr float kRoadRadius = 400; // m; one loop for every car count, so only the cars change
constexpr int kRoadPoints = 250;   // about 10 m apart

engine::Json sceneJson(int cars, GameMode mode) {
    engine::Json objects = engine::Json::array();
    // The bus with its controls and chase camera, from the vehicle tests' drive scene.
    if (mode == GameMode::AiTraffic) {
        engine::Json drive = readJson(fs::path(SKYBUS_TESTS_DIR) / "vehicle/scenes/drive.json");
        for (auto& o : drive.at("objects"))
            if (!(o.contains("name") && o["name"] == "Ground")) objects.push_back(o);
    }
    objects.push_back({{"name", "Ground"},
                       {"position", {0, -5, 0}},
                       {"layer", g_groundLayer >= 0 ? g_groundLayer : 0},
                       {"components", {{{"type", "BoxCollider"}, {"size", {2000, 10, 2000}}}}}});
    engine::Json points = engine::Json::array();
    for (int i = 0; i < kRoadPoints; ++i) {
        float th = 6.2831853f * static_cast<float>(i) / kRoadPoints;
        points.push_back({{"name", "P" + std::to_string(i)},
                          {"position", {kRoadRadius * std::cos(th), 1, kRoadRadius * std::sin(th)}}});
    }
    objects.push_back({{"name", "Road"}, {"components", {{{"type", "WayRoad"}}}}, {"children", points}});

    engine::Json plainCar;
    if (mode == GameMode::EngineCars) {
        plainCar = readJson(fs::path(SKYBUS_ASSETS_DIR) / "resources/TrafficCar.json");
        auto& comps = plainCar["components"];
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i]["type"] == "ISMART") {
                comps.erase(i);
                break;
            }
    }
    for (int i = 0; i < cars; ++i) {
        // Evenly round the loop, each heading along the road (+Z turned by -theta about Y).
        float th = 6.2831853f * static_cast<float>(i) / static_cast<float>(cars) + 0.01f;
        engine::Json pos = {kRoadRadius * std::cos(th), 0.3f, kRoadRadius * std::sin(th)};
        engine::Json euler = {0, -th * 57.29578f, 0};
        engine::Json car;
        if (mode == GameMode::AiTraffic) {
            car = {{"prefab", "TrafficCar"}};
            // The experiment of --ground-layer: obstacle rays that never test the ground.
            if (g_groundLayer >= 0)
                car["overrides"] = {{".", {{"ISMART", {{"HitLayer", static_cast<int>(~(1u << g_groundLayer))}}}}}};
        } else car = plainCar;
        car["name"] = "Car" + std::to_string(i);
        car["position"] = pos;
        car["euler"] = euler;
        objects.push_back(car);
    }
    return {{"objects", objects}};
}

} // namespace

void setGroundLayer(int layer) { g_groundLayer = layer; }

nlohmann::json gameFrame(int cars, GameMode mode, const FrameRun& run) {
    game::registerAllTypes();
    engine::Registry::get().addOnce<BenchProbe>("BenchProbe");
    int errors = 0;
    int sink =
        engine::Debug::addSink([&](engine::LogLevel l, std::string_view) { errors += l == engine::LogLevel::Error; });
    engine::Debug::setStderr(false);

    const bool city = mode == GameMode::City || mode == GameMode::CityNoBuildings;
    std::unique_ptr<game::Session> session;
    std::unique_ptr<CityRun> cityRun;
    int buildingsOff = 0;
    if (city) {
        cityRun = std::make_unique<CityRun>(cars, SKYBUS_BENCH_WORK);
        engine::Debug::setStderr(false);
        if (mode == GameMode::CityNoBuildings) buildingsOff = cityRun->buildingsOff();
    } else {
        game::SessionOptions so;
        so.memoryStore = true;
        if (mode != GameMode::Level1) so.assets = benchAssets();
        session = std::make_unique<game::Session>(so);
    }
    engine::World& world = city ? cityRun->w() : session->world();
    world.makeCurrent();
    if (mode == GameMode::Level1) {
        LevelSelection::Levels = 1; // as the level selection hands it over
        session->start("scene1");
    } else if (!city) {
        fs::path file = fs::path(SKYBUS_BENCH_WORK) / ("scene_" + std::to_string(cars) + ".json");
        {
            std::ofstream out(file);
            out << sceneJson(cars, mode).dump();
        }
        world.loadSceneFileNow(file);
    }
    world.step(0); // Start, no physics step
    int frames = run.frames;
    if (city || mode == GameMode::Level1) {
        // The level must not end inside the window: no countdown, and the bus stands at its start.
        CityRun::stopCountdown();
        if (city && !run.exactFrames)
            frames = std::max(frames,
                              static_cast<int>(std::ceil(kLightCyclesTimed * cityRun->lightCycleSeconds() * run.hz)));
    } else if (mode != GameMode::EngineCars) {
        if (auto* in = world.service<engine::Input>()) in->setButton("Gas", true);
    } else {
        std::vector<engine::Component*> wheels;
        world.findComponentsOfType(*engine::Registry::typeOf<engine::WheelCollider>(), wheels);
        for (auto* c : wheels) {
            auto* w = static_cast<engine::WheelCollider*>(c);
            if (w->transform().localPosition().z > 0) {
                w->motorTorque = 300;
                w->steerAngle = 2;
            }
        }
    }
    // The probes join after everything else, so they come last in their lists.
    world.createObject("BenchProbe").AddComponent<BenchProbe>();
    world.addService(std::make_unique<ProbeService>());
    world.renderHook = [](engine::World&) { g_render = Clock::now(); };

    const float dt = 1.0f / static_cast<float>(run.hz);
    for (int f = 0; f < run.warmupFrames; ++f) world.step(dt);
    std::vector<double> total, physics, logic, rest;
    for (auto* v : {&total, &physics, &logic, &rest}) v->reserve(static_cast<size_t>(frames));
    uint64_t a0 = allocationCount(), b0 = bulletAllocationCount(), h0 = bulletHeapCount();
    uint64_t aHalf = a0;
    countInstructions();
    for (int f = 0; f < frames; ++f) {
        if (f == frames / 2) aHalf = allocationCount();
        g_physics = 0;
        auto t0 = Clock::now();
        world.step(dt);
        auto t1 = Clock::now();
        double all = micros(t0, t1);
        double mid = micros(g_in, g_render);
        total.push_back(all);
        physics.push_back(g_physics);
        logic.push_back(mid - g_physics);
        rest.push_back(all - mid);
    }
    stopCountingInstructions();
    uint64_t a1 = allocationCount(), b1 = bulletAllocationCount(), h1 = bulletHeapCount();
    world.renderHook = nullptr;
    const bool ended = (city || mode == GameMode::Level1) && CityRun::levelEnded();
    int bodies = 0, vehicles = 0;
    if (auto* p = engine::PhysicsWorld::of(world)) {
        bodies = p->bodyCount();
        vehicles = p->vehicleCount();
    }
    engine::Debug::removeSink(sink);
    engine::Debug::setStderr(true);
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0 : s / static_cast<double>(v.size());
    };
    return {{"cars", cars},
            {"p50", percentile(total, 0.5)},
            {"p99", percentile(total, 0.99)},
            {"mean", mean(total)},
            {"physicsP50", percentile(physics, 0.5)},
            {"physicsP99", percentile(physics, 0.99)},
            {"logicP50", percentile(logic, 0.5)},
            {"logicP99", percentile(logic, 0.99)},
            {"restP50", percentile(rest, 0.5)},
            {"restP99", percentile(rest, 0.99)},
            {"frames", frames},
            {"allocations", a1 - a0},
            {"allocationsSecondHalf", a1 - aHalf}, // growth to a high-water mark shows in the first
            {"allocsPerFrame", static_cast<double>(a1 - a0) / frames},
            {"bulletAllocsPerFrame", static_cast<double>(b1 - b0) / frames},
            {"bulletHeapPerFrame", static_cast<double>(h1 - h0) / frames},
            {"buildingCollidersOff", buildingsOff},
            {"levelEnded", ended},
            {"bodies", bodies},
            {"vehicles", vehicles},
            {"objects", world.objectCount()},
            {"errorLines", errors}};
}

} // namespace bench
