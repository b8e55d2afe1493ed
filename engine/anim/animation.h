#pragma once
// Animation (legacy): named clips of keyframed transform, active and field tracks, played one
// at a time by name. Play("LeftWingAnim") starts that clip from its beginning (also when it
// is already playing) and stops any other; what happens at the clip's end is its wrap mode:
// Once holds the last frame and stops, Loop repeats, Clamp holds the last frame and keeps
// playing. Events fire as in Animator.
//
// Advances in the after-every-frame phase on scaled time (a time scale of 0 freezes it).
// With `playAutomatically` the default clip (`clip`) starts each time the component becomes
// enabled; becoming disabled (or the object inactive) stops it, leaving the pose as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip_binding.h"

namespace engine {

class Animation : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string clip;              ///< the default clip's name; may be empty
    bool playAutomatically = true; ///< play `clip` on enable

    /// Plays the default clip; without one, nothing (and one error line).
    void Play();
    /// Plays the clip of that name from its start; an unknown name logs one error line.
    void Play(const std::string& name);
    void Stop();
    bool isPlaying() const { return playing_ >= 0; }
    bool IsPlaying(std::string_view name) const;
    const AnimationClip* GetClip(std::string_view name) const;
    /// Seconds the playing clip has played, not wrapped (0 when stopped).
    float time() const { return playing_ >= 0 ? static_cast<float>(playTime_) : 0.0f; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void reflect(TypeBuilder<Animation>& t);

private:
    void playByName(std::string name) { name.empty() ? Play() : Play(name); }
    void stopByName() { Stop(); }
    void playIndex(int index);

    int playing_ = -1;
    double playTime_ = 0;
    bool fresh_ = false;
    uint64_t playSerial_ = 0; // counts Play calls, so an event's Play survives the end of a clip
    ClipBinding binding_;
};

} // namespace engine
