// The player's vehicle standing braked in a lane of a level's route, as a player waiting there
// would: no AI car may touch it and the level must not be lost for it. The spots lie every 10 m
// along the route, in its lane and in the oncoming lane of the same road, from the start past the
// last stop; the level's own scripted hazards' paths (the runaway cart's and the walking nurses'
// crossings) and the junction boxes are left out.
//
// Each CTest entry is one level of one flow: its spots shared out in turn among the vehicles and
// frame times, each stand shorter than a player's wait (every loop's cars pass a spot twice in
// it). scripts/stand_sweep runs the full sweep: every spot with every vehicle at 1/60 and 1/30 s,
// 180 s each (SKYBUS_STAND_SWEEP=full).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "tests/traffic/city_run.h"

namespace traffic_test {
namespace {

struct Spot {
    float x, z;
    float yaw; // degrees, 0 north (+Z)
};

struct LevelCase {
    const char* flow;
    int level;
};

std::string caseName(const ::testing::TestParamInfo<LevelCase>& info) {
    return std::string(info.param.flow) + "_level" + std::to_string(info.param.level);
}

constexpr float kStep = 10;          // m between spots
constexpr float kLaneOffset = 6;     // m from a lane's centre to the oncoming lane's
constexpr float kJunctionHalf = 6;   // m: half the width of a street, and of its junction box
constexpr float kGrid = 80;          // m between streets
constexpr float kClear = 15;         // m: no AI car this near when the vehicle stops there
constexpr Spot kAside{120, -120, 0}; // the middle of a park, where the vehicle waits between stands

bool fullSweep() {
    const char* v = std::getenv("SKYBUS_STAND_SWEEP");
    return v && std::string(v) == "full";
}

/// SKYBUS_STAND_RIDE=<vehicle>:<pace> (e.g. 1:30fps) keeps only that ride, to follow one of the
/// sweep's findings up without the rest.
bool rideWanted(int vehicle, Pace pace) {
    const char* v = std::getenv("SKYBUS_STAND_RIDE");
    return !v || !*v || std::string(v) == std::to_string(vehicle) + ":" + paceName(pace);
}

engine::Vec3 at(engine::World& w, const std::string& path) {
    engine::GameObject* o = w.findPath(path);
    if (!o) throw std::runtime_error("no " + path + " in the level scene");
    return o->transform().position();
}

/// Spots along a straight leg from a to b in its lane, and facing the other way in the
/// oncoming lane (kLaneOffset to the leg's left).
void legSpots(engine::Vec3 a, engine::Vec3 b, float halfLength, std::vector<Spot>& out) {
    const float dx = b.x - a.x, dz = b.z - a.z, length = std::hypot(dx, dz);
    if (length < 1) return;
    const float ux = dx / length, uz = dz / length;
    const float yaw = std::atan2(ux, uz) * engine::math::kRad2Deg;
    // A spot whose vehicle reaches into a junction box is not in a lane.
    auto inJunction = [&](float x, float z) {
        auto off = [](float v) { return std::abs(v - kGrid * std::round(v / kGrid)); };
        const float along = std::abs(ux) > 0.5f ? off(x) : off(z);
        return along < kJunctionHalf + halfLength;
    };
    for (float d = 0; d <= length; d += kStep) {
        const float x = a.x + ux * d, z = a.z + uz * d;
        if (inJunction(x, z)) continue;
        out.push_back({x, z, yaw});
        out.push_back({x - uz * kLaneOffset, z + ux * kLaneOffset, yaw + 180});
    }
}

/// The level's spots, read from the level scene: the primary route from the vehicle's start up
/// the avenue to 10 m past the patient's stop; the alternate route's legs P0..Pn.
std::vector<Spot> levelSpots(CityRun& city, int level, float halfLength) {
    engine::World& w = city.world();
    const std::string root = "Levels/Level" + std::to_string(level) + "/";
    std::vector<Spot> spots;
    if (city.primary()) {
        const engine::Vec3 start = city.player()->transform().position();
        engine::Vec3 end = at(w, root + "Route/Drive/D1");
        end.z += kStep;
        legSpots({end.x, 0, start.z}, end, halfLength, spots);
        // The scripted hazards cross the avenue: the runaway cart and the walking nurses.
        const float crossings[] = {at(w, root + "Hazards/CartRoute/A").z, at(w, root + "Hazards/Crossing/Stripe0").z};
        std::erase_if(spots, [&](const Spot& s) {
            for (float c : crossings)
                if (std::abs(s.z - c) < halfLength + 3) return true;
            return false;
        });
    } else {
        std::vector<engine::Vec3> route;
        for (int k = 0; w.findPath(root + "Route/P" + std::to_string(k)); ++k)
            route.push_back(at(w, root + "Route/P" + std::to_string(k)));
        for (size_t k = 0; k + 1 < route.size(); ++k) legSpots(route[k], route[k + 1], halfLength, spots);
    }
    return spots;
}

/// Whether `car` is on the street of `spot` (either lane) within kClear of it along the street.
bool onTheStreetNear(ISMART& car, const Spot& spot) {
    const float yaw = spot.yaw * engine::math::kDeg2Rad;
    const float dx = std::sin(yaw), dz = std::cos(yaw); // along the spot's lane
    const float rx = dz, rz = -dx;                      // to its right
    const engine::Vec3 p = car.transform().position();
    const float along = (p.x - spot.x) * dx + (p.z - spot.z) * dz;
    const float fromCentre = (p.x - spot.x) * rx + (p.z - spot.z) * rz + kLaneOffset / 2;
    return std::abs(along) < kClear && std::abs(fromCentre) < kJunctionHalf;
}

/// A car that stands in the way and what its centre ray and edge rays run into.
std::string standing(ISMART& car) {
    const engine::Vec3 p = car.transform().position(), f = car.transform().forward(), r = car.transform().right();
    std::string s = car.gameObject().name() + " at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
    for (float side : {0.0f, -1.05f, 1.05f}) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(p + r * side, f, hit, car.RaySize) && hit.gameObject())
            s += " sees " + hit.gameObject()->path() + " " + std::to_string(hit.distance) + " m ahead";
    }
    return s;
}

