/*
 * Plays a clip on live objects: it resolves the clip's tracks to objects, components and fields,
 * writes curve values into them, and calls the methods of clip events. bind() has to run before
 * sample() with the same clip, because entry i of bound_ belongs to track i. Sampling takes a time
 * inside the clip, while events take unwrapped play time and work out the loop passes themselves.
 * Targets are held through Ref and tested before each use, since game code may destroy them in
 * between.
 */
#include "engine/anim/clip_binding.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

namespace {

// Builds the start of an error line, such as "Animator on 'Menu/Panel', clip 'fade'". An unnamed
// clip leaves out the last part.
std::string ownerText(const Component& owner, const AnimationClip& clip) {
    std::string s = owner.typeName() + " on '" + owner.gameObject().path() + "'";
    if (!clip.name.empty()) s += ", clip '" + clip.name + "'";
    return s;
}

} // namespace

void ClipBinding::bind(const AnimationClip& clip, const Component& owner) {
    bound_.clear();
    GameObject& root = owner.gameObject();
    for (const AnimationTrack& t : clip.tracks) {
        // The entry is added before anything is looked up, so a skipped track still takes its slot
        // and later tracks keep matching indices.
        Bound& b = bound_.emplace_back();
        GameObject* obj = &root;
        if (!t.path.empty()) {
            // The path is looked up below the owner's object; an empty path means that object
            // itself.
            Transform* tr = root.transform().Find(t.path);
            obj = tr ? &tr->gameObject() : nullptr;
        }
        if (!obj) {
            Debug::LogError(ownerText(owner, clip) + ": no object '" + t.path + "' below it; the track is skipped");
            continue;
        }
        b.object = obj;
        if (t.kind == TrackKind::Field) {
            Component* c = obj->GetComponent(t.component);
            if (!c) {
                Debug::LogError(ownerText(owner, clip) + ": '" + obj->path() + "' has no " + t.component +
                                "; the track is skipped");
                continue;
            }
            // A track with t.animated set needs no field lookup: sample() gets the address to
            // write from locate().
            if (!t.animated) {
                const FieldInfo* f = c->type().field(t.fieldName);
                // Reads the field's present value as JSON to learn its type. A bool, integer or
                // vector field does not give a floating-point number and is refused here.
                if (!f || !fieldValue(*f, *c).is_number_float()) {
                    Debug::LogError(ownerText(owner, clip) + ": " + t.component + "." + t.fieldName +
                                    " is not a float field; the track is skipped");
                    continue;
                }
                b.field = f;
            }
            b.component = c;
        }
        // Reached when every lookup succeeded; the continue statements above leave ok at false,
        // which makes sample() pass over the entry.
        b.ok = true;
    }
}

void ClipBinding::sample(const AnimationClip& clip, float clipTime) {
    // Compares the number of tracks, not the clips themselves, so pairing the right clip with the
    // last bind() is up to the caller. After unbind() it returns here for a clip with tracks.
    if (bound_.size() != clip.tracks.size()) return; // bound to another clip
    for (size_t i = 0; i < bound_.size(); ++i) {
        const Bound& b = bound_[i];
        if (!b.ok) continue;
        GameObject* obj = b.object.get();
        if (!obj) continue;
        const AnimationTrack& t = clip.tracks[i];
        // A lambda, so three curves are evaluated for the vector kinds alone; a Field track reads
        // just curve 0.
        auto vec = [&] {
            return Vec3(t.curves[0].Evaluate(clipTime), t.curves[1].Evaluate(clipTime), t.curves[2].Evaluate(clipTime));
        };
        switch (t.kind) {
        case TrackKind::Position: obj->transform().setLocalPosition(vec()); break;
        case TrackKind::Rotation: obj->transform().setLocalRotation(math::euler(vec())); break;
        case TrackKind::Scale: obj->transform().setLocalScale(vec()); break;
        case TrackKind::Active: {
            bool on = t.activeAt(clipTime);
            // Compared first so that SetActive() runs on a change and not on every sampled frame.
            if (obj->activeSelf() != on) obj->SetActive(on);
            break;
        }
        case TrackKind::Field: {
            Component* c = b.component.get();
            // The component can be gone while its object still exists, so it needs its own test.
            if (!c) break;
            float v = t.curves[0].Evaluate(clipTime);
            if (t.animated) {
                *t.animated->locate(*c, t.channel) = v;
            } else if (b.field) {
                // Without a direct address the value goes through the field's own JSON reader,
                // which may throw for a value it refuses.
                LoadContext ctx;
                try {
                    b.field->read(*c, Json(v), ctx);
                } catch (const LoadError&) {
                    // A float field takes any finite float; nothing to report per frame.
                }
            }
            break;
        }
        }
    }
}

