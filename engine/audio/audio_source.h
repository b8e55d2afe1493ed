#pragma once
// AudioSource: plays clips from a scene object. AudioListener: where the ears are, plus the two
// process-wide audio controls (master volume and global pause).
//
// Playing state lives in the audio service (AudioSystem) of the source's world; without one the
// calls do nothing and nothing reads as playing.

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

template <class T>
class TypeBuilder;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1; ///< 0..1
    float pitch = 1;  ///< playback speed, 0..3 (1 = as recorded)
    bool loop = false;
    bool playOnAwake = true; ///< start `clip` each time the source becomes enabled on an active object
    float spatialBlend = 0;  ///< 0: plain stereo; 1: fully placed in the world, fading with distance
    bool mute = false;       ///< keeps playing (the position advances) without being heard
    float minDistance = 1;   ///< metres: full volume up to here
    float maxDistance = 500; ///< metres: the fade stops here
    /// Which of the player's volume settings applies: "music", or anything else for effects.
    std::string mixGroup;
    /// Heard whatever the master volume (AudioListener::volume) is, still on its group's volume:
    /// for what must sound over a silenced scene, such as a panel's stinger or a button's click.
    bool ignoreListenerVolume = false;

    /// Starts `clip` from the beginning (restarting it if it plays). Nothing without a clip, or
    /// when the source is disabled or its object inactive.
    void Play();
    /// Stops the clip and every one-shot of this source.
    void Stop();
    /// Plays `c` once on top of whatever plays, at volume x volumeScale; it ends by itself and
    /// does not change `clip`, time or isPlaying. Nothing for a null clip or an inactive source.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    /// `clip` was started by Play (or playOnAwake) and has not ended or been stopped. A global
    /// pause (AudioListener::pause) keeps it true: the clip is held, not ended.
    bool isPlaying() const;
    /// Seconds into the clip started by Play (0 when not playing); set to seek while playing.
    float time() const;
    void setTime(float seconds);
    /// One-shots of this source still sounding.
    int oneShotCount() const;

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<AudioSource>& t);
};

class AudioListener : public Component {
public:
    /// Master volume, 0..1, applied to everything mixed. Lives for the process (not per scene).
    static inline float volume = 1;
    /// Global pause: every source is held where it is and nothing is heard until lifted.
    static inline bool pause = false;

    /// The player's music and effects volumes, 0..1, on top of the master volume. Sources whose
    /// mixGroup is "music" take the first, every other source the second.
    static inline float musicVolume = 1;
    static inline float effectsVolume = 1;

    static float getVolume() { return volume; }
    static void setVolume(float v) { volume = v; }

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<AudioListener>& t);
};

} // namespace engine
