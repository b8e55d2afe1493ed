#pragma once
// The first half of the nurses' boarding. When the first nurse group's collider (tag "nurse1")
// enters this trigger, the view cuts to the second camera; 3 s later ("nursesON") the first group
// is replaced by the second and the view returns to the boarding camera. Each entry schedules its
// own "nursesON".

#include "engine/core/registry.h"

class cam2OnScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> cam1;   ///< boarding camera, found by tag "cam1" at 0.03 s
    engine::Ref<engine::GameObject> cam2;   ///< the second boarding camera
    engine::Ref<engine::GameObject> nurse1; ///< the first walking nurse group
    engine::Ref<engine::GameObject> nurse2; ///< the second walking nurse group

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void find();     ///< scheduled 0.03 s after start
    void nursesON(); ///< scheduled 3 s after each "nurse1" entry

    static void reflect(engine::TypeBuilder<cam2OnScript>& t);
};
