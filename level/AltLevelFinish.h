#pragma once
// The finish of an alternate-flow level: a trigger volume at the level's goal. The vehicle
// (tag "Player") entering it completes the level: CompAndfail::CompCounter = 1, which the level
// manager (GameManagers) turns into the complete panel 5 s later; the vehicle is held still
// (kinematic) there until the scene is left, and the level's clock (the Animation of the level
// object above it, and the HUD count-downs under that) stops. Entering again changes nothing.

#include "engine/core/registry.h"

class AltLevelFinish : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<AltLevelFinish>& t);
};
