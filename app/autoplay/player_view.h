#pragma once
// What a player sees of each level, judged from outside after every frame and printed as one
// summary line per level when it is left (the whole-game tests read these lines):
//   view: boarding camera on at doctors, on at patient      (primary: the active camera as each hold starts)
//   view: hints start, fly, drive                            (primary: which level-1 hints were shown)
//   view: line of sight 99.1% of 4123 frames                 (the active camera sees the player's vehicle)
//   view: won level held the vehicle, moved 0.00 m in 16.0 s (primary: from the won panel until left)
// Line of sight is a ray from the active camera to the vehicle's centre against the static world:
// bodies (traffic, walkers, crates) and triggers do not block it.

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace app::autoplay {

class PlayerView {
public:
    explicit PlayerView(std::ostream& out) : out_(out) {}

    /// Call after every frame, with whether the watcher sees the level won.
    void afterFrame(engine::World& world, bool won);
    /// Prints the summary of a level still being watched (the end of a run).
    void finish();

private:
    void startLevel(engine::World& world, engine::Component& manager, bool primary);
    void primaryFrame(engine::World& world, bool won);
    void sightFrame(engine::World& world);

    std::ostream& out_;
    engine::Ref<engine::Component> manager_;
    engine::Ref<engine::GameObject> vehicle_;
    bool primary_ = false;
    bool watching_ = false;
    // Boarding holds: "doctors" / "patient", each with whether the boarding camera showed.
    std::vector<std::string> boardings_;
    bool doctorsHold_ = false, patientHold_ = false;
    std::vector<std::string> hints_;
    long frames_ = 0, seen_ = 0;
    bool wonSeen_ = false;
    engine::Vec3 wonAt_{0};
    double wonTime_ = 0, wonMoved_ = 0, lastTime_ = 0;
};

} // namespace app::autoplay
