#pragma once
// The audio service of a world. It keeps what is playing on the main thread (headless it is the
// whole of audio, so tests can read it), advances play positions with unscaled frame time (audio
// keeps time while the game is paused by timeScale 0), and hands a snapshot to the mixer at the
// end of every frame.
//
// Threading: everything but mix() is main-thread only. mix() may run on an audio device thread;
// it takes the newest snapshot only when it can do so without waiting (try-lock), never
// allocates, and keeps its own play cursors so the sound runs on smoothly between snapshots.
// The app must stop calling mix() (close the device) before the world is destroyed.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"

namespace engine {

class AudioSystem : public WorldService {
public:
    static constexpr int kMaxVoices = 64; ///< beyond this a new sound replaces the oldest one-shot

    /// One sound playing: the clip a source plays (oneShot false) or one of its one-shots.
    struct Voice {
        uint32_t id = 0;   ///< increases with every start; also orders voices by age
        uint32_t seek = 0; ///< bumped when the position jumps, so the mixer follows
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;
        double time = 0; ///< seconds into the clip
        float volumeScale = 1;
        bool oneShot = false;
        bool fresh = true; ///< started this frame: its position starts advancing next frame
    };

    AudioSystem();
    ~AudioSystem() override;

    /// The audio service of the current world (null without one).
    static AudioSystem* get();

    // --- what tests and tools read -----------------------------------------------------------------
    const std::vector<Voice>& voices() const { return voices_; }
    /// Some voice plays the clip of that name.
    bool isPlaying(std::string_view clipName) const;
    /// The source's own clip voice (not a one-shot), or null.
    const Voice* mainVoice(const AudioSource& s) const;
    int oneShotCount(const AudioSource& s) const;

    // --- used by AudioSource / AudioListener -------------------------------------------------------
    void play(AudioSource& s, const std::shared_ptr<AudioClip>& clip, bool oneShot, float volumeScale);
    void stop(AudioSource& s);
    void seek(AudioSource& s, float seconds);
    void setListener(AudioListener* l) { listener_ = Ref<AudioListener>(l); }
    const AudioListener* listener() const { return listener_.get(); }

    // --- the frame ----------------------------------------------------------------------------------
    void onFrameEnd(World& world) override; ///< advance positions, drop ended sounds, publish
    /// Hands the current state to the mixer now (the frame end does this every frame).
    void publish();

    // --- the device side (any thread) ---------------------------------------------------------------
    /// Mixes `frames` frames of `channels` interleaved floats at `rate` Hz into `out`
    /// (overwriting it). Silence while paused or with nothing playing. No allocation, no waiting.
    void mix(float* out, int frames, int channels, int rate);

private:
    struct MixVoice {
        uint32_t id = 0, seek = 0;
        const AudioClip* clip = nullptr; // kept alive by retained_
        double startFrame = 0;           // where to start when the mixer first sees the voice
        float pitch = 1;
        float gainL = 0, gainR = 0;
        bool loop = false;
    };
    struct Snapshot {
        std::array<MixVoice, kMaxVoices> voices{};
        int count = 0;
        bool paused = false;
        uint64_t serial = 0;
    };
    struct Cursor {
        uint32_t id = 0, seek = 0;
        double frame = 0;
        bool ended = false;
    };

    Voice* findMain(const AudioSource& s);
    Voice& addVoice();
    void retain(const std::shared_ptr<AudioClip>& clip);

    std::vector<Voice> voices_;
    uint32_t nextId_ = 1;
    Ref<AudioListener> listener_;
    std::vector<std::shared_ptr<AudioClip>> retained_; // every clip a snapshot may point at

    std::mutex handoff_;
    Snapshot pending_; // written by publish() under handoff_
    // Mixer-side state, touched only inside mix().
    Snapshot mixing_;
    std::array<Cursor, kMaxVoices> cursors_{};
    std::array<Cursor, kMaxVoices> cursorScratch_{};
    int cursorCount_ = 0;
};

} // namespace engine
