#pragma once
// A headless world with the audio service, and generated clips of known length.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace audiotest {

using namespace engine;

class AudioWorld : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();          // the engine alone: these tests link no game code
        Registry::get().resetStatics(); // master volume 1, no pause
        AudioClip::clearAll();
        AudioClip::setAudioFolder({});
        installEngineServices(w);
        // 1 s of a 440 Hz tone and a 0.1 s blip, both at 8 kHz to keep them small.
        tone = AudioClip::generate(
            "tone", 1.0f, [](float t) { return 0.5f * std::sin(2 * 3.14159265f * 440 * t); }, 8000);
        blip = AudioClip::generate(
            "blip", 0.1f, [](float) { return 0.25f; }, 8000);
    }
    void TearDown() override { AudioClip::clearAll(); }

    AudioSystem& audio() { return *w.service<AudioSystem>(); }
    /// A source on its own active object, not playing on awake unless asked.
    AudioSource& source(const char* name, bool playOnAwake = false) {
        GameObject& o = w.createObject(name);
        o.SetActive(false);
        auto* s = o.AddComponent<AudioSource>();
        s->playOnAwake = playOnAwake;
        s->clip = tone;
        o.SetActive(true);
        return *s;
    }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) w.step(dt);
    }
    /// Peak level of `frames` stereo frames mixed at 8 kHz.
    float peak(int count = 800) {
        buf.assign(static_cast<size_t>(count) * 2, 1.0f);
        audio().mix(buf.data(), count, 2, 8000);
        float p = 0;
        for (float v : buf) p = std::max(p, std::abs(v));
        return p;
    }

    World w;
    std::shared_ptr<AudioClip> tone, blip;
    std::vector<float> buf;
};

} // namespace audiotest
