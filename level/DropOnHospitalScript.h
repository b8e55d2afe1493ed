#pragma once
// The hospital zone and its watcher, the stop that wins a regular level. Every entry of the
// vehicle adds 1 to GameManager::dropTriggerCounter (hospitalTriggerPlusScript adds more). In the
// first frame that sees the counter at exactly 2, once per scene: the countdown stops, the nurses
// carry the patient in under the boarding camera, the vehicle stays held, the next level unlocks
// (if this was the highest unlocked one, key "unlockBoxSelect" whatever the mode), 250 coins are
// paid and 3 s later ("comPanelTrue", scaled time) the level command "complete" follows.

#include "engine/core/registry.h"

class DropOnHospitalScript : public engine::Component {
public:
    engine::Ref<engine::GameObject> cam1;      ///< boarding camera, found by tag "cam1" on start
    engine::Ref<engine::GameObject> nurse;     ///< the nurses carrying the patient in
    engine::Ref<engine::GameObject> flyButton; ///< the on-screen take-off button
    engine::Ref<engine::GameObject> player;    ///< the vehicle, found by tag "Player" at 0.1 s
    engine::Ref<engine::GameObject> particle;  ///< the hospital zone's marker
    bool oncew = false;                        ///< armed: the stop has not fired yet

    static constexpr int kCoins = 250;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void findPlayer();   ///< scheduled 0.1 s after start
    void comPanelTrue(); ///< scheduled 3 s after the stop fires

    static void reflect(engine::TypeBuilder<DropOnHospitalScript>& t);
};
