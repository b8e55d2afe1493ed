// skybus_bench: runs every benchmark, prints a table, writes a JSON file of the figures.
//   skybus_bench [--out FILE.json] [--frames N] [--cars 0,25,50,100,200] [--city-cars 27,100,200]
//                [--level1-frames N] [--quick] [--no-windowed | --windowed-only] [--windowed-scenes Mainmenu,...]
//                [--ground-layer L] [--city-rounds R] [--instructions-frames N]
//   skybus_bench --peak-rss N     (child mode: AI traffic with N cars, prints its peak RSS)
//   skybus_bench --measure bare|engine|game|level1|city|city-no-buildings|fair-bare|
//                          fair-bare-no-buildings|careful|careful-wheels|load N [--frames F]
//                          [--warmup W] [--hz H] [--ground-layer L] [--exact-frames]
//                                 (child mode: one frame-cost measurement, printed as JSON; --hz:
//                                 frames a second of the game rows, 60 unless given)
// Every frame-cost measurement runs in a child process of its own, so none pays for the heap
// and caches the ones before it left behind (a 200-car run measured after the smaller ones in
// one process came out 6 % slower than the same run in a fresh process).
// The shipped-city rows, whose ratios are the headline, are measured in R interleaved rounds
// (every kind and car count once a round, 3 rounds unless --city-rounds says otherwise) and
// each keeps the run with its median p50: on a shared machine the load of the neighbours drifts
// over tens of seconds, and one round measured while it was high skewed a ratio by 40 %.
// The same city rows are counted in instructions under callgrind (--instructions-frames N timed
// frames, 300 unless given; 0: none), which the load does not move.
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

// Runs the traffic frame in this very process and then asks the kernel for its high-water mark,
// which ru_maxrss gives in KiB on Linux. The mark never falls, so whatever ran earlier in the
// process would count too; that is why the parent starts a child for it.
int runPeakRss(int cars) {
    // The defaults of FrameRun are used as they are: --peak-rss is acted on as soon as it is
    // parsed, so a --frames given to the parent does not change this figure.
    FrameRun run;
    gameFrame(cars, GameMode::AiTraffic, run);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak_rss_kib %ld\n", u.ru_maxrss);
    return 0;
}

// The second argument of runChild must match the start of the line runPeakRss prints, blank
// included. The quotes round the path keep one with spaces a single shell word. Without such a
// line the result is -1, so callers must not take it for a size.
long peakRssChild(const std::string& self, int cars) {
    const ChildOutput out = runChild("'" + self + "' --peak-rss " + std::to_string(cars), "peak_rss_kib ");
    return out.found ? std::atol(out.line.c_str()) : -1;
}

// Maps the words of --measure to the functions that do the work. The same words are spelled out in
// benchMain's lists of kinds, so a rename has to be made in both. An unknown word throws, which
// ends the child with status 1 and makes measureInChild throw in the parent.
nlohmann::json measure(const std::string& kind, int cars, const FrameRun& run) {
    if (kind == "bare") return bareBullet(cars, run);
    if (kind == "engine") return gameFrame(cars, GameMode::EngineCars, run);
    if (kind == "game") return gameFrame(cars, GameMode::AiTraffic, run);
    // The count is ignored here, since level 1 brings its own vehicles; callers pass 0.
    if (kind == "level1") return gameFrame(0, GameMode::Level1, run);
    // For this kind the number is a count of scene objects, not of cars, and the frame settings in
    // run play no part.
    if (kind == "load") return syntheticLoad(cars);
    if (kind == "city") return gameFrame(cars, GameMode::City, run);
    if (kind == "city-no-buildings") return gameFrame(cars, GameMode::CityNoBuildings, run);
    if (kind == "fair-bare") return fairBare(cars, true, FairRays::World, run);
    if (kind == "fair-bare-no-buildings") return fairBare(cars, false, FairRays::World, run);
    if (kind == "careful") return fairBare(cars, true, FairRays::Careful, run);
    if (kind == "careful-wheels") return fairBare(cars, true, FairRays::CarefulWheels, run);
    throw std::runtime_error("unknown measurement '" + kind + "'");
}

