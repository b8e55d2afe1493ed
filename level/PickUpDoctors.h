#pragma once
// The doctors' pick-up zone and its watcher. Every entry of the vehicle adds 1 to
// GameManager::doctorsTriggerCounter (the zone's one-shot volume, doctorTriggerPlus, adds the
// other). In the first frame that sees the counter at exactly 2 the pick-up fires, once per
// scene: the vehicle is held (kinematic), the boarding camera comes on and the doctors start
// their walk; DocOffScript releases the vehicle when they arrive. A counter that jumps past 2
// between two frames never fires the pick-up.

#include "engine/core/registry.h"

class PickUpDoctors : public engine::Component {
public:
    engine::Ref<engine::GameObject> doctors;      ///< the walking doctors, switched on when it fires
    engine::Ref<engine::GameObject> cam;          ///< boarding camera, found by tag "cam1" at 0.03 s
    engine::Ref<engine::GameObject> player;       ///< the vehicle, found by tag "Player" at 0.06 s
    engine::Ref<engine::GameObject> particles;    ///< effect switched on when it fires
    engine::Ref<engine::GameObject> ownParticles; ///< the zone's marker, switched off when it fires
    bool onced = false;                           ///< armed: the pick-up has not fired yet

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void findPlayer(); ///< scheduled 0.06 s after start
    void findcam();    ///< scheduled 0.03 s after start, before the level manager turns the camera off

    static void reflect(engine::TypeBuilder<PickUpDoctors>& t);
};
