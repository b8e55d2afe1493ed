/*
 * Turns the bus's pose into control inputs each frame, aiming at one flight point at a time. start
 * loads the route and resets the index, which fly then only moves forward. Gas and brake stay
 * released, so just heading and pitch are controlled.
 */
#include "app/autoplay/pilot.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/core/time.h"

namespace app::autoplay {

void Pilot::start(std::vector<Vec3> route) {
    route_ = std::move(route);
    index_ = 0;
}

void Pilot::fly(PlayerHands& hands, GameObject& bus) {
    if (route_.empty()) return;
    const Vec3 pos = bus.transform().position();
    const Vec3 fwd = bus.transform().forward();
    // A point is passed once the bus is within a few metres across, or beyond it.
    while (index_ + 1 < route_.size()) {
        Vec3 d = route_[index_] - pos;
        const float across = std::hypot(d.x, d.z);
        Vec3 ahead = route_[index_ + 1] - route_[index_];
        // Beyond is judged along the next leg and ignores height, so a point missed by more than 6
        // m is still passed without circling back.
        if (across < 6.0f || glm::dot(Vec3(-d.x, 0, -d.z), Vec3(ahead.x, 0, ahead.z)) > 0) ++index_;
        else break;
    }
    // The loop never passes the last point, so it stays the target.
    const Vec3 target = route_[std::min(index_, route_.size() - 1)];
    const Vec3 to = target - pos;
    const float across = std::hypot(to.x, to.z);
    const double yawErr = angleDiff(headingOf(to), headingOf(fwd));
    const double pitch = deg(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));
    const double climb = std::clamp(deg(std::atan2(to.y, std::max(across, 1.0f))) * 1.5, -25.0, 25.0);
    // Full deflection from 4 degrees of error: a point 10 m up and 100 m away wants about 8.6
    // degrees, so at 6.6 the stick is about half over.
    const float stick = static_cast<float>(std::clamp((climb - pitch) / 4.0, -1.0, 1.0));
    hands.hold("Gas", false);
    hands.hold("Brake", false);
    hands.hold("Right", yawErr > 1.5);
    hands.hold("Left", yawErr < -1.5);
    hands.axis("Roll", "Vertical", stick);
    if (trace_.due())
        std::cerr << "fly t=" << fmt1(engine::Time::time()) << " pos=" << fmt1(pos.x) << "," << fmt1(pos.y) << ","
                  << fmt1(pos.z) << " yawErr=" << fmt1(yawErr) << " pitch=" << fmt1(pitch) << " climb=" << fmt1(climb)
                  << " point=" << index_ << '\n';
}

} // namespace app::autoplay
