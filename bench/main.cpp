// skybus_bench: runs every benchmark, prints a table, writes a JSON file of the figures.
//   skybus_bench [--out FILE.json] [--frames N] [--cars 0,25,50,100,200] [--city-cars 27,100,200]
//                [--level1-frames N] [--quick] [--no-windowed] [--windowed-scenes Mainmenu,...]
//                [--ground-layer L] [--city-rounds R]
//   skybus_bench --peak-rss N     (child mode: AI traffic with N cars, prints its peak RSS)
//   skybus_bench --measure bare|engine|game|level1|city|city-no-buildings|fair-bare|
//                          fair-bare-no-buildings|load N [--frames F] [--warmup W] [--hz H]
//                          [--ground-layer L]
//                                 (child mode: one frame-cost measurement, printed as JSON; --hz:
//                                 frames a second of the game rows, 60 unless given)
// Every frame-cost measurement runs in a child process of its own, so none pays for the heap
// and caches the ones before it left behind (a 200-car run measured after the smaller ones in
// one process came out 6 % slower than the same run in a fresh process).
// The shipped-city rows, whose ratios are the headline, are measured in R interleaved rounds
// (every kind and car count once a round, 3 rounds unless --city-rounds says otherwise) and
// each keeps the run with its median p50: on a shared machine the load of the neighbours drifts
// over tens of seconds, and one round measured while it was high skewed a ratio by 40 %.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "engine/core/json.h"

namespace bench {

int runPeakRss(int cars) {
    FrameRun run;
    gameFrame(cars, GameMode::AiTraffic, run);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak_rss_kib %ld\n", u.ru_maxrss);
    return 0;
}

long peakRssChild(const std::string& self, int cars) {
    const ChildOutput out = runChild("'" + self + "' --peak-rss " + std::to_string(cars), "peak_rss_kib ");
    return out.found ? std::atol(out.line.c_str()) : -1;
}

nlohmann::json measure(const std::string& kind, int cars, const FrameRun& run) {
    if (kind == "bare") return bareBullet(cars, run);
    if (kind == "engine") return gameFrame(cars, GameMode::EngineCars, run);
    if (kind == "game") return gameFrame(cars, GameMode::AiTraffic, run);
    if (kind == "level1") return gameFrame(0, GameMode::Level1, run);
    if (kind == "load") return syntheticLoad(cars);
    if (kind == "city") return gameFrame(cars, GameMode::City, run);
    if (kind == "city-no-buildings") return gameFrame(cars, GameMode::CityNoBuildings, run);
    if (kind == "fair-bare") return fairBare(cars, true, run);
    if (kind == "fair-bare-no-buildings") return fairBare(cars, false, run);
    throw std::runtime_error("unknown measurement '" + kind + "'");
}

nlohmann::json measureInChild(const std::string& self, const std::string& kind, int cars, const FrameRun& run,
                              const std::string& passOn) {
    std::string cmd = "'" + self + "' --measure " + kind + " " + std::to_string(cars) + " --frames " +
                      std::to_string(run.frames) + " --warmup " + std::to_string(run.warmupFrames) + " --hz " +
                      std::to_string(run.hz) + passOn;
    const ChildOutput out = runChild(cmd, "result ");
    if (out.status != 0 || !out.found)
        throw std::runtime_error("the " + kind + " measurement with " + std::to_string(cars) + " cars failed (status " +
                                 std::to_string(out.status) + ")");
    return nlohmann::json::parse(out.line);
}

} // namespace bench

namespace {
constexpr int kBigScene = 200000; // objects of the generated scene whose load is timed

std::vector<int> parseList(const std::string& s) {
    std::vector<int> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(std::stoi(item));
    return out;
}
std::vector<std::string> parseNames(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}
} // namespace

