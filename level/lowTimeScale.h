#pragma once
// A slow-motion zone: while a "Player" collider is inside, the game runs at time scale 0.3 and the
// fixed camera (tag "cam") replaces the normal one. The first "Player" collider to leave restores
// time scale 1 and the normal camera. The fixed camera must be active at load: it is found at
// 0.01 s and switched off at 0.02 s.

#include "engine/core/registry.h"

class lowTimeScale : public engine::Component {
public:
    engine::Ref<engine::GameObject> staticCam; ///< the fixed camera, found by tag "cam"
    engine::Ref<engine::GameObject> mainCam;   ///< the normal camera

    static constexpr float kSlowScale = 0.3f;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void findStaticCam(); ///< scheduled 0.01 s after start
    void OffStaticCam();  ///< scheduled 0.02 s after start

    static void reflect(engine::TypeBuilder<lowTimeScale>& t);
};
