// Long play, fast-forwarded: the level scene with all its traffic for an hour of game time, the
// bus driving, taking off and landing, levels restarted and switched through the loading
// screen. Nothing may become NaN or leave the world, no error line may appear, and memory must
// stay flat once warmed up.
//
// SKYBUS_SOAK_MINUTES sets the simulated minutes (60 in optimised builds, 2 otherwise, so the
// sanitizer run stays short). The fly button only shows once the patient is aboard, so take-offs
// here go straight to the player controls' own fly and land operations.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/GameManager.h"
#include "level/PlayerControls.h"
#include "menus/LevelSelection.h"
#include "menus/LoadingScript.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWorldBound = 5000; // m from the origin; the city is well inside

double simulatedMinutes() {
    if (const char* env = std::getenv("SKYBUS_SOAK_MINUTES"); env && *env) return std::atof(env);
#ifdef NDEBUG
    return 60;
#else
    return 2;
#endif
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(Soak, AnHourOfLevelsWithTrafficStaysFiniteInsideTheWorldAndQuiet) {
    engine::LogCapture log;
    engine::Debug::setStderr(false);
    game::SessionOptions opts;
    opts.memoryStore = true;
    game::Session session(opts);
    engine::World& world = session.world();
    engine::Input& input = *world.service<engine::Input>();

    LevelSelection::Levels = 1;
    world.loadSceneNow(4);

    const double minutes = simulatedMinutes();
    const long frames = static_cast<long>(minutes * 60 / kFrame);
    const long warmUp = std::min(frames / 4, static_cast<long>(5 * 60 / kFrame));
    long warmRss = 0, peakRss = 0;
    int levelsPlayed = 1, takeoffs = 0, problems = 0;
    std::vector<engine::Component*> bodies;

    for (long f = 0; f < frames; ++f) {
        const double t = f * kFrame;
        // A restless driver: gas, a weave every few seconds, the brake now and then.
        const int phase = static_cast<int>(t / 3) % 8;
        input.setButton("Gas", phase != 7);
        input.setButton("Brake", phase == 7);
        input.setButton("Left", phase == 2 || phase == 3);
        input.setButton("Right", phase == 5);
        // Take off and land again, and every minute leave the level for the next one through
        // the loading screen.
        const long second = static_cast<long>(t);
        if (f % 60 == 0) {
            PlayerControls* controls = world.findObjectOfType<PlayerControls>();
            if (controls && second % 40 == 20) {
                controls->FlyButton();
                ++takeoffs;
            }
            if (controls && second % 40 == 32) controls->CarCuttonFn();
            if (second % 60 == 59 && world.activeSceneIndex() == 4) {
                LevelSelection::Levels = levelsPlayed % 5 + 1;
                if (GameManager* gm = GameManager::Instance.get()) gm->clickCall("restart");
                ++levelsPlayed;
            }
        }
        world.step(kFrame);

        if (f % 60 == 0) {
            // Every body finite and inside the world.
            world.findComponentsOfType(*engine::Registry::typeOf<engine::Rigidbody>(), bodies);
            for (engine::Component* c : bodies) {
                auto* rb = static_cast<engine::Rigidbody*>(c);
                const engine::Vec3 p = rb->transform().position();
                const engine::Vec3 v = rb->velocity();
                const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
                                    std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
                const bool inside =
                    std::abs(p.x) < kWorldBound && std::abs(p.z) < kWorldBound && p.y > -100 && p.y < kWorldBound;
                if ((!finite || !inside) && ++problems <= 5)
                    ADD_FAILURE() << "at " << t << " s, '" << rb->gameObject().path() << "' at (" << p.x << ", " << p.y
                                  << ", " << p.z << ") moving (" << v.x << ", " << v.y << ", " << v.z << ")";
            }
        }
        if (f == warmUp) warmRss = residentKiB();
        if (f > warmUp && f % 3600 == 0) peakRss = std::max(peakRss, residentKiB());
    }
    peakRss = std::max(peakRss, residentKiB());

    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << "error line: " << line.text;
    EXPECT_GE(levelsPlayed, static_cast<int>(minutes * 0.8));
    EXPECT_GT(takeoffs, 0);
    // Flat after warm-up: a leak of even a few hundred bytes a frame would pass this bound.
    EXPECT_LT(peakRss - warmRss, 16 * 1024) << "resident KiB went from " << warmRss << " to " << peakRss;
    std::printf("soak: %.0f simulated minutes, %d levels, %d take-offs, RSS %ld -> %ld KiB\n", minutes, levelsPlayed,
                takeoffs, warmRss, peakRss);
}

} // namespace
