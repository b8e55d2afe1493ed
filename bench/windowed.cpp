// Windowed frame time: the game executable in its screenshot mode (fixed 1/60 s steps, a real
// window, real GL) under SDL's offscreen driver with Mesa's software rasteriser, at 1280 x 720.
// Each scene runs twice, for 60 and for 360 frames of 1/60 s (--seconds 1 and 6); the difference of the wall times over
// the 300 frames between is the frame time, start-up and the first frames excluded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"

namespace bench {
namespace {
double runTo(const std::string& scene, long frames, int& rc) {
    std::string cmd = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy '" SKYBUS_BINARY
                      "' --size 1280x720 --scene '" + scene +
                      "' --screenshot " SKYBUS_BENCH_WORK "/windowed.png --seconds " + std::to_string(static_cast<double>(frames) / 60) +
                      " >/dev/null 2>&1";
    auto t0 = Clock::now();
    rc = std::system(cmd.c_str());
    return micros(t0, Clock::now());
}
} // namespace

nlohmann::json windowed(const std::vector<std::string>& scenes) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& s : scenes) {
        int rc1 = 0, rc2 = 0;
        double shortRun = runTo(s, 60, rc1);
        double longRun = runTo(s, 360, rc2);
        nlohmann::json row = {{"scene", s}, {"frameMs", (longRun - shortRun) / 300 / 1000}};
        if (rc1 || rc2) row["error"] = "the game exited with status " + std::to_string(rc1 ? rc1 : rc2);
        out.push_back(row);
    }
    return out;
}

} // namespace bench
