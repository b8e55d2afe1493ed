#pragma once
// The city's physical layout in a bare Bullet world (fair_world.cpp): the floor the game's frame
// is measured against. Bullet's own vehicle does the wheels; the AI cars' obstacle rays are cast
// either through the world's ray test, one broadphase walk a ray, as Bullet's samples do, or the
// way a careful Bullet user casts a fan of rays from one place: the broadphase asked once for the
// box of the fan (`aabbTest`), each ray then tested against what it gathered (`rayTestSingle`).
// A careful user may cast a vehicle's wheels the same way, one broadphase query a step.
#include <memory>
#include <string>
#include <vector>

#include "bench/city.h"

namespace bench {

class FairWorld {
public:
    enum class Rays {
        World,         ///< btCollisionWorld::rayTest for every ray, btDefaultVehicleRaycaster for the wheels
        Careful,       ///< one aabbTest per car's fan of obstacle rays; the wheels as in World
        CarefulWheels, ///< Careful, and one aabbTest per vehicle's wheels a step
    };
    /// What the cars did, from the frames after `resetDriveCheck` (the timed ones).
    struct Drive {
        int frames = 0;
        int aiCars = 0;
        int wheels = 0;                                    ///< of the AI cars
        double wheelsInContact = 0;                        ///< of `wheels`, on average over the frames
        double meanSpeedKmh = 0;                           ///< over AI cars and frames
        double meanDistance = 0;                           ///< m driven by an AI car, on average
        double carsThatMoved = 0;                          ///< share of the AI cars that drove at least kMovedMetres
        static constexpr double kMinWheelsInContact = 0.9; ///< share
        static constexpr double kMinMeanSpeedKmh = 5;
        static constexpr double kMinCarsThatMoved = 0.8; ///< share
        static constexpr double kMovedMetres = 10;
        /// The cars stand on their wheels and drive: the world is a fair floor.
        bool drives() const;
        /// Why not, for the bench's output ("" when it drives).
        std::string fault() const;
    };

    FairWorld(const CityLayout& layout, Rays rays);
    ~FairWorld();
    FairWorld(const FairWorld&) = delete;
    FairWorld& operator=(const FairWorld&) = delete;

    /// One 1/60 s frame: the cars' controls, the 0.02 s Bullet steps due, the obstacle rays.
    void frame();
    /// The obstacle rays of this moment cast one way or the other, without stepping: how many
    /// hit and the sum of their hit fractions (both ways must give the same answers).
    struct RayAnswers {
        int rays = 0, hits = 0;
        double fractions = 0;
    };
    RayAnswers castRays(Rays rays);

    void resetDriveCheck();
    Drive drive() const;
    int groundBoxesAsPlane() const { return groundBoxes_; }
    size_t vehicles() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int groundBoxes_ = 0;
};

} // namespace bench
