/*
 * Adds one per collision entry, skipping a null object or the tag "NotFail"; RunRecorder::begin
 * zeroes the count.
 */
#include "level/RunBumps.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics_types.h"

void RunBumps::OnCollisionEnter(engine::Collision& collision) {
    if (collision.gameObject && collision.gameObject->tag() != "NotFail") ++bumps;
}

void RunBumps::reflect(engine::TypeBuilder<RunBumps>& t) { t.field("bumps", &RunBumps::bumps); }
