// Scene load time: every scene of every build list (assets/<flow>.build.json), loaded by build
// index in a fresh game session the way a scene switch loads it (build, go live, Awake,
// OnEnable), then the first frame (Start). Median of 5 loads, in milliseconds.
#include <filesystem>

#include "bench/bench.h"
#include "engine/core/build_list.h"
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

} // namespace bench
