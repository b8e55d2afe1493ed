#pragma once
// The gun of a vehicle, driven by two on-screen buttons: FireOn plays the shot sound once (at
// half volume) and starts the six muzzle effects; FireOff stops the effects and lets the sound
// play out.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/fx/particles.h"

class fire : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> dust;
    engine::Ref<engine::ParticleSystem> dust1;
    engine::Ref<engine::ParticleSystem> dust2;
    engine::Ref<engine::ParticleSystem> dust3;
    engine::Ref<engine::ParticleSystem> dust4;
    engine::Ref<engine::ParticleSystem> dust5;
    engine::Ref<engine::AudioSource> au;    ///< plays the shot
    std::shared_ptr<engine::AudioClip> gun; ///< the shot sound

    void FireOn();
    void FireOff();

    static void reflect(engine::TypeBuilder<fire>& t);
};
