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
//
// Memory: each run's peak resident set (the kernel's count when the game ends) and what the
// game says it holds after its timed frames, split by what the pages are (the GL driver's files,
// other files, anonymous). Where heaptrack is installed, one more run of each 720p scene under it
// splits the heap at its peak between the GL driver's blocks (any block whose call stack passes
// through the driver's files; the game's textures, buffers and targets are among them, which the
// driver holds for it) and the game's (its own code and the libraries it calls). Once each: an
// empty scene (what the game holds before it draws anything), and level 1 with the software
// rasteriser on fewer threads (LP_NUM_THREADS).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/bench.h"
#include "engine/core/json.h"
#include "engine/core/process_memory.h"

namespace bench {

namespace {

constexpr int kRuns = 5;

struct Shot {
    std::string scene;
    int width, height;
    std::string env = {}; ///< more of the environment, e.g. "LP_NUM_THREADS=0 "
};

constexpr double kKiB = 1.0 / 1024;

std::string gameCommand(const Shot& s) {
    return "'" SKYBUS_BINARY "' --size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           " --level 1 --scene '" + s.scene + "' --frame-stats 300";
}

/// The game's own "frame-stats memory:" line, in MiB; nothing where it printed none.
void readMemoryLine(const std::vector<std::string>& lines, nlohmann::json& row) {
    for (const auto& l : lines) {
        long peak = 0, now = 0, driver = 0, files = 0, anon = 0, heap = 0;
        if (std::sscanf(l.c_str(),
                        "frame-stats memory: peak %ld KiB resident; now %ld KiB: GL driver's files %ld KiB, "
                        "other files %ld KiB, anonymous %ld KiB (heap blocks in use %ld KiB)",
                        &peak, &now, &driver, &files, &anon, &heap) == 6)
            row["memory"] = {{"residentMiB", now * kKiB},     {"glDriverFilesMiB", driver * kKiB},
                             {"otherFilesMiB", files * kKiB}, {"anonymousMiB", anon * kKiB},
                             {"heapInUseMiB", heap * kKiB},   {"peakSeenByGameMiB", peak * kKiB}};
    }
}

/// One run under heaptrack: the heap at its peak, the driver's blocks and the game's (MiB), or
/// nothing when heaptrack is not installed or failed.
nlohmann::json heapSplit(const Shot& s) {
    if (std::system("command -v heaptrack >/dev/null 2>&1 && command -v heaptrack_print >/dev/null 2>&1") != 0)
        return nullptr;
    const std::string out = std::string(SKYBUS_BENCH_WORK) + "/heaptrack." + std::to_string(::getpid());
    const std::string run = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy heaptrack -o '" +
                            out + "' " + gameCommand(s) + " >/dev/null 2>&1";
    const int status = std::system(run.c_str());
    std::string file;
    for (const char* ext : {".zst", ".gz"})
        if (std::FILE* f = std::fopen((out + ext).c_str(), "r")) {
            std::fclose(f);
            file = out + ext;
        }
    if (status != 0 || file.empty()) {
        if (!file.empty()) std::remove(file.c_str());
        return nullptr;
    }
    // Every block alive at the peak with its whole call stack ("in MODULE" under each frame).
    const ChildOutput printed =
        runChild("heaptrack_print -f '" + file + "' -p 1 -a 0 -T 0 -l 0 -m 0 -n 100000000 -s 0 2>/dev/null", "\x01");
    std::remove(file.c_str());
    auto bytes = [](const char* text) {
        double v = 0;
        char unit = 'B';
        if (std::sscanf(text, "%lf%c", &v, &unit) < 1) return 0.0;
        return v * (unit == 'G' ? 1 << 30 : unit == 'M' ? 1 << 20 : unit == 'K' ? 1 << 10 : 1);
    };
    double driver = 0, game = 0, block = 0;
    bool byDriver = false, inBlock = false;
    auto close = [&] {
        if (inBlock) (byDriver ? driver : game) += block;
        inBlock = false;
    };
    for (const auto& l : printed.lines) {
        const size_t at = l.find(" peak memory consumed over ");
        if (at != std::string::npos && !l.empty() && l[0] != ' ') {
            close();
            block = bytes(l.c_str());
            byDriver = false;
            inBlock = true;
        } else if (l.rfind("    in ", 0) == 0) {
            if (engine::isGlDriverFile(l.substr(7))) byDriver = true;
        } else if (l.empty()) {
            close();
        }
    }
    close();
    if (driver + game <= 0) return nullptr;
    return {{"driverMiB", driver / (1 << 20)}, {"gameMiB", game / (1 << 20)}};
}

nlohmann::json runOnce(const Shot& s) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy " + s.env;
    if (std::system("command -v taskset >/dev/null 2>&1") == 0)
        cmd += "taskset -c 0-" + std::to_string(cores - 1) + " ";
    // The game's peak resident memory, from the kernel's count when the process ends.
    const std::string rssFile = std::string(SKYBUS_BENCH_WORK) + "/windowed_rss." + std::to_string(::getpid());
    const bool timed = std::system("test -x /usr/bin/time") == 0;
    if (timed) cmd += "/usr/bin/time -o '" + rssFile + "' -f '%M' ";
    cmd += gameCommand(s) + " 2>/dev/null";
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
        readMemoryLine(shown.lines, row);
    }
    std::remove(rssFile.c_str());
    return row;
}

} // namespace

