// Windowed frame time: the game executable with --frame-stats (a real window and real GL under
// SDL's offscreen driver with Mesa's software rasteriser, 1280 x 720, fixed 1/60 s steps, every
// frame drawn and finished with glFinish) reports p50 / p99 / mean of 300 frames after 60 it does
// not time. The game runs on every core: the rasteriser's threads stand in for a GPU, which is
// no part of the main thread the headless figures pin to one core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench.h"

namespace bench {

nlohmann::json windowed(const std::vector<std::string>& scenes) {
    nlohmann::json out = nlohmann::json::array();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const auto& s : scenes) {
        std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ";
        if (std::system("command -v taskset >/dev/null 2>&1") == 0)
            cmd += "taskset -c 0-" + std::to_string(cores - 1) + " ";
        cmd += "'" SKYBUS_BINARY "' --size 1280x720 --level 1 --scene '" + s + "' --frame-stats 300 2>/dev/null";
        nlohmann::json row = {{"scene", s}};
        const ChildOutput shown = runChild(cmd, "frame-stats: ");
        const size_t tail = shown.line.find("\": p50 ");
        double p50 = 0, p99 = 0, mean = 0;
        if (shown.status != 0) {
            row["error"] = "the game exited with status " + std::to_string(shown.status);
        } else if (tail == std::string::npos ||
                   std::sscanf(shown.line.c_str() + tail, "\": p50 %lf ms, p99 %lf ms, mean %lf ms", &p50, &p99,
                               &mean) != 3) {
            row["error"] = "the game printed no frame statistics";
        } else {
            row["p50Ms"] = p50;
            row["p99Ms"] = p99;
            row["meanMs"] = mean;
        }
        out.push_back(row);
    }
    return out;
}

} // namespace bench
