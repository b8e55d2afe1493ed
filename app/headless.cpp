/*
 * Steps a session by a fixed frame time until the frame limit, a quit request or a signal ends it,
 * then prints a summary. Returns 0, or 2 when a load error was thrown.
 */
#include "app/headless.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "engine/core/log.h"
#include "game/session.h"

namespace app {

namespace {
// The handler only sets this flag and the loop polls it between steps, so an interrupted run still
// prints its summary.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int runHeadless(const Options& o) {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    game::SessionOptions so;
    so.flow = o.flow;
    so.dataDir = o.dataDir;
    try {
        game::Session session(so);
        session.start(o.scene.empty() ? std::string("0") : o.scene);
        engine::World& w = session.world();
        // Negative means no limit. A frame count takes precedence over seconds, where the 1e-6
        // absorbs rounding: a quotient of 60.0000000001 gives 60 frames, not 61.
        long frames = -1;
        if (o.frames) frames = *o.frames;
        else if (o.seconds) // bounded by parseOptions; clamped again before the cast all the same
            frames = static_cast<long>(std::min(std::ceil(*o.seconds / o.frameTime - 1e-6), double(kMaxFrames)));
        long n = 0;
        while ((frames < 0 || n < frames) && !w.quitRequested() && !g_stop) {
            w.step(o.frameTime);
            ++n;
        }
        std::printf("headless: %ld frames, %.2f s of game time, scene %d \"%s\"\n", n, w.time().time,
                    w.activeSceneIndex(), w.activeSceneName().c_str());
    } catch (const engine::LoadError& e) {
        engine::Debug::LogError(e.what());
        return 2;
    }
    return 0;
}

} // namespace app
