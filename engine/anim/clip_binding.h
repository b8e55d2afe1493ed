#pragma once
// Playing a clip on an object: the clip's tracks bound to what they drive, sampling at a clip
// time, and the events that a stretch of play time passes. Shared by Animator and Animation.

#include <vector>

#include "engine/anim/animation_clip.h"

namespace engine {

class ClipBinding {
public:
    /// Room for `tracks` bound tracks, so that binding later allocates nothing.
    void reserve(size_t tracks) { bound_.reserve(tracks); }
    /// Finds what each track of `clip` drives below `owner`'s object. A track whose object or
    /// component is missing, or whose field cannot be driven, logs one error line naming the
    /// owner and is skipped.
    void bind(const AnimationClip& clip, const Component& owner);
    void unbind() { bound_.clear(); }
    /// Applies every bound track of `clip` (the clip last bound) at `clipTime`. Targets that
    /// were destroyed since binding are skipped.
    void sample(const AnimationClip& clip, float clipTime);

private:
    struct Bound {
        bool ok = false;
        Ref<GameObject> object;
        Ref<Component> component;         // Field tracks
        const FieldInfo* field = nullptr; // Field tracks without an AnimatedFields entry
    };
    std::vector<Bound> bound_; // one per track of the bound clip
};

/// Fires the events of `clip` whose moments lie in the play time (from, to] ([from, to] with
/// `includeStart`), play time counting seconds since the clip started, loops unrolled. Each
/// event calls its method on every enabled component of `owner`'s object that registers it;
/// an event that no component there registers logs one error line. Returns false once `owner`
/// is no longer active and enabled (a call destroyed or deactivated it); the rest is skipped.
bool fireClipEvents(const AnimationClip& clip, double from, double to, bool includeStart, Component& owner);

} // namespace engine