// The parent's half of --measure: it turns run back into command-line options, starts this same
// program and parses the line that comes back. A field added to FrameRun reaches the child only if
// it is written into the command here and read in benchMain. passOn carries its own leading blank.
nlohmann::json measureInChild(const std::string& self, const std::string& kind, int cars, const FrameRun& run,
                              const std::string& passOn) {
    // Kind and count must directly follow --measure, because the parser takes the next two
    // arguments for them. With --quick the 100-car city row becomes: --measure city 100 --frames
    // 120 --warmup 60, then --hz and its value.
    std::string cmd = "'" + self + "' --measure " + kind + " " + std::to_string(cars) + " --frames " +
                      std::to_string(run.frames) + " --warmup " + std::to_string(run.warmupFrames) + " --hz " +
                      std::to_string(run.hz) + (run.exactFrames ? " --exact-frames" : "") + passOn;
    const ChildOutput out = runChild(cmd, "result ");
    // Both tests are needed: a child may exit cleanly without a result line, or print one and
    // still fail. Either way the exception ends the whole bench, so no table is built from a
    // half-finished run.
    if (out.status != 0 || !out.found)
        throw std::runtime_error("the " + kind + " measurement with " + std::to_string(cars) + " cars failed (status " +
                                 std::to_string(out.status) + ")");
    return nlohmann::json::parse(out.line);
}

/// Instructions of the timed frames of measurements, each run under callgrind in a child process
/// of its own (a few side by side: the counts do not depend on the load), in the order given.
std::vector<double> instructionsInChildren(const std::string& self,
                                           const std::vector<std::pair<std::string, int>>& rows, const FrameRun& run,
                                           const std::string& passOn) {
    // Also the number of cores taken: the three children of a batch are pinned to cores 3, 4 and 5
    // by their place in it.
    constexpr size_t kSideBySide = 3;
    // A row keeps -1 when its child could not be started, failed or left no total. Callers have to
    // test for a count above zero before dividing by it.
    std::vector<double> out(rows.size(), -1);
    const std::string dir = std::string(SKYBUS_BENCH_WORK);
    std::filesystem::create_directories(dir);
    // Goes through the rows in batches and waits for a whole batch before the next. Seven rows run
    // as 0 to 2, 3 to 5 and then 6 alone.
    for (size_t first = 0; first < rows.size(); first += kSideBySide) {
        std::vector<std::pair<FILE*, std::string>> running;
        for (size_t i = first; i < std::min(rows.size(), first + kSideBySide); ++i) {
            // The kind and count keep the files of one batch apart, and the process id keeps two
            // benches in the same work folder from writing over each other.
            const std::string file = dir + "/callgrind." + rows[i].first + "." + std::to_string(rows[i].second) + "." +
                                     std::to_string(::getpid());
            // Off core 2, where the timed rows run.
            const std::string cmd = "taskset -c " + std::to_string(3 + i - first) +
                                    " valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file='" + file +
                                    "' '" + self + "' --measure " + rows[i].first + " " +
                                    std::to_string(rows[i].second) + " --frames " + std::to_string(run.frames) +
                                    " --warmup " + std::to_string(run.warmupFrames) + " --exact-frames" + passOn +
                                    " 2>/dev/null";
            // popen returns while the child is still running, which is what makes the batch run
            // side by side. A null pipe is stored as well, so that the position k in the batch
            // still belongs to row first + k.
            running.emplace_back(popen(cmd.c_str(), "r"), file);
        }
        for (size_t k = 0; k < running.size(); ++k) {
            auto& [pipe, file] = running[k];
            if (!pipe) continue;
            char buf[4096];
            // The child prints its result line into this pipe and nobody needs it, but it has to
            // be read to the end: a child that fills the pipe would block in its write and never
            // exit.
            while (std::fgets(buf, sizeof buf, pipe)) {
            }
            // pclose waits for the child to exit, so the callgrind file is complete only after
            // this line. Reading it earlier could miss the totals.
            const int status = pclose(pipe);
            std::ifstream in(file);
            std::string line;
            // Either a totals or a summary line will do, and if both are there the later one wins.
            // The number after the colon is taken, so "summary: 6000" gives 6000. A non-zero exit
            // status leaves the row at -1 even if a file was written.
            while (std::getline(in, line))
                if (status == 0 && (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0))
                    out[first + k] = std::atof(line.substr(line.find(':') + 1).c_str());
            std::filesystem::remove(file);
        }
    }
    return out;
}

} // namespace bench