namespace {

/// Calls `ev` on every enabled component of `owner`'s object that registers its method.
/// Returns false once `owner` stopped being active and enabled.
bool fireOne(const AnimationClip& clip, const AnimationEvent& ev, Component& owner) {
    // The called method may destroy the owner, so it is tested through this Ref after each call
    // before being used again.
    Ref<Component> self(owner);
    GameObject& obj = owner.gameObject();
    bool anyHas = false;
    // Components added by a call are not called for this event.
    const size_t n = obj.components().size();
    // n shuts out components added by a call, and the second test covers a list that shrank. The
    // list is fetched anew on each step because a call can change it.
    for (size_t i = 0; i < n && i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        if (!c->type().method(ev.method)) continue;
        // Set before the enabled test: a disabled component that has the method is skipped quietly
        // and does not cause the error below.
        anyHas = true;
        if (!c->isActiveAndEnabled()) continue;
        Registry::call(*c, ev.method, ev.arg);
        if (!self || !self->isActiveAndEnabled()) return false;
    }
    if (!anyHas)
        Debug::LogError(ownerText(owner, clip) + ": no component on the object has method '" + ev.method +
                        "' for the event at " + Json(ev.time).dump() + " s");
    return true;
}

} // namespace

bool fireClipEvents(const AnimationClip& clip, double from, double to, bool includeStart, Component& owner) {
    if (clip.events.empty() || to < from) return true;
    // The start is open and the end closed, so adjoining frames do not fire an event twice: one at
    // 0.5 s fires for (0.4, 0.5] and not for (0.5, 0.6]. includeStart closes the start for a
    // state's first step.
    auto inside = [&](double t) { return (includeStart ? t >= from : t > from) && t <= to; };
    if (clip.wrap != WrapMode::Loop || !(clip.length > 0)) {
        // The clip holds at its end: play time past it is the end.
        const double len = clip.length;
        from = std::min(from, len);
        to = std::min(to, len);
        // With a 1 s clip a step from 0.9 to 1.2 is cut to (0.9, 1]; the next one becomes 1 to 1
        // and stops here. A zero-length clip still fires its events at 0 on the first step.
        if (from == to && !includeStart) return true;
        for (const AnimationEvent& ev : clip.events)
            if (inside(ev.time) && !fireOne(clip, ev, owner)) return false;
        return true;
    }
    const double len = clip.length;
    // Numbers of the loop passes touched. For a 1 s clip and a step from 1.8 to 2.3 they are 1 and
    // 2: an event at 0.9 fires at 1.9, and one at 0.1 fires at 2.1.
    double first = std::floor(from / len), last = std::floor(to / len);
    // A frame far longer than the clip fires the events of its last few passes only.
    constexpr double kMaxPasses = 8;
    // A step from 0.5 to 20.5 over a 1 s clip has passes 0 to 20; first becomes 12, so passes 12
    // to 20 are scanned.
    if (last - first > kMaxPasses) first = last - kMaxPasses;
    for (double k = first; k <= last; ++k)
        for (const AnimationEvent& ev : clip.events)
            if (inside(k * len + ev.time) && !fireOne(clip, ev, owner)) return false;
    return true;
}

} // namespace engine
