#pragma once
// The driver: follows a level's route on the ground by the touch controls, at a speed that
// keeps clear of what moves near it (hazards.h), and works itself loose when boxed in.

#include <vector>

#include "app/autoplay/hazards.h"
#include "app/replay.h"

class NewCarController;
namespace engine {
class Rigidbody;
}

namespace app::autoplay {

/// How the vehicle of a flow is driven.
struct DriverSettings {
    VehicleShape shape;
    /// m before a corner of the route at which the bot steers into the next leg (0: at the
    /// corner, as the bus's routes of the primary flow are laid out for).
    float turnIn = 0;

    /// The bus of the primary flow, or the garage cars of the alternate one.
    static DriverSettings forFlow(bool alternate);
};

/// A trace line every 30 frames on stderr while SKYBUS_AUTOPLAY_TRACE is set.
struct Trace {
    bool on = false;
    long frame = 0;
    bool due() { return on && (frame++ % 30) == 0; }
};

class Driver {
public:
    Driver(DriverSettings settings, Trace& trace) : settings_(settings), trace_(trace) {}

    /// A level starts: drive through `route` from where `vehicle` stands, noting what moves on it.
    void start(engine::World& world, GameObject& vehicle, std::vector<Vec3> route);
    /// `heed` false: ignore the traffic (the bot's hazard mistake).
    void heedTraffic(bool heed) { heed_ = heed; }
    /// Call every frame of the level, before deciding.
    void observe(engine::World& world) { hazards_.observe(world); }
    /// One frame at the wheel: steering, gas, brake and reverse. At the end of the route the
    /// vehicle stands.
    void drive(PlayerHands& hands, GameObject& vehicle, engine::Rigidbody& body, const NewCarController* car);

private:
    /// The route's length from point `from` to its end (m, on the ground).
    float routeLength(size_t from) const;

    DriverSettings settings_;
    Trace& trace_;
    bool heed_ = true;
    Hazards hazards_;
    std::vector<Vec3> route_;
    Vec3 segStart_{0};
    size_t index_ = 0;       ///< the route point being driven to
    double stuckSince_ = -1; ///< game time the bus has stood blocked since (-1: it has not)
    double runUpUntil_ = 0;  ///< game time a backing run-up ends
};

} // namespace app::autoplay
