// The fair floor under the game's frame: the city's own physical layout (read from a game session
// on it, which is gone before anything is timed) in a bare Bullet world (fair_world.h), timed over
// the same window as the game's row. The row carries its drive check: a world whose cars do not
// stand on their wheels and drive is no floor, and the bench prints no ratio against it.
#include <cmath>

#include "bench/bench.h"
#include "bench/city.h"
#include "bench/fair_world.h"
#include "engine/core/json.h"

namespace bench {

nlohmann::json fairBare(int cars, bool buildings, FairRays rays, const FrameRun& run) {
    CityLayout layout;
    float windowSeconds = 0;
    {
        CityRun city(cars, SKYBUS_BENCH_WORK);
        if (!buildings) city.buildingsOff();
        city.w().step(0); // Start: the vehicles and the lights in place
        layout = city.layout();
        windowSeconds = kLightCyclesTimed * city.lightCycleSeconds();
    }
    FairWorld world(layout, rays == FairRays::World     ? FairWorld::Rays::World
                            : rays == FairRays::Careful ? FairWorld::Rays::Careful
                                                        : FairWorld::Rays::CarefulWheels);
    const int frames =
        run.exactFrames ? run.frames : std::max(run.frames, static_cast<int>(std::ceil(windowSeconds * 60)));
    bool reset = false;
    const FrameTimes timed = timeFrames(run.warmupFrames, frames, [&] {
        if (!reset && world.drive().frames >= run.warmupFrames) { // the first timed frame
            world.resetDriveCheck();
            reset = true;
        }
        world.frame();
    });
    const FairWorld::Drive d = world.drive();
    nlohmann::json out = timed.figures();
    out.update({{"cars", cars},
                {"vehicles", world.vehicles()},
                {"statics", layout.statics.size()},
                {"groundBoxesAsPlane", world.groundBoxesAsPlane()},
                {"frames", frames},
                {"rays", rays == FairRays::World     ? "world"
                         : rays == FairRays::Careful ? "careful"
                                                     : "careful wheels"},
                {"drive",
                 {{"drives", d.drives()},
                  {"fault", d.fault()},
                  {"aiCars", d.aiCars},
                  {"wheels", d.wheels},
                  {"wheelsInContact", d.wheelsInContact},
                  {"meanSpeedKmh", d.meanSpeedKmh},
                  {"meanDistanceM", d.meanDistance},
                  {"carsThatMoved", d.carsThatMoved},
                  {"frames", d.frames}}}});
    return out;
}

} // namespace bench
