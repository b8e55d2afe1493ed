/*
 * Keeps the list of sounding voices for the game and mixes them into output buffers for the audio
 * thread. At each frame end the voices are advanced, finished ones dropped, and a snapshot with
 * ready-made gains is published. mix() takes over the newest snapshot and plays it with cursors of
 * its own, which run at the output rate between snapshots. Only pending_ is shared, under
 * handoff_; voices_ belongs to the game side, mixing_ and the cursors to the mixer.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
constexpr float kMaxPitch = 3;
// A pitch that is not finite plays as recorded; a negative one becomes 0, which holds the voice in
// place.
float pitchOf(const AudioSource& s) { return std::isfinite(s.pitch) ? std::clamp(s.pitch, 0.0f, kMaxPitch) : 1.0f; }
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
} // namespace

AudioSystem::AudioSystem() {
    voices_.reserve(kMaxVoices + 1);
    retained_.reserve(64);
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::get() {
    World* w = World::current();
    return w ? w->service<AudioSystem>() : nullptr;
}

// --- state -------------------------------------------------------------------------------------

bool AudioSystem::isPlaying(std::string_view clipName) const {
    // One-shots count here as well as clips started by Play.
    for (const Voice& v : voices_)
        if (v.clip && v.clip->name() == clipName && v.source) return true;
    return false;
}

const AudioSystem::Voice* AudioSystem::mainVoice(const AudioSource& s) const {
    // play() removes a source's earlier main voice before adding one, so there is at most one
    // match.
    for (const Voice& v : voices_)
        if (!v.oneShot && v.source.get() == &s) return &v;
    return nullptr;
}

AudioSystem::Voice* AudioSystem::findMain(const AudioSource& s) {
    return const_cast<Voice*>(static_cast<const AudioSystem*>(this)->mainVoice(s));
}

int AudioSystem::oneShotCount(const AudioSource& s) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.oneShot && v.source.get() == &s) ++n;
    return n;
}

// Snapshots carry raw clip pointers, so this list is what keeps a clip alive after its voice has
// gone.
void AudioSystem::retain(const std::shared_ptr<AudioClip>& clip) {
    for (const auto& c : retained_)
        if (c == clip) return;
    retained_.push_back(clip); // once per distinct clip: the mixer may still read it
}

// The reference points into voices_ and holds only until the list next changes.
AudioSystem::Voice& AudioSystem::addVoice() {
    if (voices_.size() >= static_cast<size_t>(kMaxVoices)) {
        // Full: the oldest one-shot makes room (a source's own clip only when nothing else can).
        auto victim = voices_.end();
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (it->oneShot && (victim == voices_.end() || it->id < victim->id)) victim = it;
        // Voices are appended and erasing keeps their order, so the first one is the oldest.
        if (victim == voices_.end()) victim = voices_.begin();
        voices_.erase(victim);
    }
    voices_.emplace_back();
    Voice& v = voices_.back();
    // The mixer matches cursors by id, so a restarted clip, being a new voice, begins at its own
    // start position.
    v.id = nextId_++;
    return v;
}

void AudioSystem::play(AudioSource& s, const std::shared_ptr<AudioClip>& clip, bool oneShot, float volumeScale) {
    if (!clip) return;
    // Done before addVoice(), so restarting a clip in a full list reuses its own place and does
    // not push out another sound.
    if (!oneShot)
        voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                     [&](const Voice& v) { return !v.oneShot && v.source.get() == &s; }),
                      voices_.end());
    retain(clip);
    Voice& v = addVoice();
    v.source = Ref<AudioSource>(&s);
    v.clip = clip;
    v.oneShot = oneShot;
    // There is no upper limit: a scale of 2 doubles the gain.
    v.volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
}

void AudioSystem::stop(AudioSource& s) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source.get() == &s; }),
                  voices_.end());
}

void AudioSystem::seek(AudioSource& s, float seconds) {
    Voice* v = findMain(s);
    if (!v || !std::isfinite(seconds)) return;
    v->time = std::clamp<double>(seconds, 0, v->clip->length());
    // The changed count makes the mixer drop its cursor and start again from the new time.
    ++v->seek;
}

// --- frame -------------------------------------------------------------------------------------

void AudioSystem::onFrameEnd(World& world) {
    // Unscaled time, because the mixer also plays on at real speed whatever the game's time scale
    // is.
    const double dt = world.time().unscaledDeltaTime;
    const bool paused = AudioListener::pause;
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](Voice& v) {
                                     const AudioSource* src = v.source.get();
                                     if (!src || !v.clip || v.clip->samples() == 0) return true;
                                     // The first frame end leaves a fresh voice at its start,
                                     // since the elapsed dt covers time before it was published.
                                     if (v.fresh) {
                                         v.fresh = false;
                                         return false;
                                     }
                                     if (paused) return false;
                                     v.time += dt * pitchOf(*src);
                                     const double len = v.clip->length();
                                     if (v.time < len) return false;
                                     if (v.oneShot || !src->loop) return true; // ended
                                     // Keeps the overshoot: a 1 s clip at 1.03 s goes on from 0.03
                                     // s.
                                     v.time = std::fmod(v.time, len);
                                     return false;
                                 }),
                  voices_.end());
    // Runs during a pause too, since this is how the mixer learns of it.
    publish();
}

void AudioSystem::publish() {
    // Filled outside the lock, which is then held only for the copy.
    Snapshot next;
    next.paused = AudioListener::pause;
    const float master = unit(AudioListener::volume);
    const AudioListener* ears = listener_.get();
    const bool earsOn = ears && ears->isActiveAndEnabled();
    for (const Voice& v : voices_) {
        const AudioSource* src = v.source.get();
        if (!src || !v.clip || next.count >= kMaxVoices) continue;
        MixVoice& m = next.voices[static_cast<size_t>(next.count++)];
        m.id = v.id;
        m.seek = v.seek;
        m.clip = v.clip.get();
        // Read by the mixer only for a new or sought voice; running ones keep their cursor. 0.5 s
        // at 44100 Hz is frame 22050.
        m.startFrame = v.time * v.clip->frequency();
        m.pitch = pitchOf(*src);
        m.loop = !v.oneShot && src->loop;
        const float group = unit(src->mixGroup == "music" ? AudioListener::musicVolume : AudioListener::effectsVolume);
        const float over = src->ignoreListenerVolume ? 1.0f : master;
        // A muted voice stays in the snapshot with zero gain, so the mixer still moves it forward.
        float gain = src->mute ? 0.0f : unit(src->volume) * v.volumeScale * over * group;
        float pan = 0;
        const float blend = unit(src->spatialBlend);
        // Without an active listener a placed source is heard unfaded and centred.
        if (blend > 0 && earsOn) {
            const Vec3 offset = src->transform().position() - ears->transform().position();
            const float d = math::length(offset);
            const float lo = std::max(0.01f, src->minDistance);
            // The clamp below needs hi to be no less than lo, whatever the fields say.
            const float hi = std::max(lo, src->maxDistance);
            const float fade = lo / std::clamp(d, lo, hi); // inverse-distance fade, held beyond maxDistance
            // With minDistance 1 and a distance of 4 the fade is 0.25; a blend of 0.5 then gives a
            // gain factor of 0.625.
            gain *= 1 + (fade - 1) * blend;
            // Too close to the listener there is no usable direction, and the division could be by
            // zero, so pan stays in the middle.
            if (d > 1e-4f) pan = blend * math::clamp(glm::dot(offset / d, ears->transform().right()), -1, 1);
        }
        // Panning only lowers the far side: a pan of 0.25 gives 0.75 left and 1 right.
        m.gainL = gain * (pan > 0 ? 1 - pan : 1);
        m.gainR = gain * (pan < 0 ? 1 + pan : 1);
    }
    std::lock_guard<std::mutex> lock(handoff_);
    // The new number is how mix() tells that there is something to take over.
    next.serial = pending_.serial + 1;
    pending_ = next;
}

// --- mixer -------------------------------------------------------------------------------------

void AudioSystem::mix(float* out, int frames, int channels, int rate) {
    if (!out || frames <= 0 || channels <= 0) return;
    // Cleared first, so each later early return leaves silence in the buffer.
    std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
    {
        // The audio thread must not wait for the game. If the lock is taken, the last snapshot is
        // simply mixed once more.
        std::unique_lock<std::mutex> lock(handoff_, std::try_to_lock);
        if (lock.owns_lock() && pending_.serial != mixing_.serial) {
            mixing_ = pending_;
            lock.unlock();
            // Carry on the cursors of voices that go on; start new (or sought) ones where the
            // game says they are.
            for (int i = 0; i < mixing_.count; ++i) {
                const MixVoice& v = mixing_.voices[static_cast<size_t>(i)];
                Cursor c{v.id, v.seek, v.startFrame, false};
                // Restarting from startFrame at every snapshot would make running voices jump, as
                // game time and output position are never exactly in step.
                for (int k = 0; k < cursorCount_; ++k)
                    if (cursors_[static_cast<size_t>(k)].id == v.id && cursors_[static_cast<size_t>(k)].seek == v.seek)
                        c = cursors_[static_cast<size_t>(k)];
                // Written to a second array because indices shift: when voice 0 ends, voice 1
                // moves to its place while the old cursors are still being searched. Afterwards
                // cursor i belongs to voice i.
                cursorScratch_[static_cast<size_t>(i)] = c;
            }
            cursors_ = cursorScratch_;
            cursorCount_ = mixing_.count;
        }
    }
    if (mixing_.paused || rate <= 0) return;

    for (int i = 0; i < mixing_.count; ++i) {
        const MixVoice& v = mixing_.voices[static_cast<size_t>(i)];
        Cursor& c = cursors_[static_cast<size_t>(i)];
        const AudioClip* clip = v.clip;
        if (c.ended || !clip || clip->samples() == 0) continue;
        // Clip frames per output frame: a 22050 Hz clip on a 44100 Hz output advances by 0.5 at
        // pitch 1.
        const double step = static_cast<double>(clip->frequency()) / rate * v.pitch;
        if (step <= 0) continue;
        if (v.gainL == 0 && v.gainR == 0) {
            // Unheard (muted, volume 0) but still running, so it ends or loops when it would have.
            c.frame += step * frames;
            if (c.frame >= clip->samples()) {
                if (v.loop) c.frame = std::fmod(c.frame, static_cast<double>(clip->samples()));
                else c.ended = true;
            }
            continue;
        }
        const int n = clip->samples();
        const int ch = clip->channels();
        const float* data = clip->data().data();
        for (int f = 0; f < frames; ++f) {
            // Blends two neighbouring frames: cursor 10.25 takes three quarters of frame 10 and
            // one quarter of frame 11. The limit covers a cursor that starts right at the end
            // after a seek.
            const int i0 = std::min(static_cast<int>(c.frame), n - 1);
            // The last frame leads into the first when looping, so the seam is blended too;
            // otherwise it is paired with itself.
            const int i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : i0);
            const float frac = static_cast<float>(c.frame - i0);
            const float* a = data + static_cast<size_t>(i0) * static_cast<size_t>(ch);
            const float* b = data + static_cast<size_t>(i1) * static_cast<size_t>(ch);
            const float left = a[0] + (b[0] - a[0]) * frac;
            // A mono clip feeds both sides; channels past the second are not heard.
            const float right = ch > 1 ? a[1] + (b[1] - a[1]) * frac : left;
            float* o = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
            if (channels == 1) {
                o[0] += 0.5f * (left * v.gainL + right * v.gainR);
            } else {
                // Further output channels stay silent.
                o[0] += left * v.gainL;
                o[1] += right * v.gainR;
            }
            c.frame += step;
            if (c.frame >= n) {
                if (!v.loop) {
                    // The cursor stays ended in later snapshots until the game drops the voice or
                    // seeks.
                    c.ended = true;
                    break;
                }
                c.frame = std::fmod(c.frame, static_cast<double>(n));
            }
        }
    }
    // Limited only after all voices are summed: 0.8 and 0.7 add up to 1.5 and come out as 1.
    for (size_t k = 0, total = static_cast<size_t>(frames) * static_cast<size_t>(channels); k < total; ++k)
        out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

} // namespace engine