struct Ride {
    int vehicle;
    Pace pace;
};

/// The vehicles and frame times of a flow, in the order the spots take them in turn.
std::vector<Ride> rides(bool primary) {
    std::vector<Ride> out;
    const int first = primary ? 0 : 1, last = primary ? 1 : 6;
    for (Pace pace : {Pace::Frames60, Pace::Frames30})
        for (int v = first; v <= last; ++v) out.push_back({v, pace});
    return out;
}

class StandingInLane : public ::testing::TestWithParam<LevelCase> {};

TEST_P(StandingInLane, NoAICarTouchesTheVehicleAndTheLevelGoesOn) {
    const LevelCase c = GetParam();
    const bool full = fullSweep();
#ifdef NDEBUG
    const double standSeconds = full ? 180 : 60;
    const size_t spotStep = 1;
#else
    // Unoptimised (the sanitizer run checks memory, not the driving): every fourth spot, briefly.
    const double standSeconds = full ? 180 : 20;
    const size_t spotStep = full ? 1 : 4;
#endif
    const bool primary = std::string(c.flow) == "primary";
    const std::vector<Ride> all = rides(primary);

    // The spots, from the scene as the first ride enters it.
    std::vector<Spot> spots;
    {
        CityRun probe(c.flow, all[0].vehicle, c.level);
        FrameClock clock(Pace::Frames60);
        probe.run(clock, 0.5);
        spots = levelSpots(probe, c.level, 4.5f);
    }
    ASSERT_GE(spots.size(), 10u);

    // Each ride stands at its share of the spots (all of them in the full sweep), one after
    // another in one scene; a lost level starts the scene again.
    int stands = 0, touched = 0;
    for (size_t r = 0; r < all.size(); ++r) {
        if (!rideWanted(all[r].vehicle, all[r].pace)) continue;
        std::unique_ptr<CityRun> city;
        std::unique_ptr<FrameClock> clock;
        for (size_t s = full ? 0 : r * spotStep; s < spots.size(); s += full ? 1 : all.size() * spotStep) {
            if (!city) {
                city = std::make_unique<CityRun>(c.flow, all[r].vehicle, c.level);
                clock = std::make_unique<FrameClock>(all[r].pace);
                city->run(*clock, 1);
            }
            const Spot& spot = spots[s];
            const std::string where = std::string(c.flow) + " level " + std::to_string(c.level) + " vehicle " +
                                      std::to_string(all[r].vehicle) + " at " + paceName(all[r].pace) + ", spot (" +
                                      std::to_string(spot.x) + ", " + std::to_string(spot.z) + ") facing " +
                                      std::to_string(spot.yaw);
            // The vehicle stops where no car is about to be: wait for the traffic on this street
            // to leave room.
            auto clearOfCars = [&] {
                for (ISMART* car : city->cars())
                    if (onTheStreetNear(*car, spot)) return false;
                return true;
            };
            // Off the road meanwhile (a park's lawn), so the queue behind the last stand drives on.
            city->standPlayerAt(kAside.x, kAside.z, 0);
            const double waitFrom = city->clock();
            while (!clearOfCars() && city->clock() - waitFrom < 120) city->run(*clock, 0.1);
            if (!clearOfCars()) {
                std::string held;
                for (ISMART* car : city->cars())
                    if (onTheStreetNear(*car, spot)) held += " " + standing(*car);
                ADD_FAILURE() << where << ": the traffic never left room to stop; there stand" << held;
                continue;
            }
            TouchProbe* probe = city->standPlayerAt(spot.x, spot.z, spot.yaw);
            ASSERT_NE(probe, nullptr);
            city->run(*clock, standSeconds);
            ++stands;
            if (!probe->touchedBy.empty()) {
                ++touched;
                ADD_FAILURE() << where << ": touched " << probe->touchedBy.size() << " times, first by "
                              << probe->touchedBy[0];
            }
            city->run(*clock, 3); // a crash loses the level 2 s after the touch
            if (city->lost()) {
                ADD_FAILURE() << where << ": the level was lost";
                city.reset();
            }
        }
    }
    std::printf("%s level %d: %d stands at %zu spots, %d touched\n", c.flow, c.level, stands, spots.size(), touched);
}

