#pragma once
// The second fly-through ring: the same 15 s shot as the first ring (vehicle held, flight speed
// zeroed, this ring hidden, animated camera on, civilians shown). At its end ("CameraActive") the
// player's camera returns and the vehicle flies again; no further ring is shown.

#include <vector>

#include "engine/core/registry.h"

class SecondBusCollider : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Civilion; ///< switched on when the ring is reached
    engine::Ref<engine::GameObject> AnimCam;               ///< the animated camera of the shot
    engine::Ref<engine::GameObject> Mycam;                 ///< the player's normal camera
    engine::Ref<engine::GameObject> SecondRing;            ///< this ring, hidden when reached
    engine::Ref<engine::GameObject> Player;                ///< the vehicle, found by tag "Player" on start

    static constexpr float kShotSeconds = 15;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void CameraActive(); ///< scheduled 15 s after the ring is reached

    static void reflect(engine::TypeBuilder<SecondBusCollider>& t);
};
