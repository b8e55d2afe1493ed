/*
 * Drives a hazard round a looped route and turns the player's touch into a lost level. Update
 * first makes currentIndex valid, then either moves toward that waypoint or, once close enough,
 * spends the frame advancing the index.
 */
#include "level/WayPoints.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/haptics.h"
#include "level/LostPanelCause.h"
#include "level/mission_steps.h"

namespace math = engine::math;

void WayPoints::Update() {
    const int count = static_cast<int>(wayPoints.size());
    if (count == 0) return;
    if (currentIndex < 0 || currentIndex >= count) {
        // The flag limits the error to one line per component, while the index is repaired each
        // time.
        if (!reportedIndex_)
            engine::Debug::LogError("WayPoints on '" + gameObject().path() + "': currentIndex " +
                                    std::to_string(currentIndex) + " is outside its " + std::to_string(count) +
                                    " waypoints; the route starts again at waypoint 0");
        reportedIndex_ = true;
        currentIndex = 0;
    }
    engine::GameObject* point = wayPoints[static_cast<size_t>(currentIndex)].get();
    if (!point) return;

    engine::Transform& t = transform();
    const engine::Vec3 target = point->transform().position();
    const engine::Vec3 position = t.position();
    // Being outside the radius also means target - position is not zero, so lookRotation gets a
    // real direction.
    if (math::distance(position, target) > kArrivalRadius) {
        const float dt = engine::Time::deltaTime();
        t.setRotation(math::slerp(t.rotation(), math::lookRotation(target - position), dt * kTurnRate));
        t.setPosition(math::moveTowards(position, target, dt * movingSpeed));
    } else {
        // With 3 waypoints the index runs 0, 1, 2, 0.
        currentIndex = currentIndex < count - 1 ? currentIndex + 1 : 0;
    }
}

void WayPoints::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    world().destroy(gameObject());
    // Recorded before the "fail" command, so the cause is in place when the level is lost.
    LostPanelCause::record(LossCause::Hazard);
    engine::Haptics::pulse(engine::HapticEvent::Crash);
    mission::levelCommand("fail");
}

void WayPoints::reflect(engine::TypeBuilder<WayPoints>& t) {
    t.field("wayPoints", &WayPoints::wayPoints);
    t.field("currentIndex", &WayPoints::currentIndex);
    t.field("movingSpeed", &WayPoints::movingSpeed);
}
