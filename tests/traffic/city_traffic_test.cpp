// The traffic of the shipped cities as a player meets it: level 1 of each flow with the
// countdown stopped, every vehicle a player can choose, and the frame times a device has.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/traffic/city_run.h"

namespace traffic_test {
namespace {

struct Drive {
    const char* flow;
    int vehicle; // primary: bus 0 or 1; alternate: garage car 1 to 6
    Pace pace;
    int level = 1;
};

std::string driveName(const ::testing::TestParamInfo<Drive>& info) {
    return std::string(info.param.flow) + "_level" + std::to_string(info.param.level) + "_vehicle" +
           std::to_string(info.param.vehicle) + "_" + paceName(info.param.pace);
}

// Level 1 with both buses at every pace and each garage car once, the paces taken in turn; the
// other primary levels (each with its own hazards on its avenue) once, and the alternate levels
// whose centre-line bollards stand on the busiest legs once.
const Drive kDrives[] = {
    {"primary", 0, Pace::Frames60},       {"primary", 1, Pace::Frames60},       {"primary", 0, Pace::Frames30},
    {"primary", 1, Pace::Frames30},       {"primary", 0, Pace::Irregular},      {"primary", 1, Pace::Irregular},
    {"alternate", 1, Pace::Frames60},     {"alternate", 2, Pace::Frames30},     {"alternate", 3, Pace::Irregular},
    {"alternate", 4, Pace::Frames60},     {"alternate", 5, Pace::Frames30},     {"alternate", 6, Pace::Irregular},
    {"primary", 0, Pace::Frames60, 2},    {"primary", 1, Pace::Frames30, 3},    {"primary", 0, Pace::Irregular, 4},
    {"primary", 1, Pace::Frames60, 5},    {"alternate", 2, Pace::Frames60, 3},  {"alternate", 3, Pace::Frames30, 8},
    {"alternate", 4, Pace::Irregular, 9}, {"alternate", 5, Pace::Frames60, 10},
};

// The ground the cars may be on: the road surface is at y = 0 (a car's origin stands about
// 0.47 m above it), and the world's edge walls stand at x = +-260 and z = -260 and 400.
bool onTheGround(const engine::Vec3& p) {
    return p.y > -0.3f && std::abs(p.x) < 260 && p.z > -260 && p.z < 400 && std::isfinite(p.x + p.y + p.z);
}

// Five simulated minutes in optimised builds; the first minute and one window in the sanitizer
// build, which looks for memory faults rather than for the flow.
#ifdef NDEBUG
constexpr int kFlowSeconds = 300;
#else
constexpr int kFlowSeconds = 70;
#endif

class CityTraffic : public ::testing::TestWithParam<Drive> {};

// Over five minutes, in every 10 s window after the first minute at least 80% of the AI cars
// move more than 5 m, and no car ever leaves the roads' ground (river bed, off the edge).
TEST_P(CityTraffic, KeepsFlowingForFiveMinutes) {
    const Drive d = GetParam();
    CityRun city(d.flow, d.vehicle, d.level);
    FrameClock clock(d.pace);
    const auto& cars = city.cars();
    ASSERT_GE(cars.size(), 10u);
    std::vector<engine::Vec3> windowStart(cars.size());
    int offGround = 0;
    for (int second = 0; second < kFlowSeconds; ++second) {
        if (second % 10 == 0)
            for (size_t i = 0; i < cars.size(); ++i) windowStart[i] = cars[i]->transform().position();
        city.run(clock, 1);
        for (ISMART* car : cars) {
            const engine::Vec3 p = car->transform().position();
            if (!onTheGround(p) && ++offGround <= 5)
                ADD_FAILURE() << car->gameObject().path() << " at (" << p.x << ", " << p.y << ", " << p.z << ") after "
                              << second + 1 << " s";
        }
        if (second % 10 != 9 || second < 60) continue;
        size_t moving = 0;
        std::string still;
        for (size_t i = 0; i < cars.size(); ++i) {
            const engine::Vec3 p = cars[i]->transform().position();
            if (engine::math::distance(p, windowStart[i]) > 5) ++moving;
            else still += " " + cars[i]->gameObject().name();
        }
        EXPECT_GE(moving * 5, cars.size() * 4)
            << moving << " of " << cars.size() << " cars moved in the 10 s to " << second + 1 << " s; still:" << still;
    }
}

// The player's vehicle stands braked in a lane of the ring road for a minute: the cars behind it
// stop short of it, and the level is not lost for it.
TEST_P(CityTraffic, CarsStopShortOfAVehicleStandingInTheirLane) {
    const Drive d = GetParam();
    CityRun city(d.flow, d.vehicle, d.level);
    FrameClock clock(d.pace);
    city.run(clock, 1);
    TouchProbe* probe = city.parkPlayerInLane();
    ASSERT_NE(probe, nullptr);
    const engine::Vec3 parked = city.player()->transform().position();
    // Cars queue behind the vehicle: at least one comes within 15 m of it.
    float nearest = 1e9f;
    for (int second = 0; second < 60; ++second) {
        city.run(clock, 1);
        for (ISMART* car : city.cars())
            nearest = std::min(nearest, engine::math::distance(car->transform().position(), parked));
    }
    EXPECT_LT(nearest, 15.0f) << "no car came up behind the standing vehicle";
    EXPECT_TRUE(probe->touchedBy.empty()) << probe->touchedBy.size() << " touches, first by " << probe->touchedBy[0];
    city.run(clock, 3); // a crash loses the level 2 s after the touch
    EXPECT_FALSE(city.lost());
}

INSTANTIATE_TEST_SUITE_P(Shipped, CityTraffic, ::testing::ValuesIn(kDrives), driveName);

} // namespace
} // namespace traffic_test