const LevelCase kLevels[] = {
    {"primary", 1},   {"primary", 2},   {"primary", 3},   {"primary", 4},   {"primary", 5},
    {"alternate", 1}, {"alternate", 2}, {"alternate", 3}, {"alternate", 4}, {"alternate", 5},
    {"alternate", 6}, {"alternate", 7}, {"alternate", 8}, {"alternate", 9}, {"alternate", 10},
};

INSTANTIATE_TEST_SUITE_P(Shipped, StandingInLane, ::testing::ValuesIn(kLevels), caseName);

} // namespace
} // namespace traffic_test

// --- a vehicle standing in the busiest junction --------------------------------------------------

namespace traffic_test {
namespace {

struct JamCase {
    const char* flow;
    int vehicle;
    Pace pace;
};

std::string jamName(const ::testing::TestParamInfo<JamCase>& info) {
    return std::string(info.param.flow) + "_vehicle" + std::to_string(info.param.vehicle) + "_" +
           paceName(info.param.pace);
}

float distanceToSegment(float px, float pz, const engine::Vec3& a, const engine::Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z, l2 = dx * dx + dz * dz;
    const float t = l2 > 0 ? std::clamp(((px - a.x) * dx + (pz - a.z) * dz) / l2, 0.0f, 1.0f) : 0;
    return std::hypot(px - (a.x + dx * t), pz - (a.z + dz * t));
}

/// Whether the closed road of `car` runs through the junction box at (x, z).
bool roadCrosses(const ISMART& car, float x, float z) {
    const WayRoad* road = car.Waypoints.get();
    if (!road) return false;
    const auto& w = road->waypoints;
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] && w[(i + 1) % w.size()] &&
            distanceToSegment(x, z, w[i]->position(), w[(i + 1) % w.size()]->position()) < kJunctionHalf)
            return true;
    return false;
}

