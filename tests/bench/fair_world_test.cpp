// The bare Bullet world the benchmark measures the game against must do the game's work: its
// cars stand on their wheels and drive, and the careful user's rays (one broadphase query a fan)
// give the same answers as Bullet's own ray test.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/city.h"
#include "bench/fair_world.h"

namespace {

using bench::FairWorld;

bench::CityLayout cityLayout(int cars) {
    const auto work = std::filesystem::temp_directory_path() / "skybus_fair_world_test";
    bench::CityRun city(cars, work);
    city.w().step(0); // Start: the vehicles and the lights in place
    return city.layout();
}

constexpr int kSettle = 180, kDriven = 300; // 3 s to settle, 5 s driven

TEST(FairWorld, CarsStandOnTheirWheelsAndDrive) {
    for (const int cars : {27, 100}) {
        const bench::CityLayout layout = cityLayout(cars);
        for (const auto rays : {FairWorld::Rays::World, FairWorld::Rays::Careful}) {
            SCOPED_TRACE(testing::Message() << cars << " cars, rays " << static_cast<int>(rays));
            FairWorld world(layout, rays);
            for (int f = 0; f < kSettle; ++f) world.frame();
            world.resetDriveCheck();
            for (int f = 0; f < kDriven; ++f) world.frame();
            const FairWorld::Drive d = world.drive();
            EXPECT_EQ(d.aiCars, cars);
            EXPECT_GE(d.wheels, 4 * cars);
            EXPECT_GE(d.wheelsInContact, 0.95) << "the chassis lie on the ground";
            EXPECT_GE(d.meanSpeedKmh, FairWorld::Drive::kMinMeanSpeedKmh);
            EXPECT_GE(d.carsThatMoved, FairWorld::Drive::kMinCarsThatMoved);
            EXPECT_GT(d.meanDistance, 10.0);
            EXPECT_TRUE(d.drives()) << d.fault();
        }
    }
}

TEST(FairWorld, ADriveCheckOfStandingCarsFails) {
    FairWorld::Drive standing;
    standing.frames = 100;
    standing.aiCars = 100;
    standing.wheels = 404;
    standing.wheelsInContact = 0; // every chassis on the plane, as with statics the wheels cannot see
    standing.meanSpeedKmh = 0.0006;
    EXPECT_FALSE(standing.drives());
    EXPECT_NE(standing.fault().find("wheels"), std::string::npos);
    EXPECT_NE(standing.fault().find("speed"), std::string::npos);
}

TEST(FairWorld, TheCarefulUsersRaysGiveBulletsAnswers) {
    const bench::CityLayout layout = cityLayout(100);
    // Wheels through Bullet's raycaster and through one query a vehicle: the same drive, bit for bit.
    FairWorld plain(layout, FairWorld::Rays::World), careful(layout, FairWorld::Rays::CarefulWheels);
    int hits = 0;
    for (int f = 0; f < kSettle + kDriven; ++f) {
        plain.frame();
        careful.frame();
        if (f % 60 != 59) continue;
        // The obstacle rays of this moment, cast both ways in the same world.
        const auto a = plain.castRays(FairWorld::Rays::World), b = plain.castRays(FairWorld::Rays::Careful);
        EXPECT_EQ(a.rays, b.rays) << "frame " << f;
        EXPECT_EQ(a.hits, b.hits) << "frame " << f;
        EXPECT_EQ(a.fractions, b.fractions) << "frame " << f;
        hits += a.hits;
    }
    EXPECT_GT(hits, 0) << "the rays met nothing: no answers were compared";
    const FairWorld::Drive a = plain.drive(), b = careful.drive();
    EXPECT_EQ(a.meanDistance, b.meanDistance);
    EXPECT_EQ(a.wheelsInContact, b.wheelsInContact);
    EXPECT_EQ(a.meanSpeedKmh, b.meanSpeedKmh);
}

} // namespace
