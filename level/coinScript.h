#pragma once
// A coin on the road: it spins 4 degrees a frame about its own y axis; the vehicle taking it
// switches it off, pays 10 coins and plays the pick-up sound on `coinSound`, which must sit on an
// object that stays active (the coin is already off when the sound starts).

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"

class coinScript : public engine::Component {
public:
    engine::Ref<engine::AudioSource> coinSound;   ///< plays the pick-up sound
    std::shared_ptr<engine::AudioClip> coinClick; ///< the pick-up sound

    static constexpr int kCoins = 10;
    static constexpr float kSpinPerFrame = 4; ///< degrees per frame, not per second

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void reflect(engine::TypeBuilder<coinScript>& t);
};
