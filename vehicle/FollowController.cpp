/*
 * Passes its own transform, the target's and the tuning fields to vehicle::smoothFollow, which
 * does the easing, once per physics step.
 */
#include "vehicle/FollowController.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "vehicle/smooth_follow.h"

void FollowController::FixedUpdate() {
    engine::Transform* t = target.get();
    if (!t) {
        // Required in the scene; it can still go at run time (its object destroyed).
        if (!reported_) engine::Debug::LogError("FollowController on '" + gameObject().path() + "' has no target");
        // Never cleared, so a target lost again later is not logged a second time.
        reported_ = true;
        return;
    }
    // Rotation damping goes before height damping; both are floats, so swapping them would still
    // compile.
    vehicle::smoothFollow(transform(), *t, distance, height, rotationDamping, heightDamping, engine::Time::deltaTime());
}

void FollowController::reflect(engine::TypeBuilder<FollowController>& t) {
    t.field("target", &FollowController::target).required();
    t.field("distance", &FollowController::distance);
    t.field("height", &FollowController::height);
    t.field("rotationDamping", &FollowController::rotationDamping);
    t.field("heightDamping", &FollowController::heightDamping);
}