nlohmann::json windowed(const std::vector<std::string>& scenes) {
    std::filesystem::create_directories(SKYBUS_BENCH_WORK); // for the peak counts and heaptrack's files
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
            nlohmann::json peaks = nlohmann::json::array();
            for (const auto& r : runs[i])
                if (r.contains("peakRssMiB")) peaks.push_back(r["peakRssMiB"]);
            if (!peaks.empty()) row["runsPeakRssMiB"] = peaks;
        }
        if (shots[i].width == 1280)
            if (nlohmann::json heap = heapSplit(shots[i]); !heap.is_null()) row["heapAtPeak"] = heap;
        row["scene"] = shots[i].scene;
        row["width"] = shots[i].width;
        row["height"] = shots[i].height;
        out.push_back(row);
    }
    // What the game holds before it draws anything: the window, the GL, the renderer's shaders and
    // the UI's fonts, with an empty scene.
    {
        const std::string empty = std::string(SKYBUS_BENCH_WORK) + "/empty_scene.json";
        if (std::FILE* f = std::fopen(empty.c_str(), "w")) {
            std::fputs("{\"objects\": []}\n", f);
            std::fclose(f);
        }
        nlohmann::json row = runOnce({empty, 1280, 720});
        if (nlohmann::json heap = heapSplit({empty, 1280, 720}); !heap.is_null()) row["heapAtPeak"] = heap;
        row["scene"] = "(empty)";
        row["emptyScene"] = true;
        row["width"] = 1280;
        row["height"] = 720;
        out.push_back(row);
    }
    // The software rasteriser's thread count against its memory, level 1 at 720p.
    for (const char* threads : {"0", "4"})
        for (const auto& s : scenes)
            if (s == "scene1") {
                nlohmann::json row = runOnce({s, 1280, 720, std::string("LP_NUM_THREADS=") + threads + " "});
                row["scene"] = s;
                row["width"] = 1280;
                row["height"] = 720;
                row["lpNumThreads"] = std::atoi(threads);
                out.push_back(row);
            }
    // The wide screen against the 720p frame of the same scene.
    for (auto& wide : out) {
        if (wide["width"].get<int>() == 1280 || !wide.contains("p50Ms")) continue;
        for (const auto& narrow : out)
            if (narrow["scene"] == wide["scene"] && narrow["width"].get<int>() == 1280 && narrow.contains("p50Ms") &&
                !narrow.contains("lpNumThreads") && !narrow.contains("emptyScene") && narrow["p50Ms"].get<double>() > 0)
                wide["over720p"] = wide["p50Ms"].get<double>() / narrow["p50Ms"].get<double>();
    }
    return out;
}

} // namespace bench
