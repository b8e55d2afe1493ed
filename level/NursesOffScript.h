#pragma once
// The end of the nurses' boarding. The second nurse group's collider (tag "nurse2") entering this
// trigger ends the scene: both groups and both boarding cameras go off, the vehicle drives again
// and the take-off button appears (with the take-off hint in level 1). In level 1 a collider
// tagged "asdf" entering it shows the hint to switch back to driving.

#include "engine/core/registry.h"

class NursesOffScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> nurse1;
    engine::Ref<engine::GameObject> nurse2;
    engine::Ref<engine::GameObject> cam1;
    engine::Ref<engine::GameObject> cam2;
    engine::Ref<engine::GameObject> flyButton; ///< the on-screen take-off button
    engine::Ref<engine::GameObject> player;    ///< the vehicle

    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<NursesOffScript>& t);
};
