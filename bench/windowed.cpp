// Windowed frame time: the game executable with --frame-stats (a real window and real GL under
// SDL's offscreen driver with Mesa's software rasteriser, 1280 x 720, fixed 1/60 s steps, every
// frame drawn and finished with glFinish) reports p50 / p99 / mean of 300 frames after 60 it does
// not time. The game runs on every core: the rasteriser's threads stand in for a GPU, which is
// no part of the main thread the headless figures pin to one core.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        FILE* p = popen(cmd.c_str(), "r");
        bool got = false;
        if (p) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) {
                const char* at = std::strstr(line, "frame-stats:");
                const char* tail = at ? std::strstr(at, "\": p50 ") : nullptr;
                double p50 = 0, p99 = 0, mean = 0;
                if (tail && std::sscanf(tail, "\": p50 %lf ms, p99 %lf ms, mean %lf ms", &p50, &p99, &mean) == 3) {
                    row["p50Ms"] = p50;
                    row["p99Ms"] = p99;
                    row["meanMs"] = mean;
                    got = true;
                }
            }
            const int rc = pclose(p);
            if (rc != 0) row["error"] = "the game exited with status " + std::to_string(rc);
        }
        if (!got && !row.contains("error")) row["error"] = "the game printed no frame statistics";
        out.push_back(row);
    }
    return out;
}

} // namespace bench
