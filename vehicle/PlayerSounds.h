#pragma once
// What the player hears of their own vehicle: the engine, whose pitch rises with the speed and
// which takes a higher, lighter voice while the vehicle flies, and a crash when it hits something
// hard. The engine is a looping source on the vehicle; the crash plays once on it. While time
// stands still (the pause and lost panels) the engine is silent, and it comes back on resume.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class PlayerSounds : public engine::Component {
public:
    engine::Ref<engine::AudioSource> engineSound; ///< looping engine source on the vehicle
    std::shared_ptr<engine::AudioClip> crashClip;
    float idlePitch = 0.7f;     ///< at rest
    float topPitch = 1.8f;      ///< at topSpeed and beyond
    float topSpeed = 30;        ///< m/s
    float flightPitch = 1.5f;   ///< base pitch in the air, the speed adds a little
    float flightVolume = 0.35f; ///< the engine's volume in the air (its scene volume on the road)
    float crashSpeed = 4;       ///< m/s of closing speed that makes a crash heard

    void Start() override;
    void Update() override;
    void OnCollisionEnter(engine::Collision& collision) override;

    static void reflect(engine::TypeBuilder<PlayerSounds>& t);

private:
    float roadVolume_ = 1;
};
