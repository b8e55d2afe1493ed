/*
 * Plays one clip at a time, tracked by its index in clips. Both Play forms end in playIndex, which
 * restarts the time, binds the clip's tracks and samples time 0. LateUpdate then advances the
 * time, samples the pose and fires the events, in that order. A playing_ of -1 means stopped;
 * Stop, OnDisable and the end of a Once clip all set it and unbind.
 */
#include "engine/anim/animation.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void Animation::reflect(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips);
    t.field("clip", &Animation::clip);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.method("Play", &Animation::playByName); // "" plays the default clip
    t.method("Stop", &Animation::stopByName);
}

const AnimationClip* Animation::GetClip(std::string_view name) const {
    for (const auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::IsPlaying(std::string_view name) const {
    // playing_ is only an index, so the size check covers a clips list that shrank after Play.
    return playing_ >= 0 && static_cast<size_t>(playing_) < clips.size() && clips[playing_].name == name;
}

void Animation::Awake() {
    size_t most = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        most = std::max(most, clips[i].tracks.size());
        for (size_t k = 0; k < i; ++k)
            if (clips[k].name == clips[i].name)
                Debug::LogError("Animation on '" + gameObject().path() + "': two clips named '" + clips[i].name +
                                "'; Play finds the first");
    }
    binding_.reserve(most);
}

void Animation::OnEnable() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::OnDisable() {
    playing_ = -1;
    binding_.unbind();
}

void Animation::Play() {
    if (clip.empty()) {
        Debug::LogError("Animation on '" + gameObject().path() + "': no default clip to play");
        return;
    }
    Play(clip);
}

void Animation::Play(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            playIndex(static_cast<int>(i));
            return;
        }
    Debug::LogError("Animation on '" + gameObject().path() + "': no clip '" + name + "'");
}

void Animation::Stop() {
    playing_ = -1;
    playTime_ = 0;
    binding_.unbind();
}

void Animation::playIndex(int index) {
    playing_ = index;
    playTime_ = 0;
    // Stays set until the first LateUpdate in which time moves, which passes it on as
    // includeStart; frozen frames do not use it up.
    fresh_ = true;
    ++playSerial_;
    const AnimationClip& c = clips[index];
    binding_.bind(c, *this);
    binding_.sample(c, 0); // the first frame shows at once, even while time is frozen
}

void Animation::LateUpdate() {
    if (playing_ < 0 || static_cast<size_t>(playing_) >= clips.size()) return;
    const float dt = world().time().deltaTime;
    if (!(dt > 0)) return;
    const AnimationClip& c = clips[playing_];
    const double from = playTime_;
    playTime_ += dt;
    const bool includeStart = fresh_;
    fresh_ = false;
    // Decided before the events run, because an event that calls Play resets playTime_. A Clamp
    // clip of length 2 never ends here: it holds its pose at 2 while playTime_ runs on to 3.
    const bool ends = c.wrap == WrapMode::Once && playTime_ >= c.length;
    const uint64_t serial = playSerial_;
    binding_.sample(c, c.clipTime(playTime_));
    // On false, no member is touched again.
    if (!fireClipEvents(c, from, playTime_, includeStart, *this)) return;
    // An event may have started a clip; that one plays on.
    if (ends && serial == playSerial_) {
        playing_ = -1;
        binding_.unbind();
    }
}

} // namespace engine
