#include "app/autoplay/driver.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/NewCarController.h"

namespace app::autoplay {

DriverSettings DriverSettings::forFlow(bool alternate) {
    DriverSettings s;
    if (alternate) {
        // The garage cars: about 4.5 x 2 m.
        s.shape.halfLength = 2.5f;
        s.shape.halfWidth = 1.05f;
        // Their routes turn at right angles at junctions: turn in early, at corner speed.
        s.shape.cruise = 15;
        s.turnIn = 7;
    }
    return s;
}

void Driver::start(engine::World& world, GameObject& vehicle, std::vector<Vec3> route) {
    hazards_.collect(world, vehicle);
    route_ = std::move(route);
    segStart_ = vehicle.transform().position();
    index_ = 0;
}

void Driver::drive(PlayerHands& hands, GameObject& bus, engine::Rigidbody& body, const NewCarController* car) {
    const Vec3 pos = bus.transform().position();
    Vec3 fwd = bus.transform().forward();
    fwd.y = 0;
    if (glm::length(fwd) < 1e-3f) return;
    fwd = glm::normalize(fwd);
    const float speed = glm::dot(body.velocity(), fwd);

    // Advance along the route: a point is reached when the bus is beside or past it.
    while (index_ < route_.size()) {
        const Vec3 a = index_ == 0 ? segStart_ : route_[index_ - 1];
        Vec3 seg = route_[index_] - a;
        seg.y = 0;
        const float len = glm::length(seg);
        const Vec3 rel = pos - a;
        const float early = index_ + 1 < route_.size() ? std::max(1.0f, settings_.turnIn) : 1.0f;
        if (len < 0.1f || glm::dot(Vec3(rel.x, 0, rel.z), seg / len) >= len - early) ++index_;
        else break;
    }
    if (index_ >= route_.size()) {
        // End of the road: stand and wait (for the fly button, normally).
        hands.hold("Gas", false);
        hands.hold("Left", false);
        hands.hold("Right", false);
        hands.hold("Brake", std::abs(speed) > 0.3f);
        return;
    }
    // Steering: pure pursuit of a point some way down the current leg.
    const Vec3 a = index_ == 0 ? segStart_ : route_[index_ - 1];
    const Vec3 b = route_[index_];
    Vec3 seg = b - a;
    seg.y = 0;
    const float len = std::max(0.1f, glm::length(seg));
    const Vec3 dir = seg / len;
    const float s = glm::dot(Vec3(pos.x - a.x, 0, pos.z - a.z), dir);
    const float look = 9.0f + 0.6f * std::max(0.0f, speed);
    const Vec3 aim = a + dir * std::min(len, s + look);
    const double err = angleDiff(headingOf(aim - pos), headingOf(fwd));
    const double wantSteer = std::clamp(err * 1.6, -20.0, 20.0);
    const double steer = car ? car->WheelFL ? car->WheelFL->steerAngle : 0.0 : 0.0;
    hands.hold("Right", steer < wantSteer - 1.0);
    hands.hold("Left", steer > wantSteer + 1.0);

    // Speed: cruise, slow for the end of the road, and keep clear of everything that moves.
    const float remaining = (len - s) + routeLength(index_);
    float target = std::min(settings_.shape.cruise, 3.0f + 0.35f * remaining);
    if (settings_.turnIn > 0 && index_ + 1 < route_.size()) {
        // A corner ahead: be down to the corner speed where the turn begins.
        constexpr float kCornerSpeed = 6, kCornerDecel = 2.5f;
        const float before = std::max(0.0f, len - s - settings_.turnIn);
        target = std::min(target, std::sqrt(kCornerSpeed * kCornerSpeed + 2 * kCornerDecel * before));
    }
    if (std::abs(err) > 25) target = std::min(target, 5.0f);
    if (heed_) target = std::min(target, hazards_.safeSpeed(settings_.shape, pos, fwd, speed));
    if (trace_.due())
        std::cerr << "drive t=" << fmt1(engine::Time::time()) << " pos=" << fmt1(pos.x) << "," << fmt1(pos.y) << ","
                  << fmt1(pos.z) << " v=" << fmt1(speed) << " target=" << fmt1(target) << " err=" << fmt1(err)
                  << " steer=" << fmt1(steer) << " leg=" << index_ << " blocker=" << hazards_.blocker() << '\n';
    // Blocked for a while from a standstill (a cart sweeping to and fro leaves gaps too short
    // to pull away into): back up for a run-up, unless something is close behind.
    const double now = engine::Time::time();
    if (heed_ && target < 0.5f && std::abs(speed) < 0.5f && !hazards_.backingTowards()) {
        if (stuckSince_ < 0) stuckSince_ = now;
        if (now - stuckSince_ > 3 && runUpUntil_ < now && hazards_.clearBehind(settings_.shape, pos, fwd)) {
            runUpUntil_ = now + 3.5;
            stuckSince_ = -1;
        }
    } else if (target >= 0.5f) {
        stuckSince_ = -1;
    }
    if (runUpUntil_ > now && !hazards_.clearBehind(settings_.shape, pos, fwd)) runUpUntil_ = 0;
    if (runUpUntil_ > now && target < 0.5f) {
        hands.hold("Brake", false);
        hands.hold("Gas", false);
        hands.hold("Reverse", speed > -3.0f);
        return;
    }
    runUpUntil_ = 0;
    if (hazards_.backingTowards() && heed_) {
        hands.hold("Brake", false);
        hands.hold("Gas", false);
        hands.hold("Reverse", speed > -4.0f);
        return;
    }
    hands.hold("Reverse", false);
    const bool brake = target < 0.5f || speed > target + 2.5f;
    hands.hold("Brake", brake);
    hands.hold("Gas", !brake && speed < target - 0.3f);
}

float Driver::routeLength(size_t from) const {
    float l = 0;
    for (size_t i = from + 1; i < route_.size(); ++i) {
        Vec3 d = route_[i] - route_[i - 1];
        d.y = 0;
        l += glm::length(d);
    }
    return l;
}

} // namespace app::autoplay
