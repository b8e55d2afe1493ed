#pragma once
// The pilot: flies the bus through a level's flight points by the yaw buttons and the pitch
// stick, climbing or sinking towards each point in turn.

#include <vector>

#include "app/autoplay/driver.h"

namespace app::autoplay {

class Pilot {
public:
    explicit Pilot(Trace& trace) : trace_(trace) {}

    /// A level starts: fly through `route` (may be empty where the level has no flight).
    void start(std::vector<Vec3> route);
    /// One frame at the stick (hands off without a route).
    void fly(PlayerHands& hands, GameObject& bus);

private:
    Trace& trace_;
    std::vector<Vec3> route_;
    size_t index_ = 0; ///< the flight point being flown to
};

} // namespace app::autoplay
