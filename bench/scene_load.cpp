// Scene load time: every scene of every build list (assets/<flow>.build.json), loaded by build
// index in a fresh game session the way a scene switch loads it (build, go live, Awake,
// OnEnable), then the first frame (Start). Median of 5 loads, in milliseconds.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/bench.h"
#include "engine/core/build_list.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/session.h"
#include "menus/LevelSelection.h"

namespace bench {

nlohmann::json sceneLoads() {
    namespace fs = std::filesystem;
    nlohmann::json out = nlohmann::json::array();
    for (const auto& e : fs::directory_iterator(SKYBUS_ASSETS_DIR)) {
        std::string fname = e.path().filename().string();
        const std::string suffix = ".build.json";
        if (fname.size() <= suffix.size() || fname.compare(fname.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string flow = fname.substr(0, fname.size() - suffix.size());
        game::SessionOptions so;
        so.memoryStore = true;
        so.flow = flow;
        game::Session session(so);
        engine::World& w = session.world();
        LevelSelection::Levels = 1; // the gameplay scene is entered with a level chosen
        const auto& scenes = w.buildList().scenes;
        for (size_t i = 0; i < scenes.size(); ++i) {
            std::vector<double> loads, firstFrames;
            std::string error;
            for (int rep = 0; rep < 5 && error.empty(); ++rep) {
                try {
                    auto t0 = Clock::now();
                    w.loadSceneNow(static_cast<int>(i));
                    auto t1 = Clock::now();
                    w.step(0);
                    auto t2 = Clock::now();
                    loads.push_back(micros(t0, t1) / 1000);
                    firstFrames.push_back(micros(t1, t2) / 1000);
                } catch (const std::exception& ex) {
                    error = ex.what();
                }
            }
            nlohmann::json row = {{"flow", flow},
                                  {"index", i},
                                  {"scene", scenes[i].name},
                                  {"loadMs", percentile(loads, 0.5)},
                                  {"firstFrameMs", percentile(firstFrames, 0.5)},
                                  {"objects", w.objectCount()}};
            if (!error.empty()) row["error"] = error;
            out.push_back(row);
        }
    }
    return out;
}

namespace {

struct Memory {
    double heapBytes = 0, residentBytes = 0;
};

/// Heap in use (malloc's own count) and resident pages, once malloc has handed back what it can.
Memory memoryNow() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    Memory out;
    out.heapBytes = static_cast<double>(m.uordblks + m.hblkhd);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    out.residentBytes = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
    return out;
}

} // namespace

nlohmann::json syntheticLoad(int objects) {
    namespace fs = std::filesystem;
    // A city-like scene of `objects` objects: blocks of one parent and nine children, each child a
    // mesh, every third one with a box collider, a few hundred metres across.
    const int blocks = std::max(1, objects / 10);
    const fs::path file = fs::path(SKYBUS_BENCH_WORK) / ("synthetic_" + std::to_string(objects) + ".json");
    { // the generator's own copy is gone before the game loads the file
        nlohmann::json roots = nlohmann::json::array();
        for (int b = 0; b < blocks; ++b) {
            nlohmann::json children = nlohmann::json::array();
            for (int i = 0; i < 9; ++i) {
                nlohmann::json comps = nlohmann::json::array({{{"type", "MeshRenderer"}, {"mesh", "Cube"}}});
                if (i % 3 == 0) comps.push_back({{"type", "BoxCollider"}, {"size", {4, 6, 4}}});
                children.push_back(
                    {{"name", "Part" + std::to_string(i)}, {"position", {i * 5.0, 3, 0}}, {"components", comps}});
            }
            roots.push_back({{"name", "Block" + std::to_string(b)},
                             {"position", {(b % 100) * 60.0, 0, (b / 100) * 60.0}},
                             {"children", children}});
        }
        fs::create_directories(file.parent_path());
        std::ofstream out(file);
        out << nlohmann::json{{"objects", roots}}.dump();
    }
    engine::Debug::setStderr(false);
    game::SessionOptions so;
    so.memoryStore = true;
    game::Session session(so);
    engine::World& w = session.world();
    const Memory before = memoryNow();
    auto t0 = Clock::now();
    w.loadSceneFileNow(file);
    auto t1 = Clock::now();
    w.step(0);
    auto t2 = Clock::now();
    const int loaded = w.objectCount();
    const Memory after = memoryNow();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Unloading: the next scene (an empty one) replaces it, every root of it destroyed.
    const fs::path empty = fs::path(SKYBUS_BENCH_WORK) / "synthetic_empty.json";
    {
        std::ofstream out(empty);
        out << nlohmann::json{{"objects", nlohmann::json::array()}}.dump();
    }
    auto t3 = Clock::now();
    w.loadSceneFileNow(empty);
    auto t4 = Clock::now();
    // The same scene again, its roots destroyed one by one in the order they were made: the
    // order a game that clears a level piece by piece gives, the opposite of a scene switch.
    w.loadSceneFileNow(file);
    w.step(0);
    std::vector<engine::Ref<engine::GameObject>> live(w.roots().begin(), w.roots().end());
    auto t5 = Clock::now();
    for (auto& r : live)
        if (engine::GameObject* o = r.get()) w.destroyImmediate(*o);
    auto t6 = Clock::now();
    engine::Debug::setStderr(true);
    fs::remove(file);
    fs::remove(empty);
    return {{"objects", loaded},
            {"roots", blocks},
            {"loadMs", micros(t0, t1) / 1000},
            {"firstFrameMs", micros(t1, t2) / 1000},
            {"unloadMs", micros(t3, t4) / 1000},
            {"destroyInOrderMs", micros(t5, t6) / 1000},
            // What the loaded scene holds: heap in use and resident memory after the load and its
            // first frame against just before the load, and the process's peak (the parse of
            // the scene text included).
            {"heapBytesPerObject", (after.heapBytes - before.heapBytes) / std::max(1, loaded)},
            {"residentMiBOfScene", (after.residentBytes - before.residentBytes) / (1024.0 * 1024.0)},
            {"peakRssMiB", static_cast<double>(usage.ru_maxrss) / 1024}};
}

} // namespace bench