class JunctionStand : public ::testing::TestWithParam<JamCase> {};

// The vehicle stands braked in the junction that the most roads run through for a minute, then
// leaves. While it stands, the cars of the roads that do not come through that junction keep
// moving; from 30 s after it left, the whole city's traffic flows again for two minutes.
TEST_P(JunctionStand, TrafficFlowsPastAndRecoversWhenItLeaves) {
    const JamCase c = GetParam();
    CityRun city(c.flow, c.vehicle);
    FrameClock clock(c.pace);
    city.run(clock, 1);
    const auto& cars = city.cars();
    // The busiest junction of the street grid.
    float jx = 0, jz = 0;
    size_t most = 0;
    for (float x = -2 * kGrid; x <= 2 * kGrid; x += kGrid)
        for (float z = -2 * kGrid; z <= 2 * kGrid; z += kGrid) {
            std::vector<const WayRoad*> roads;
            for (ISMART* car : cars)
                if (roadCrosses(*car, x, z) &&
                    std::find(roads.begin(), roads.end(), car->Waypoints.get()) == roads.end())
                    roads.push_back(car->Waypoints.get());
            if (roads.size() > most) {
                most = roads.size();
                jx = x;
                jz = z;
            }
        }
    ASSERT_GE(most, 2u);
    std::vector<bool> untouched(cars.size());
    size_t untouchedCount = 0;
    for (size_t i = 0; i < cars.size(); ++i)
        if ((untouched[i] = !roadCrosses(*cars[i], jx, jz))) ++untouchedCount;
    ASSERT_GT(untouchedCount, 0u);

    // It stops where no car is: the junction clear of the traffic.
    auto clear = [&] {
        for (ISMART* car : cars) {
            const engine::Vec3 p = car->transform().position();
            if (std::hypot(p.x - jx, p.z - jz) < 10) return false;
        }
        return true;
    };
    for (double from = city.clock(); !clear() && city.clock() - from < 60;) city.run(clock, 0.1);
    ASSERT_TRUE(clear());
    TouchProbe* probe = city.standPlayerAt(jx, jz, 0);
    ASSERT_NE(probe, nullptr);

    std::vector<engine::Vec3> windowStart(cars.size());
    auto window = [&](const std::string& when, bool onlyUntouched, size_t percent) {
        for (size_t i = 0; i < cars.size(); ++i) windowStart[i] = cars[i]->transform().position();
        city.run(clock, 10);
        size_t counted = 0, moving = 0;
        std::string still;
        for (size_t i = 0; i < cars.size(); ++i) {
            if (onlyUntouched && !untouched[i]) continue;
            ++counted;
            if (engine::math::distance(cars[i]->transform().position(), windowStart[i]) > 5) ++moving;
            else still += " " + standing(*cars[i]);
        }
        EXPECT_GE(moving * 100, counted * percent) << moving << " of " << counted << " cars moved in the 10 s " << when
                                                   << " (junction " << jx << ", " << jz << "); still:" << still;
    };
    for (int w = 0; w < 6; ++w) window("from " + std::to_string(w * 10) + " s of the stand", true, 70);
    EXPECT_TRUE(probe->touchedBy.empty()) << "touched by " << probe->touchedBy[0];
    city.standPlayerAt(kAside.x, kAside.z, 0);
    city.run(clock, 30);
    for (int w = 0; w < 12; ++w) window("from " + std::to_string(30 + w * 10) + " s after it left", false, 80);
    EXPECT_FALSE(city.lost());
}

const JamCase kJams[] = {
    {"primary", 0, Pace::Frames60},   {"primary", 1, Pace::Frames30},   {"primary", 0, Pace::Irregular},
    {"alternate", 1, Pace::Frames60}, {"alternate", 4, Pace::Frames30}, {"alternate", 6, Pace::Irregular},
};

