#pragma once
// The patient zone and its watcher. Every entry of the vehicle adds 1 to
// GameManager::triggerCounter (the zone's one-shot volume, playerTriggerScript, adds the other).
// In the first frame that sees the counter at exactly 2 the stop fires, once per scene: the first
// nurse group starts carrying the patient aboard, the boarding camera comes on, the vehicle is
// held, the take-off button is hidden and the hospital marker appears. The nurses' boarding
// (cam2OnScript, NursesOffScript) then releases the vehicle.

#include "engine/core/registry.h"

class PatientOnBusScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> nurses1;          ///< first nurse group, with the patient
    engine::Ref<engine::GameObject> cam1;             ///< boarding camera, found by tag "cam1" on start
    engine::Ref<engine::GameObject> player;           ///< the vehicle, found by tag "Player" at 0.1 s
    engine::Ref<engine::GameObject> parkParticle;     ///< the zone's parking marker
    engine::Ref<engine::GameObject> flyButton;        ///< the on-screen take-off button
    engine::Ref<engine::GameObject> hospialParticles; ///< hospital marker: hidden at 0.1 s, shown on firing
    bool once = false;                                ///< armed: the stop has not fired yet

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void findPlayer(); ///< scheduled 0.1 s after start

    static void reflect(engine::TypeBuilder<PatientOnBusScript>& t);
};
