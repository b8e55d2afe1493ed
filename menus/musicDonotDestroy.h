#pragma once
// The background music that plays across every screen. The first copy to load survives every
// later scene load; a screen that brings its own copy finds two objects tagged "music" and its
// copy removes itself, so exactly one music source plays and the track runs on without a
// restart. The volume is lowered while the scene with build index 5 is loaded.

#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

class musicDonotDestroy : public engine::Component {
public:
    engine::Ref<engine::AudioSource> music; ///< the background music source (on this object)

    void Awake() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<musicDonotDestroy>& t);
};
