/*
 * Passes the calls of scene components on to the audio service of their world. The source holds
 * only settings; what is playing, and how far, is asked of the service each time, and without a
 * service the calls have no effect and read as not playing. Enabling a source may start its clip
 * and disabling it stops all its voices, while listeners register and withdraw themselves the same
 * way.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"

namespace engine {

namespace {
AudioSystem* systemOf(const Component& c) { return c.world().service<AudioSystem>(); }
} // namespace

void AudioSource::Play() {
    // The active check has to be here, because the service itself refuses only a null clip.
    if (!clip || !isActiveAndEnabled()) return;
    if (AudioSystem* sys = systemOf(*this)) sys->play(*this, clip, false, 1);
}

void AudioSource::Stop() {
    if (AudioSystem* sys = systemOf(*this)) sys->stop(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c || !isActiveAndEnabled()) return;
    if (AudioSystem* sys = systemOf(*this)) sys->play(*this, c, true, volumeScale);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* sys = systemOf(*this);
    return sys && sys->mainVoice(*this);
}

float AudioSource::time() const {
    const AudioSystem* sys = systemOf(*this);
    const AudioSystem::Voice* v = sys ? sys->mainVoice(*this) : nullptr;
    // The service moves this time on at the end of a frame, so between seeks it reads the same
    // throughout a frame.
    return v ? static_cast<float>(v->time) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (AudioSystem* sys = systemOf(*this)) sys->seek(*this, seconds);
}

int AudioSource::oneShotCount() const {
    const AudioSystem* sys = systemOf(*this);
    return sys ? sys->oneShotCount(*this) : 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// Ends the one-shots too, not just the main clip.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.field("mute", &AudioSource::mute);
    t.field("minDistance", &AudioSource::minDistance);
    t.field("maxDistance", &AudioSource::maxDistance);
    t.field("mixGroup", &AudioSource::mixGroup);
    t.field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
    t.method("Play", &AudioSource::Play);
    t.method("Stop", &AudioSource::Stop);
}

void AudioListener::OnEnable() {
    if (AudioSystem* sys = systemOf(*this)) sys->setListener(this);
}

void AudioListener::OnDisable() {
    AudioSystem* sys = systemOf(*this);
    // Another listener may have registered since. If A and then B were enabled, disabling A must
    // leave B in place.
    if (sys && sys->listener() == this) sys->setListener(nullptr);
}

void AudioListener::reflect(TypeBuilder<AudioListener>& t) {
    // Static fields: a change here affects all listeners and worlds in the process.
    t.staticField("volume", &AudioListener::volume);
    t.staticField("pause", &AudioListener::pause);
}

} // namespace engine
