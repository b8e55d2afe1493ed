#pragma once
// What moves near the bus's way, as a player judges it by eye: AI cars, walkers, carts, road
// works. Their velocities are measured from their positions frame to frame, their paths predicted
// from what was seen, and from that the speed the bus may head for without touching any of them.

#include <string>
#include <vector>

#include "app/autoplay/world_reading.h"
#include "engine/core/ref.h"

namespace app::autoplay {

/// The bot's vehicle as the hazard checks see it.
struct VehicleShape {
    float halfLength = 4.6f; ///< m
    float halfWidth = 1.35f; ///< m
    float cruise = 13;       ///< m/s on the streets
};

/// One moving (or movable) thing near the roads the bus must not touch.
struct Mover {
    engine::Ref<GameObject> obj;
    Vec3 last{0};
    Vec3 vel{0};
    Vec3 lo{0}, hi{0}; ///< extent of the positions seen
    bool seen = false;
    bool reversesX = false, reversesZ = false; ///< seen turning back on that axis: walks to and fro
    int signX = 0, signZ = 0;                  ///< direction of the last move on that axis
    float halfWidth = 1.4f;                    ///< m
};

class Hazards {
public:
    static constexpr float kGoAccel = 1.25f;   ///< m/s² the bus gains when pulling away
    static constexpr float kBrakeDecel = 3.5f; ///< m/s² the bus is assumed to lose on the brake

    /// Notes every rigid body and route-walker of the level, except `bus` and what it carries.
    void collect(engine::World& world, GameObject& bus);
    /// Call every frame of the level: updates positions, velocities and the to-and-fro extents.
    void observe(engine::World& world);

    /// Speed the bus may head for now: the highest that keeps it clear of everything that moves,
    /// 0 when none does. Also notes whether a car is backing towards the bus in its lane.
    float safeSpeed(const VehicleShape& bus, const Vec3& pos, const Vec3& fwd, float speed);
    /// A car backing towards the bus in its lane, as the last safeSpeed saw.
    bool backingTowards() const { return backOff_; }
    /// What limited the last safeSpeed (for the trace).
    const std::string& blocker() const { return blocker_; }
    /// Nothing within 15 m behind the bus in its lane.
    bool clearBehind(const VehicleShape& bus, const Vec3& pos, const Vec3& fwd) const;

    /// Where a mover will be in `t` s: straight on, or, for one seen walking to and fro, bouncing
    /// between the ends it has been seen at.
    static Vec3 predict(const Mover& m, float t);
    /// The bus's way along the road if it now heads for speed `vc` (m/s) from `v0`: where its
    /// centre is after t s, measured along its heading.
    static float travel(float v0, float vc, float t);

private:
    std::vector<Mover> movers_;
    std::string blocker_;
    bool backOff_ = false;
};

} // namespace app::autoplay
