#pragma once
// A hazard of an alternate-flow level: a solid obstacle the vehicle crashes into, or a trigger
// volume it must not enter (water, a drop). The vehicle (tag "Player") touching it loses the
// level: CompAndfail::FailCounter = 1, which the level manager (GameManagers) turns into the fail
// panel 5 s later, unless the level was already completed.

#include "engine/core/registry.h"

class AltLevelCrash : public engine::Component {
public:
    void OnCollisionEnter(engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<AltLevelCrash>& t);
};