namespace {
constexpr int kBigScene = 200000; // objects of the generated scene whose load is timed

// Turns "27,100,200" into three numbers in the order given; duplicates stay and are measured
// again. An item that does not start with a number, such as the gap in "27,,100", makes std::stoi
// throw, and main reports it.
std::vector<int> parseList(const std::string& s) {
    std::vector<int> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(std::stoi(item));
    return out;
}
// Splits like parseList but takes the names as they come, without checking that such scenes exist.
std::vector<std::string> parseNames(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(item);
    return out;
}
/// The windowed figures (bench/windowed.cpp), printed and put into `results`.
void windowedFigures(nlohmann::json& results, const std::vector<std::string>& scenes) {
    std::printf("\nWindowed frame time, offscreen driver, software GL, all cores (ms; median of 5 runs)\n%-24s "
                "%10s %8s %8s "
                "%8s %6s %7s %9s %7s %7s\n",
                "scene", "size", "p50", "p99", "mean", "draws", "shadow", "triangles", "/menu", "MiB");
    auto w = bench::windowed(scenes);
    // Builds the size column for both tables, for example "1280x720", with the thread count added
    // only for rows that carry one, so that two runs of a scene at one size can be told apart.
    auto sizeOf = [](const nlohmann::json& r) {
        std::string size = std::to_string(r["width"].get<int>()) + "x" + std::to_string(r["height"].get<int>());
        if (r.contains("lpNumThreads")) size += ", LP_NUM_THREADS=" + std::to_string(r["lpNumThreads"].get<int>());
        return size;
    };
    for (auto& r : w) {
        const std::string size = sizeOf(r);
        // A row with an error has no figures to read, and get on a missing field would throw. It
        // is printed with its message and still goes into the results below.
        if (r.contains("error")) {
            std::printf("%-24s %10s %s\n", r["scene"].get<std::string>().c_str(), size.c_str(),
                        r["error"].get<std::string>().c_str());
            continue;
        }
        std::printf("%-24s %10s %8.2f %8.2f %8.2f %6d %7d %9ld %7.2f %7.1f\n", r["scene"].get<std::string>().c_str(),
                    size.c_str(), r["p50Ms"].get<double>(), r["p99Ms"].get<double>(), r["meanMs"].get<double>(),
                    r["draws"].get<int>(), r["shadowDraws"].get<int>(), r["triangles"].get<long>(),
                    r.value("overMainMenu", 0.0), r.value("peakRssMiB", 0.0));
    }
    std::printf("\nWindowed memory after the timed frames (MiB): resident = GL driver's files + other files + "
                "anonymous; the heap at its peak by who asked (heaptrack)\n%-24s %10s %8s %9s %8s %8s %8s %8s %8s\n",
                "scene", "size", "peak", "resident", "driver", "files", "anon", "heap:drv", "heap:game");
    for (auto& r : w) {
        if (!r.contains("memory")) continue;
        const auto& m = r["memory"];
        // Rows without a heap profile get an empty object here, so the two heap columns fall back
        // to 0.0 instead of throwing. A zero there can therefore mean not measured.
        const auto heap = r.value("heapAtPeak", nlohmann::json::object());
        const std::string size = sizeOf(r);
        std::printf("%-24s %10s %8.1f %9.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", r["scene"].get<std::string>().c_str(),
                    size.c_str(), r.value("peakRssMiB", 0.0), m["residentMiB"].get<double>(),
                    m["glDriverFilesMiB"].get<double>(), m["otherFilesMiB"].get<double>(),
                    m["anonymousMiB"].get<double>(), heap.value("driverMiB", 0.0), heap.value("gameMiB", 0.0));
    }
    results["windowed"] = w;
}

} // namespace