int benchMain(int argc, char** argv) {
    bench::installBulletCounter(); // before Bullet allocates anything
    std::string outFile = "bench/results.json";
    std::vector<int> cars{0, 25, 50, 100, 200};
    std::vector<int> cityCars{27, 100, 200};
    int cityRounds = 3;
    int level1Frames = 5 * 60 * 60; // five simulated minutes
    std::vector<std::string> windowedScenes{"Mainmenu", "scene1"};
    bench::FrameRun run;
    bool windowed = true;
    std::string measureKind, passOn;
    int measureCars = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--peak-rss") return bench::runPeakRss(std::stoi(next()));
        else if (a == "--measure") {
            measureKind = next();
            measureCars = std::stoi(next());
        } else if (a == "--out") outFile = next();
        else if (a == "--frames") run.frames = std::stoi(next());
        else if (a == "--warmup") run.warmupFrames = std::stoi(next());
        else if (a == "--hz") run.hz = std::max(1, std::stoi(next()));
        else if (a == "--cars") cars = parseList(next());
        else if (a == "--city-cars") cityCars = parseList(next());
        else if (a == "--level1-frames") level1Frames = std::stoi(next());
        else if (a == "--city-rounds") cityRounds = std::max(1, std::stoi(next()));
        else if (a == "--quick") {
            run.frames = 120;
            run.warmupFrames = 60;
            level1Frames = 600;
            cityRounds = 1;
            windowed = false;
        } else if (a == "--no-windowed") windowed = false;
        else if (a == "--ground-layer") {
            const std::string layer = next();
            bench::setGroundLayer(std::stoi(layer));
            passOn += " --ground-layer " + layer;
        } else if (a == "--windowed-scenes") windowedScenes = parseNames(next());
        else {
            std::fprintf(stderr, "skybus_bench: unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }

    if (!measureKind.empty()) {
        std::printf("result %s\n", bench::measure(measureKind, measureCars, run).dump().c_str());
        return 0;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto inChild = [&](const std::string& kind, int n) { return bench::measureInChild(self, kind, n, run, passOn); };

    nlohmann::json results;
    results["frames"] = run.frames;
    results["warmupFrames"] = run.warmupFrames;
    std::printf("Frame cost, 1/60 s frames, 0.02 s physics steps, %d measured frames (microseconds)\n", run.frames);
    std::printf("%5s | %8s %8s | %8s %8s | %8s %8s %8s %8s | %6s %6s | %8s %8s | %7s %7s %8s\n", "cars", "bare50",
                "bare99", "game50", "game99", "phys50", "logic50", "rest50", "phys99", "ratio", "r/100", "eng50",
                "eng99", "alloc/f", "bt/f", "btheap/f");
    nlohmann::json rows = nlohmann::json::array();
    double at100 = 0;
    for (int n : cars) {
        auto bare = inChild("bare", n);
        auto eng = inChild("engine", n);
        auto game = inChild("game", n);
        double ratio = bare["p50"].get<double>() > 0 ? game["p50"].get<double>() / bare["p50"].get<double>() : 0;
        if (n == 100) at100 = game["p50"].get<double>();
        rows.push_back({{"cars", n}, {"bare", bare}, {"engineCars", eng}, {"game", game}, {"gameOverBare", ratio}});
        std::printf(
            "%5d | %8.0f %8.0f | %8.0f %8.0f | %8.0f %8.0f %8.0f %8.0f | %6.2f %6s | %8.0f %8.0f | %7.1f %7.1f %8.2f\n",
            n, bare["p50"].get<double>(), bare["p99"].get<double>(), game["p50"].get<double>(),
            game["p99"].get<double>(), game["physicsP50"].get<double>(), game["logicP50"].get<double>(),
            game["restP50"].get<double>(), game["physicsP99"].get<double>(), ratio, "", eng["p50"].get<double>(),
            eng["p99"].get<double>(), game["allocsPerFrame"].get<double>(), game["bulletAllocsPerFrame"].get<double>(),
            game["bulletHeapPerFrame"].get<double>());
        std::fflush(stdout);
        if (game["errorLines"].get<int>() > 0)
            std::printf("      (%d error lines logged by the %d-car game run)\n", game["errorLines"].get<int>(), n);
    }
    for (auto& r : rows)
        if (at100 > 0) r["gameOver100Cars"] = r["game"]["p50"].get<double>() / at100;
    results["frameCost"] = rows;
    if (at100 > 0) {
        std::printf("growth (game p50 / game p50 at 100 cars):");
        for (auto& r : rows) std::printf("  %d: %.2f", r["cars"].get<int>(), r["gameOver100Cars"].get<double>());
        std::printf("\n");
    }

    // The headline rows: the shipped city against its fair bare world, with and without the
    // buildings' colliders, each over at least two traffic-light cycles.
    {
        std::printf("\nShipped city (scene1, countdown stopped, bus standing), at least two light cycles, median of %d "
                    "interleaved rounds (microseconds)\n"
                    "%5s %6s | %8s %8s | %8s %8s | %6s | %8s %8s | %7s | %9s\n",
                    cityRounds, "cars", "frames", "game50", "game99", "fair50", "fair99", "g/fair", "nob50", "fairnob",
                    "bld/nob", "allocs");
        nlohmann::json city = nlohmann::json::array();
        double city100 = 0;
        const std::vector<std::string> kinds{"city", "fair-bare", "city-no-buildings", "fair-bare-no-buildings"};
        // runs[n][kind]: one measurement per round, rounds interleaved over every row
        std::vector<std::vector<std::vector<nlohmann::json>>> runs(
            cityCars.size(), std::vector<std::vector<nlohmann::json>>(kinds.size()));
        for (int round = 0; round < cityRounds; ++round)
            for (size_t i = 0; i < cityCars.size(); ++i)
                for (size_t k = 0; k < kinds.size(); ++k) runs[i][k].push_back(inChild(kinds[k], cityCars[i]));
        auto median = [](std::vector<nlohmann::json> v) {
            std::sort(v.begin(), v.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
                return a["p50"].get<double>() < b["p50"].get<double>();
            });
            nlohmann::json m = v[v.size() / 2];
            m["rounds"] = v.size();
            nlohmann::json p50s = nlohmann::json::array();
            for (const auto& r : v) p50s.push_back(r["p50"]);
            m["roundP50s"] = p50s;
            // an allocation in any round counts, not only in the one whose timing is kept
            for (const char* key : {"allocations", "allocationsSecondHalf"})
                if (m.contains(key)) {
                    uint64_t all = 0;
                    for (const auto& r : v) all += r[key].get<uint64_t>();
                    m[key] = all;
                }
            return m;
        };
        for (size_t i = 0; i < cityCars.size(); ++i) {
            const int n = cityCars[i];
            auto game = median(runs[i][0]);
            auto fair = median(runs[i][1]);
            auto nob = median(runs[i][2]);
            auto fairNob = median(runs[i][3]);
            const double g = game["p50"].get<double>();
            nlohmann::json row = {{"cars", n},
                                  {"game", game},
                                  {"fairBare", fair},
                                  {"gameNoBuildings", nob},
                                  {"fairBareNoBuildings", fairNob},
                                  {"gameOverFairBare", g / fair["p50"].get<double>()},
                                  {"buildingsOverNone", g / nob["p50"].get<double>()}};
            if (n == 100) city100 = g;
            city.push_back(row);
            std::printf("%5d %6d | %8.0f %8.0f | %8.0f %8.0f | %6.2f | %8.0f %8.0f | %7.2f | %9llu%s\n", n,
                        game["frames"].get<int>(), g, game["p99"].get<double>(), fair["p50"].get<double>(),
                        fair["p99"].get<double>(), row["gameOverFairBare"].get<double>(), nob["p50"].get<double>(),
                        fairNob["p50"].get<double>(), row["buildingsOverNone"].get<double>(),
                        static_cast<unsigned long long>(game["allocations"].get<uint64_t>()),
                        game["levelEnded"].get<bool>() ? "  (the level ended inside the window)" : "");
            std::fflush(stdout);
        }
        for (auto& r : city)
            if (city100 > 0) r["gameOver100Cars"] = r["game"]["p50"].get<double>() / city100;
        results["city"] = city;
        results["cityRounds"] = cityRounds;
    }

    // Level 1 over five simulated minutes at 60 and at 30 frames a second (a phone that cannot
    // keep 60): the 30 Hz row runs, and warms up for, half as many frames.
    for (const int hz : {60, 30}) {
        bench::FrameRun minutes = run;
        minutes.hz = hz;
        minutes.frames = std::max(run.frames, level1Frames) * hz / 60;
        minutes.warmupFrames = run.warmupFrames * hz / 60;
        auto l1 = bench::measureInChild(self, "level1", 0, minutes, passOn);
        results[hz == 60 ? "level1" : "level1At30Hz"] = l1;
        std::printf(
            "level 1 at 1/%d s (scene1, its own %d vehicles, countdown stopped, %d frames): p50 %.0f  p99 %.0f  "
            "physics %.0f  "
            "logic %.0f  rest %.0f  alloc/frame %.3f (%llu in all, %llu in the second half)  bullet alloc/frame %.1f "
            "(from the heap %.2f)  (%d error lines)\n",
            hz, l1["vehicles"].get<int>(), l1["frames"].get<int>(), l1["p50"].get<double>(), l1["p99"].get<double>(),
            l1["physicsP50"].get<double>(), l1["logicP50"].get<double>(), l1["restP50"].get<double>(),
            l1["allocsPerFrame"].get<double>(), static_cast<unsigned long long>(l1["allocations"].get<uint64_t>()),
            static_cast<unsigned long long>(l1["allocationsSecondHalf"].get<uint64_t>()),
            l1["bulletAllocsPerFrame"].get<double>(), l1["bulletHeapPerFrame"].get<double>(),
            l1["errorLines"].get<int>());
    }

    std::printf("\nScene loads (ms, median of 5)\n%-10s %3s %-24s %8s %11s %8s\n", "flow", "#", "scene", "load",
                "firstFrame", "objects");
    auto loads = bench::sceneLoads();
    for (auto& l : loads)
        std::printf("%-10s %3d %-24s %8.2f %11.2f %8d %s\n", l["flow"].get<std::string>().c_str(),
                    l["index"].get<int>(), l["scene"].get<std::string>().c_str(), l["loadMs"].get<double>(),
                    l["firstFrameMs"].get<double>(), l["objects"].get<int>(),
                    l.contains("error") ? l["error"].get<std::string>().c_str() : "");
    results["sceneLoads"] = loads;

    {
        // Generated scenes of growing size: load, first frame and unload should each grow in
        // step with the object count. The largest is the target's row.
        nlohmann::json sizes = nlohmann::json::array();
        for (const int n : {kBigScene / 8, kBigScene / 4, kBigScene / 2, kBigScene}) {
            auto big = inChild("load", n);
            std::printf("generated scene of %d objects: load %.0f ms, first frame %.0f ms, unload %.0f ms\n",
                        big["objects"].get<int>(), big["loadMs"].get<double>(), big["firstFrameMs"].get<double>(),
                        big["unloadMs"].get<double>());
            if (n == kBigScene) results["syntheticLoad"] = big;
            sizes.push_back(std::move(big));
        }
        results["syntheticLoads"] = sizes;
    }

    long rss = bench::peakRssChild(self, 100);
    std::printf("\nPeak resident memory, headless traffic with 100 cars: %.1f MiB\n", static_cast<double>(rss) / 1024);
    results["peakRssKiB100Cars"] = rss;

    if (windowed) {
        std::printf("\nWindowed frame time, offscreen driver, software GL, all cores (ms; median of 5 runs)\n%-24s "
                    "%10s %8s %8s "
                    "%8s %6s %7s %9s\n",
                    "scene", "size", "p50", "p99", "mean", "draws", "shadow", "triangles");
        auto w = bench::windowed(windowedScenes);
        for (auto& r : w) {
            const std::string size =
                std::to_string(r["width"].get<int>()) + "x" + std::to_string(r["height"].get<int>());
            if (r.contains("error")) {
                std::printf("%-24s %10s %s\n", r["scene"].get<std::string>().c_str(), size.c_str(),
                            r["error"].get<std::string>().c_str());
                continue;
            }
            std::printf("%-24s %10s %8.2f %8.2f %8.2f %6d %7d %9ld\n", r["scene"].get<std::string>().c_str(),
                        size.c_str(), r["p50Ms"].get<double>(), r["p99Ms"].get<double>(), r["meanMs"].get<double>(),
                        r["draws"].get<int>(), r["shadowDraws"].get<int>(), r["triangles"].get<long>());
        }
        results["windowed"] = w;
    }

    std::ofstream out(outFile);
    out << results.dump(2) << "\n";
    std::printf("\nwrote %s\n", outFile.c_str());
    return 0;
}

int main(int argc, char** argv) {
    try {
        return benchMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skybus_bench: %s\n", e.what());
        return 1;
    }
}