INSTANTIATE_TEST_SUITE_P(Shipped, JunctionStand, ::testing::ValuesIn(kJams), jamName);

} // namespace
} // namespace traffic_test

// --- two cars held nose to nose ----------------------------------------------------------------

namespace traffic_test {
namespace {

struct Placed {
    const char* name;
    float x, z, yaw; // yaw in degrees, 0 north (+Z)
    int goal;        // the point of its road it drives for
};

/// Puts the AI car `p.name` of the scene at rest where `p` says, driving for its road's point `p.goal`.
ISMART* placeCar(CityRun& city, const Placed& p) {
    engine::GameObject* o = city.world().findPath(std::string("Traffic/Cars/") + p.name);
    ISMART* car = o ? o->GetComponent<ISMART>() : nullptr;
    if (!car) return nullptr;
    const engine::Quat facing = engine::math::euler(0, p.yaw, 0);
    const engine::Vec3 at{p.x, o->transform().position().y, p.z};
    o->transform().setPositionAndRotation(at, facing);
    if (auto* body = o->GetComponent<engine::Rigidbody>()) {
        body->setPosition(at);
        body->setRotation(facing);
        body->setVelocity({0, 0, 0});
        body->setAngularVelocity({0, 0, 0});
    }
    car->currentWaypoint = p.goal;
    return car;
}

class NoseToNose : public ::testing::TestWithParam<Pace> {};

// The knot the standing sweep once met on primary level 1, just north of the junction at (0, 0):
// a police car that came round the junction at full lock for a goal behind it stands in the
// southbound lane facing north, its nose to the first of a queue of five cars, each too close to
// the next to back off. Backing off straight and pulling away again it turned a few degrees at a
// time and stood nose to nose again, for good. It must turn its way out, and every car of the
// queue drives on.
TEST_P(NoseToNose, ThePoliceCarOffItsLaneGivesWayAndTheQueueDrivesOn) {
    CityRun city("primary", 1);
    FrameClock clock(GetParam());
    city.run(clock, 1);
    city.standPlayerAt(kAside.x, kAside.z, 0);
    const Placed knot[] = {
        {"PoliceCar16", -2.47f, 4.00f, 339.1f, 27},  {"TrafficCar12", -2.90f, 12.12f, 181.7f, 20},
        {"TrafficCar11", -2.50f, 18.75f, 180, 20},   {"TrafficCar10", -3.29f, 25.37f, 186.8f, 19},
        {"SportsCar14", -3.09f, 32.48f, 182.5f, 19}, {"TrafficCar13", -3.14f, 39.72f, 183.6f, 19},
    };
    ISMART* police = nullptr;
    std::vector<ISMART*> queue;
    for (const Placed& p : knot) {
        ISMART* car = placeCar(city, p);
        ASSERT_NE(car, nullptr) << p.name;
        (police ? queue.push_back(car) : void(police = car));
    }
    ASSERT_EQ(queue.size(), 5u);
    // Cleared once every car of the queue has driven 20 m on from where it stood.
    auto cleared = [&] {
        for (size_t i = 0; i < queue.size(); ++i) {
            const engine::Vec3 p = queue[i]->transform().position();
            if (std::hypot(p.x - knot[i + 1].x, p.z - knot[i + 1].z) < 20) return false;
        }
        return true;
    };
    for (const double from = city.clock(); !cleared() && city.clock() - from < 120;) city.run(clock, 0.1);
    std::string held;
    for (size_t i = 0; i < queue.size(); ++i) held += " " + standing(*queue[i]);
    EXPECT_TRUE(cleared()) << "the queue still stands 120 s on:" << held << "; " << standing(*police);
    EXPECT_FALSE(city.lost());
}

INSTANTIATE_TEST_SUITE_P(Shipped, NoseToNose, ::testing::Values(Pace::Frames60, Pace::Frames30, Pace::Irregular),
                         [](const ::testing::TestParamInfo<Pace>& info) { return paceName(info.param); });

} // namespace
} // namespace traffic_test
