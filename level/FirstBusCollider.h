#pragma once
// The first fly-through ring. The vehicle entering it starts a 15 s camera shot: the vehicle is
// held (kinematic) with its flight speed zeroed, the ring goes, the animated camera replaces the
// player's camera and the civilians appear. At the end ("CameraActive", scaled time) the player's
// camera returns, the second ring appears and the vehicle flies again. Each entry starts its own
// shot.

#include <vector>

#include "engine/core/registry.h"

class FirstBusCollider : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Civilion; ///< switched on when the ring is reached
    engine::Ref<engine::GameObject> AnimCam;               ///< the animated camera of the shot
    engine::Ref<engine::GameObject> Mycam;                 ///< the player's normal camera
    engine::Ref<engine::GameObject> FirstRing;             ///< hidden when reached
    engine::Ref<engine::GameObject> SecondRing;            ///< shown when the shot ends
    engine::Ref<engine::GameObject> Player;                ///< the vehicle, found by tag "Player" at 0.2 s

    static constexpr float kShotSeconds = 15;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void FindPlayer();   ///< scheduled 0.2 s after start
    void CameraActive(); ///< scheduled 15 s after the ring is reached

    static void reflect(engine::TypeBuilder<FirstBusCollider>& t);
};
