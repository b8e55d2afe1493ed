#pragma once
// Counts the knocks a run's vehicle took that did not end it: every collision with something
// that is not part of the road ("NotFail"). The run's recorder puts it on the player's vehicle;
// it only counts and changes nothing of the vehicle or the world.

#include "engine/core/registry.h"

class RunBumps : public engine::Component {
public:
    int bumps = 0;

    void OnCollisionEnter(engine::Collision& collision) override;

    static void reflect(engine::TypeBuilder<RunBumps>& t);
};