// One entry point for parent and child alike. Options are read from left to right, a child mode
// does its one measurement and returns, and otherwise the sections run in turn, each adding its
// key to results, which is written at the end. Returns 2 for an unknown option; exceptions are
// left to main.
int benchMain(int argc, char** argv) {
    bench::installBulletCounter(); // before Bullet allocates anything
    std::string outFile = "bench/results.json";
    std::vector<int> cars{0, 25, 50, 100, 200};
    std::vector<int> cityCars{27, 100, 200};
    int cityRounds = 3;
    int level1Frames = 5 * 60 * 60; // five simulated minutes
    int instructionFrames = 300;    // timed frames of the instruction counts (0: none)
    std::vector<std::string> windowedScenes{"Mainmenu", "scene1"};
    bench::FrameRun run;
    bool windowed = true, windowedOnly = false;
    // passOn gathers options that children need but that have no field in FrameRun. Today that is
    // the ground layer, which lives in a global of the process and would otherwise be lost in a
    // child.
    std::string measureKind, passOn;
    int measureCars = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it returns, so the loop does not see the value as an option. At
        // the end of the line it gives an empty string, which std::stoi rejects, so a numeric
        // option without its number stops the bench.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--peak-rss") return bench::runPeakRss(std::stoi(next()));
        else if (a == "--measure") {
            // Two separate statements, because each call of next moves on by one argument: the
            // kind has to be read before the count.
            measureKind = next();
            measureCars = std::stoi(next());
        } else if (a == "--out") outFile = next();
        else if (a == "--frames") run.frames = std::stoi(next());
        else if (a == "--warmup") run.warmupFrames = std::stoi(next());
        else if (a == "--hz") run.hz = std::max(1, std::stoi(next()));
        else if (a == "--exact-frames") run.exactFrames = true;
        else if (a == "--instructions-frames") instructionFrames = std::stoi(next());
        else if (a == "--cars") cars = parseList(next());
        else if (a == "--city-cars") cityCars = parseList(next());
        else if (a == "--level1-frames") level1Frames = std::stoi(next());
        else if (a == "--city-rounds") cityRounds = std::max(1, std::stoi(next()));
        else if (a == "--quick") {
            // These are plain assignments, so the order on the command line matters: "--quick
            // --frames 300" measures 300 frames, "--frames 300 --quick" measures 120. The lists of
            // car counts are not shortened.
            run.frames = 120;
            run.warmupFrames = 60;
            level1Frames = 600;
            cityRounds = 1;
            windowed = false;
            instructionFrames = 120;
        } else if (a == "--no-windowed") windowed = false;
        else if (a == "--windowed-only") windowedOnly = true;
        else if (a == "--ground-layer") {
            // The text is kept because it is used twice: as a number for this process and as it
            // stands for the children. Converting first means that a bad value stops the run
            // before it gets into passOn.
            const std::string layer = next();
            bench::setGroundLayer(std::stoi(layer));
            passOn += " --ground-layer " + layer;
        } else if (a == "--windowed-scenes") windowedScenes = parseNames(next());
        else {
            std::fprintf(stderr, "skybus_bench: unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }

    // Tested after the loop and not inside it, since --frames, --warmup and --hz come after
    // --measure on the child's command line. dump without an indent writes the JSON on one line,
    // which the parent's search for a single "result " line relies on.
    if (!measureKind.empty()) {
        std::printf("result %s\n", bench::measure(measureKind, measureCars, run).dump().c_str());
        return 0;
    }
    // The link names the running binary itself, so children start correctly whatever the working
    // directory and however the bench was called.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    auto inChild = [&](const std::string& kind, int n) { return bench::measureInChild(self, kind, n, run, passOn); };

    nlohmann::json results;
    if (windowedOnly) {
        // The windowed figures alone, the rest of the results file as an earlier run left it.
        std::ifstream earlier(outFile);
        // The false turns parse exceptions off, so a damaged file gives a discarded value. That,
        // like the null left by a missing file, is not an object and is replaced by an empty one
        // on the next line.
        if (earlier) results = nlohmann::json::parse(earlier, nullptr, false);
        if (!results.is_object()) results = nlohmann::json::object();
        windowedFigures(results, windowedScenes);
        // Opening for writing empties the file, so it is done after the earlier results are read
        // and the new figures are complete. If the windowed runs throw, the old file is still
        // whole.
        std::ofstream out(outFile);
        out << results.dump(2) << "\n";
        std::printf("\nwrote %s\n", outFile.c_str());
        return 0;
    }
    results["frames"] = run.frames;
    results["warmupFrames"] = run.warmupFrames;
    std::printf("Frame cost, 1/60 s frames, 0.02 s physics steps, %d measured frames (microseconds)\n", run.frames);
    std::printf("%5s | %8s %8s | %8s %8s | %8s %8s %8s %8s | %6s %6s | %8s %8s | %7s %7s %8s\n", "cars", "bare50",
                "bare99", "game50", "game99", "phys50", "logic50", "rest50", "phys99", "ratio", "r/100", "eng50",
                "eng99", "alloc/f", "bt/f", "btheap/f");
    nlohmann::json rows = nlohmann::json::array();
    // Stays 0 when 100 is not among the car counts; the growth figures are then left out instead
    // of being divided by zero.
    double at100 = 0;
    for (int n : cars) {
        auto bare = inChild("bare", n);
        auto eng = inChild("engine", n);
        auto game = inChild("game", n);
        // Both medians are in microseconds, so 900 for the game over 300 for the bare world gives
        // 3. A bare median of zero gives a ratio of 0, which stands for no ratio.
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
        // Output to a file or pipe is buffered in blocks; without the flush a long run would show
        // nothing for many rows.
        std::fflush(stdout);
        if (game["errorLines"].get<int>() > 0)
            std::printf("      (%d error lines logged by the %d-car game run)\n", game["errorLines"].get<int>(), n);
    }
    // A second pass, because the smaller counts are measured before the 100-car row they are
    // compared with. That is also why the r/100 column of the table is left blank and the growth
    // line is printed afterwards.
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
                    "%5s %6s | %8s %8s | %8s %8s | %8s %8s | %6s %6s | %8s %8s | %7s | %9s\n",
                    cityRounds, "cars", "frames", "game50", "game99", "fair50", "fair99", "care50", "care99", "g/fair",
                    "g/care", "nob50", "fairnob", "bld/nob", "allocs");
        nlohmann::json city = nlohmann::json::array();
        double city100 = 0;
        // The order is a contract: the code below picks a kind by its position, from runs[i][0]
        // for city to runs[i][4] for careful. New kinds belong at the end.
        const std::vector<std::string> kinds{"city", "fair-bare", "city-no-buildings", "fair-bare-no-buildings",
                                             "careful"};
        // runs[n][kind]: one measurement per round, rounds interleaved over every row
        std::vector<std::vector<std::vector<nlohmann::json>>> runs(
            cityCars.size(), std::vector<std::vector<nlohmann::json>>(kinds.size()));
        // The round is the outermost loop, so a spell of load falls on neighbouring kinds alike
        // and not on all the repeats of one. The defaults start 3 rounds x 3 counts x 5 kinds = 45
        // children.
        for (int round = 0; round < cityRounds; ++round)
            for (size_t i = 0; i < cityCars.size(); ++i)
                for (size_t k = 0; k < kinds.size(); ++k) runs[i][k].push_back(inChild(kinds[k], cityCars[i]));
        // Takes its argument by value because it sorts it. The list is never empty, since
        // --city-rounds is held to at least 1.
        auto median = [](std::vector<nlohmann::json> v) {
            std::sort(v.begin(), v.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
                return a["p50"].get<double>() < b["p50"].get<double>();
            });
            // Three rounds pick index 1, the true middle; two rounds also pick index 1, the slower
            // one. A whole run is kept, so its p99 and its physics figures belong to the same run
            // as its p50.
            nlohmann::json m = v[v.size() / 2];
            m["rounds"] = v.size();
            // Filled after the sort, so these go from fastest to slowest and do not tell which
            // round gave which.
            nlohmann::json p50s = nlohmann::json::array();
            for (const auto& r : v) p50s.push_back(r["p50"]);
            m["roundP50s"] = p50s;
            // an allocation in any round counts, not only in the one whose timing is kept
            for (const char* key : {"allocations", "allocationsSecondHalf"})
                if (m.contains(key)) {
                    // Rounds with 0, 0 and 4 allocations report 4. Only the two totals are summed;
                    // allocsPerFrame stays that of the run kept, so the two need not agree.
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
            auto careful = median(runs[i][4]);
            const double g = game["p50"].get<double>();
            nlohmann::json row = {{"cars", n},
                                  {"game", game},
                                  {"fairBare", fair},
                                  {"gameNoBuildings", nob},
                                  {"fairBareNoBuildings", fairNob},
                                  {"careful", careful},
                                  {"buildingsOverNone", g / nob["p50"].get<double>()}};
            // A bare world whose cars do not drive is no floor: no ratio against it.
            auto against = [&](const char* key, const nlohmann::json& bare) {
                // The key is written only for a world that drives, so a reader of the JSON finds
                // no ratio rather than a misleading one. The table shows 0.00 in its place. With
                // 1200 for the game and 800 for the bare world the ratio is 1.5.
                if (bare["drive"]["drives"].get<bool>()) row[key] = g / bare["p50"].get<double>();
                else
                    std::printf("      no %s at %d cars: the bare world's cars do not drive (%s)\n", key, n,
                                bare["drive"]["fault"].get<std::string>().c_str());
                return row.contains(key) ? row[key].get<double>() : 0.0;
            };
            const double overFair = against("gameOverFairBare", fair);
            const double overCareful = against("gameOverCareful", careful);
            if (n == 100) city100 = g;
            city.push_back(row);
            std::printf("%5d %6d | %8.0f %8.0f | %8.0f %8.0f | %8.0f %8.0f | %6.2f %6.2f | %8.0f %8.0f | %7.2f | "
                        "%9llu%s\n",
                        n, game["frames"].get<int>(), g, game["p99"].get<double>(), fair["p50"].get<double>(),
                        fair["p99"].get<double>(), careful["p50"].get<double>(), careful["p99"].get<double>(), overFair,
                        overCareful, nob["p50"].get<double>(), fairNob["p50"].get<double>(),
                        row["buildingsOverNone"].get<double>(),
                        static_cast<unsigned long long>(game["allocations"].get<uint64_t>()),
                        game["levelEnded"].get<bool>() ? "  (the level ended inside the window)" : "");
            // The pairs hold references, so the two measurements are not copied. The drive figures
            // are printed even for a world that failed its check, to show how far off it was.
            for (const auto& [name, bare] :
                 {std::pair<const char*, const nlohmann::json&>{"fair bare", fair}, {"careful", careful}}) {
                const auto& d = bare["drive"];
                std::printf("      %s world's drive: %.1f %% of %d wheels on the ground, %.1f km/h mean, %.0f m a car, "
                            "%.0f %% of the cars drove\n",
                            name, d["wheelsInContact"].get<double>() * 100, d["wheels"].get<int>(),
                            d["meanSpeedKmh"].get<double>(), d["meanDistanceM"].get<double>(),
                            d["carsThatMoved"].get<double>() * 100);
            }
            std::fflush(stdout);
        }
        for (auto& r : city)
            if (city100 > 0) r["gameOver100Cars"] = r["game"]["p50"].get<double>() / city100;
        results["city"] = city;
        results["cityRounds"] = cityRounds;
    }

    // The same rows counted in instructions (callgrind, the timed frames only): repeatable on a
    // loaded machine, where the times above swing by tens of per cent.
    const bool haveValgrind = std::system("command -v valgrind >/dev/null 2>&1") == 0;
    if (instructionFrames > 0 && !cityCars.empty() && !haveValgrind)
        std::printf("\nNo instruction counts: valgrind is not installed\n");
    if (instructionFrames > 0 && !cityCars.empty() && haveValgrind) {
        // A copy, because run is used again further down with its own frame count.
        bench::FrameRun counted = run;
        counted.frames = instructionFrames;
        // Without this the city run would stretch its frames to cover whole light cycles, and
        // dividing the total by counted.frames would give too much per frame.
        counted.exactFrames = true;
        // The position in this list is the offset used to read counts below: 0 game, 1 fair bare,
        // 2 careful, 3 careful wheels.
        const std::vector<std::string> kinds{"city", "fair-bare", "careful", "careful-wheels"};
        std::vector<std::pair<std::string, int>> rows;
        for (int n : cityCars)
            for (const auto& k : kinds) rows.emplace_back(k, n);
        std::printf("\nInstructions a frame (callgrind, %d frames after %d), the shipped city\n%5s | %10s %10s %10s "
                    "%10s | %6s %6s %6s\n",
                    counted.frames, counted.warmupFrames, "cars", "game", "fair bare", "careful", "care+whl", "g/fair",
                    "g/care", "g/c+w");
        const std::vector<double> counts = bench::instructionsInChildren(self, rows, counted, passOn);
        nlohmann::json list = nlohmann::json::array();
        double game100 = 0;
        for (size_t i = 0; i < cityCars.size(); ++i) {
            const double perFrame = 1.0 / counted.frames;
            // Rows were laid out count by count with the kinds inside, so with counts 27, 100 and
            // 200 the careful row of 100 cars is at 1 x 4 + 2 = 6.
            const size_t at = i * kinds.size();
            // A failed count of -1 stays negative after the division, so the tests for values
            // above zero further down drop its ratios.
            const double g = counts[at] * perFrame, f = counts[at + 1] * perFrame, c = counts[at + 2] * perFrame,
                         cw = counts[at + 3] * perFrame;
            nlohmann::json row = {{"cars", cityCars[i]},   {"frames", counted.frames}, {"gamePerFrame", g},
                                  {"fairBarePerFrame", f}, {"carefulPerFrame", c},     {"carefulWheelsPerFrame", cw}};
            // The ratios only where the time rows found the bare worlds driving.
            bool fairDrives = true, carefulDrives = true;
            // The counting children's own results are thrown away, so whether the cars drove is
            // looked up in the timed row with the same number of cars.
            if (results.contains("city"))
                for (const auto& r : results["city"])
                    if (r["cars"] == cityCars[i]) {
                        fairDrives = r["fairBare"]["drive"]["drives"].get<bool>();
                        carefulDrives = r["careful"]["drive"]["drives"].get<bool>();
                    }
            if (g > 0 && f > 0 && fairDrives) row["gameOverFairBare"] = g / f;
            if (g > 0 && c > 0 && carefulDrives) row["gameOverCareful"] = g / c;
            // Careful wheels has no timed row of its own, so the verdict on the careful world
            // stands in for it.
            if (g > 0 && cw > 0 && carefulDrives) row["gameOverCarefulWheels"] = g / cw;
            if (cityCars[i] == 100) game100 = g;
            std::printf("%5d | %10.0f %10.0f %10.0f %10.0f | %6.2f %6.2f %6.2f\n", cityCars[i], g, f, c, cw,
                        row.value("gameOverFairBare", 0.0), row.value("gameOverCareful", 0.0),
                        row.value("gameOverCarefulWheels", 0.0));
            list.push_back(row);
        }
        for (auto& r : list)
            if (game100 > 0 && r["gamePerFrame"].get<double>() > 0)
                r["gameOver100Cars"] = r["gamePerFrame"].get<double>() / game100;
        results["cityInstructions"] = list;
    }

    // Level 1 over five simulated minutes at 60 and at 30 frames a second (a phone that cannot
    // keep 60): the 30 Hz row runs, and warms up for, half as many frames.
    for (const int hz : {60, 30}) {
        bench::FrameRun minutes = run;
        minutes.hz = hz;
        // Multiplied before it is divided, since hz / 60 alone would be 0 at 30 Hz. The default
        // 18000 frames become 9000 at 30 Hz, which is 300 simulated seconds either way. --frames
        // acts as a lower limit, so --level1-frames cannot go below it.
        minutes.frames = std::max(run.frames, level1Frames) * hz / 60;
        minutes.warmupFrames = run.warmupFrames * hz / 60;
        auto l1 = bench::measureInChild(self, "level1", 0, minutes, passOn);
        // Two keys, so that the second pass of the loop does not overwrite the first.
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
        // 25000, 50000, 100000 and 200000 objects: each step doubles, so a cost that grows in
        // proportion doubles as well and anything steeper stands out.
        for (const int n : {kBigScene / 8, kBigScene / 4, kBigScene / 2, kBigScene}) {
            auto big = inChild("load", n);
            std::printf("generated scene of %d objects: load %.0f ms, first frame %.0f ms, unload %.0f ms; %.0f B of "
                        "heap an object, %.0f MiB resident, peak %.0f MiB\n",
                        big["objects"].get<int>(), big["loadMs"].get<double>(), big["firstFrameMs"].get<double>(),
                        big["unloadMs"].get<double>(), big["heapBytesPerObject"].get<double>(),
                        big["residentMiBOfScene"].get<double>(), big["peakRssMiB"].get<double>());
            // Has to come before the push_back below, which moves big away and leaves it without
            // its figures.
            if (n == kBigScene) results["syntheticLoad"] = big;
            sizes.push_back(std::move(big));
        }
        results["syntheticLoads"] = sizes;
    }

    // Always 100 cars, whatever --cars says, so the key in the results keeps its meaning from run
    // to run.
    long rss = bench::peakRssChild(self, 100);
    std::printf("\nPeak resident memory, headless traffic with 100 cars: %.1f MiB\n", static_cast<double>(rss) / 1024);
    results["peakRssKiB100Cars"] = rss;

    if (windowed) windowedFigures(results, windowedScenes);

    // Opened only now, when the sections above have succeeded: a measurement that throws leaves
    // the results file of the run before as it was.
    std::ofstream out(outFile);
    out << results.dump(2) << "\n";
    std::printf("\nwrote %s\n", outFile.c_str());
    return 0;
}

// The one place where exceptions are caught, for parent and child alike. The message goes to
// stderr, apart from the result line on stdout, and the status of 1 is what tells a parent that
// its child failed.
int main(int argc, char** argv) {
    try {
        return benchMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skybus_bench: %s\n", e.what());
        return 1;
    }
}
