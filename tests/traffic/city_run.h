#pragma once
// The shipped level scene of either flow with its traffic, run the way a player's device runs
// it: the chosen vehicle, level 1, the countdown stopped, and frames of 1/60 s, 1/30 s or a
// seeded irregular 10-50 ms with a 100 ms hitch right after the load.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/session.h"
#include "traffic/ISMART.h"

namespace traffic_test {

enum class Pace { Frames60, Frames30, Irregular };

inline const char* paceName(Pace p) {
    switch (p) {
    case Pace::Frames60: return "60fps";
    case Pace::Frames30: return "30fps";
    case Pace::Irregular: return "irregular";
    }
    return "?";
}

/// Frame times of one run: fixed, or seeded 10-50 ms with a 100 ms hitch as the first frame.
class FrameClock {
public:
    explicit FrameClock(Pace pace, unsigned seed = 21) : pace_(pace), rng_(seed) {}
    float next() {
        switch (pace_) {
        case Pace::Frames60: return 1.0f / 60;
        case Pace::Frames30: return 1.0f / 30;
        case Pace::Irregular:
            if (first_) {
                first_ = false;
                return 0.1f;
            }
            return std::uniform_real_distribution<float>(0.010f, 0.050f)(rng_);
        }
        return 1.0f / 60;
    }

private:
    Pace pace_;
    std::mt19937 rng_;
    bool first_ = true;
};

/// Records every AI car that collides with the object it sits on.
class TouchProbe : public engine::Component {
public:
    void OnCollisionEnter(engine::Collision& c) override {
        engine::GameObject* other = c.gameObject;
        if (other && other->GetComponent<ISMART>()) touchedBy.push_back(other->path());
    }
    static void reflect(engine::TypeBuilder<TouchProbe>&) {}

    std::vector<std::string> touchedBy;
};

/// One level scene of one flow, entered with `vehicle` chosen (primary: bus 0 or 1; alternate:
/// garage car 1 to 6) and `level` picked.
class CityRun {
public:
    CityRun(const std::string& flow, int vehicle, int level = 1);

    engine::World& world() { return session_.world(); }
    bool primary() const { return primary_; }
    /// The chosen vehicle (active after the first frame).
    engine::GameObject* player();
    /// Every AI car of the scene, in scene order.
    const std::vector<ISMART*>& cars() const { return cars_; }
    /// Runs frames of the clock's times until `seconds` of game time passed; the countdown is
    /// held after every frame.
    void run(FrameClock& clock, double seconds);
    double clock() const { return time_; }
    /// True once the level shows its lost outcome or has one scheduled.
    bool lost();
    /// Moves the player's vehicle onto a straight of the AI ring road, in its lane and facing its
    /// way, as far from the junctions as the road goes, at rest; its brake is held from now on and
    /// a probe records every AI car that touches it. Null when the scene has no such road.
    TouchProbe* parkPlayerInLane();
    /// Moves the player's vehicle to (x, z) facing `yawDegrees` (0 north, +Z), at rest, with its
    /// brake held from now on; a probe records every AI car that touches it.
    TouchProbe* standPlayerAt(float x, float z, float yawDegrees);

private:
    void holdCountdown();

    engine::LogCapture log_;
    game::Session session_;
    bool primary_;
    int vehicle_;
    int level_;
    double time_ = 0;
    std::vector<ISMART*> cars_;
};

} // namespace traffic_test
