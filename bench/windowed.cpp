// Windowed frame time: the game executable with --frame-stats (a real window and real GL under
// SDL's offscreen driver with Mesa's software rasteriser, fixed 1/60 s steps, every frame drawn
// and finished with glFinish) reports p50 / p99 / mean of 300 frames after 60 it does not time,
// and what the last frame drew (draw calls, shadow draws, triangles). Each scene runs at
// 1280 x 720; level 1 also at 2400 x 1080 (a wide phone), with its p50 over the 720p one. A
// software rasteriser's frame swings with whatever else the machine runs, so every size is run
// five times in turn and each figure is the run with the median p50; the best and the worst p50
// and all five are kept beside it (on a shared machine the best is the nearest to a quiet one).
// The game runs on every core: the rasteriser's threads stand in for a GPU, which is no part of
// the main thread the headless figures pin to one core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/bench.h"
#include "engine/core/json.h"

namespace bench {

namespace {

constexpr int kRuns = 5;

struct Shot {
    std::string scene;
    int width, height;
};

nlohmann::json runOnce(const Shot& s) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ";
    if (std::system("command -v taskset >/dev/null 2>&1") == 0)
        cmd += "taskset -c 0-" + std::to_string(cores - 1) + " ";
    // The game's peak resident memory, from the kernel's count when the process ends.
    const std::string rssFile = std::string(SKYBUS_BENCH_WORK) + "/windowed_rss." + std::to_string(::getpid());
    const bool timed = std::system("test -x /usr/bin/time") == 0;
    if (timed) cmd += "/usr/bin/time -o '" + rssFile + "' -f '%M' ";
    cmd += "'" SKYBUS_BINARY "' --size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           " --level 1 --scene '" + s.scene + "' --frame-stats 300 2>/dev/null";
    nlohmann::json row;
    const ChildOutput shown = runChild(cmd, "frame-stats: ");
    const size_t tail = shown.line.find("\": p50 ");
    double p50 = 0, p99 = 0, mean = 0;
    int draws = 0, shadowDraws = 0, culled = 0;
    long triangles = 0, shadowTriangles = 0;
    if (shown.status != 0) {
        row["error"] = "the game exited with status " + std::to_string(shown.status);
    } else if (tail == std::string::npos ||
               std::sscanf(shown.line.c_str() + tail,
                           "\": p50 %lf ms, p99 %lf ms, mean %lf ms; last frame %d draws, %d shadow draws, %d culled, "
                           "%ld triangles, %ld shadow triangles",
                           &p50, &p99, &mean, &draws, &shadowDraws, &culled, &triangles, &shadowTriangles) != 8) {
        row["error"] = "the game printed no frame statistics";
    } else {
        row = {{"p50Ms", p50},
               {"p99Ms", p99},
               {"meanMs", mean},
               {"draws", draws},
               {"shadowDraws", shadowDraws},
               {"culled", culled},
               {"triangles", triangles},
               {"shadowTriangles", shadowTriangles}};
        long kib = 0;
        if (FILE* f = timed ? std::fopen(rssFile.c_str(), "r") : nullptr) {
            if (std::fscanf(f, "%ld", &kib) == 1) row["peakRssMiB"] = static_cast<double>(kib) / 1024;
            std::fclose(f);
        }
    }
    std::remove(rssFile.c_str());
    return row;
}

} // namespace

nlohmann::json windowed(const std::vector<std::string>& scenes) {
    std::vector<Shot> shots;
    for (const auto& s : scenes) shots.push_back({s, 1280, 720});
    for (const auto& s : scenes)
        if (s == "scene1") shots.push_back({s, 2400, 1080});

    // Round-robin, so a burst of load elsewhere falls on every shot alike.
    std::vector<std::vector<nlohmann::json>> runs(shots.size());
    for (int r = 0; r < kRuns; ++r)
        for (size_t i = 0; i < shots.size(); ++i) runs[i].push_back(runOnce(shots[i]));

    nlohmann::json out = nlohmann::json::array();
    for (size_t i = 0; i < shots.size(); ++i) {
        std::vector<nlohmann::json> ok;
        nlohmann::json p50s = nlohmann::json::array();
        for (const auto& r : runs[i])
            if (!r.contains("error")) {
                ok.push_back(r);
                p50s.push_back(r["p50Ms"]);
            }
        nlohmann::json row;
        if (ok.empty()) {
            row = runs[i].front();
        } else {
            std::sort(ok.begin(), ok.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
                return a["p50Ms"].get<double>() < b["p50Ms"].get<double>();
            });
            row = ok[ok.size() / 2];
            row["runsP50Ms"] = p50s;
            // Against the main menu drawn in the same round: the neighbours' load on a shared
            // machine moves both alike, so the ratio means more than either time.
            std::vector<double> ratios;
            for (size_t m = 0; m < shots.size(); ++m)
                if (shots[m].scene == "Mainmenu" && shots[m].width == 1280)
                    for (int r = 0; r < kRuns; ++r)
                        if (!runs[i][r].contains("error") && !runs[m][r].contains("error") &&
                            runs[m][r]["p50Ms"].get<double>() > 0)
                            ratios.push_back(runs[i][r]["p50Ms"].get<double>() / runs[m][r]["p50Ms"].get<double>());
            if (!ratios.empty()) {
                std::sort(ratios.begin(), ratios.end());
                row["overMainMenu"] = ratios[ratios.size() / 2];
                row["roundsOverMainMenu"] = ratios;
            }
            row["bestP50Ms"] = ok.front()["p50Ms"];
            row["worstP50Ms"] = ok.back()["p50Ms"];
        }
        row["scene"] = shots[i].scene;
        row["width"] = shots[i].width;
        row["height"] = shots[i].height;
        out.push_back(row);
    }
    // The wide screen against the 720p frame of the same scene.
    for (auto& wide : out) {
        if (wide["width"].get<int>() == 1280 || !wide.contains("p50Ms")) continue;
        for (const auto& narrow : out)
            if (narrow["scene"] == wide["scene"] && narrow["width"].get<int>() == 1280 && narrow.contains("p50Ms") &&
                narrow["p50Ms"].get<double>() > 0)
                wide["over720p"] = wide["p50Ms"].get<double>() / narrow["p50Ms"].get<double>();
    }
    return out;
}

} // namespace bench
