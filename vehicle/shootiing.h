#pragma once
// Sits on a gun's particle effect (with sendCollisionMessages on). A particle hitting an object
// tagged exactly "Box" pushes it away from the gun (300 N over the next physics step) and sets
// it on fire when it has a rigid body; every such hit plays the hit sound and removes the
// target 1.5 s later. Each further hit in that time repeats all of it.
//
// The fire copies come from a pool filled at Start, so a hit in play builds no object (a fire
// copy burns on for good, so each hit takes a fresh one; past the pool's size hits spawn more).

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object_pool.h"
#include "engine/core/registry.h"

class shootiing : public engine::Component {
public:
    /// The fire effect spawned on a hit target. May be a hidden object of the scene: the copy
    /// is switched on.
    engine::Ref<engine::GameObject> fire_;
    engine::Ref<engine::AudioSource> au_;    ///< plays the hit sound
    std::shared_ptr<engine::AudioClip> gun1; ///< the hit sound
    /// Fire copies made ready at Start: the shipped marksman post's five crates take about 20.
    int firePool = 32;

    void Start() override;
    void OnParticleCollision(engine::GameObject& other) override;
    /// Destroys this component's own object at once.
    void blast();

    static void reflect(engine::TypeBuilder<shootiing>& t);

    /// Fire copies held, burning or ready (tests).
    int fireCopiesHeld() const { return fires_.size(); }

private:
    engine::ObjectPool fires_;
    std::string line_; // the log line being built, kept so a hit allocates nothing once grown
};
