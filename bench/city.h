#pragma once
// The shipped city for the frame-cost rows (city.cpp): its first gameplay scene with AI cars up
// to a count, and the layout the fair bare-Bullet world is built from (fair_bare.cpp).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "game/session.h"

namespace bench {

/// The street surface of the city: its ground boxes end here.
constexpr float kStreetLevel = 0;
/// Every city row times at least this many cycles of the slowest traffic light.
constexpr float kLightCyclesTimed = 2;

/// Everything physical in the city after its first frame, in world units.
struct CityLayout {
    struct Box {
        engine::Vec3 center;
        engine::Quat rotation;
        engine::Vec3 size;
    };
    struct Wheel {
        engine::Vec3 at; ///< wheel centre in the car's frame, suspension fully out
        float radius, travel, spring, damper;
    };
    struct Car {
        engine::Vec3 position;
        engine::Quat rotation;
        float mass = 1;
        engine::Vec3 centerOfMass{0};
        std::vector<Box> boxes; ///< in the car's frame
        std::vector<Wheel> wheels;
        int rays = 0; ///< obstacle rays a frame (0: no AI, the player's bus)
        float rayLength = 0, rayAngle = 0;
        float upperRayRise = 0;  ///< m above the origin of the second row of rays (0: one row)
        float pathHalfWidth = 0; ///< m from the centre line to the rays along the body's edges (0: none)
        uint32_t rayMask = ~0u;
    };
    std::vector<Box> statics; ///< every static, non-trigger box collider switched on
    std::vector<Car> cars;    ///< every body on wheels, the bus among them
};

/// A game session on the city with `cars` AI cars (its own, and copies of them spread along its
/// roads when it has fewer); the scene is loaded, nothing has started yet.
class CityRun {
public:
    CityRun(int cars, const std::filesystem::path& work);
    ~CityRun();
    engine::World& w() const { return session->world(); }

    /// Switches off the colliders of everything built on the streets (not the ground, not the
    /// stop bars the lights drive); returns how many.
    int buildingsOff();
    /// The countdown stands still (call after the level has started).
    static void stopCountdown();
    /// The failed or the completed panel shows, or the level's manager is gone.
    static bool levelEnded();
    /// The longest cycle of the city's traffic lights, in seconds.
    float lightCycleSeconds() const;
    CityLayout layout() const;

private:
    std::unique_ptr<game::Session> session;
};

} // namespace bench
