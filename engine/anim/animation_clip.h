#pragma once
// Animation clips: keyframed tracks over a length of time, and events that call a method by
// name at a moment of the clip. Both the state machine (Animator) and the legacy player
// (Animation) play them; docs/animation.md has the scene form.
//
// A track drives one thing of an object at a path below the animated object ("" is the
// object itself, "Wing/Flap" a grandchild):
//   - its local position, local rotation (euler degrees) or local scale, from keys
//     [time, x, y, z] with "Linear" (default), "Smooth" or "Step" interpolation;
//   - whether it is active, from keys [time, true|false] (each key holds until the next);
//   - one float of a component, through the registry: "component": "Image", "field":
//     "color.a" (a channel of a colour or vector field listed in AnimatedFields) or
//     "field": "fillAmount" (a plain number field), with a curve.

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/core/registry.h"

namespace engine {

/// What a clip does at its end. In an Animator state Once and Clamp both hold the last frame.
enum class WrapMode {
    Once,  ///< plays to the end, holds the last frame and stops
    Loop,  ///< starts again from the beginning, for ever
    Clamp, ///< holds the last frame and keeps playing (IsPlaying stays true)
};

template <>
struct EnumNames<WrapMode> {
    static constexpr std::array<const char*, 3> names{"Once", "Loop", "Clamp"};
};

enum class Interpolation { Linear, Smooth, Step };

template <>
struct EnumNames<Interpolation> {
    static constexpr std::array<const char*, 3> names{"Linear", "Smooth", "Step"};
};

/// Component fields whose float channels clips may drive without going through JSON: colour
/// fields (channels r, g, b, a) and vector fields (x, y, z). Plain float fields need no entry.
class AnimatedFields {
public:
    using Locate = float* (*)(Component&, int channel);
    struct Entry {
        std::string type;  ///< registered component type name
        std::string field; ///< registered field name
        Locate locate;
        const char* channels; ///< "rgba" or "xyz"
    };

    template <class T, Color T::*M>
    static void addColor(std::string type, std::string field) {
        add({std::move(type), std::move(field), &locateColor<T, M>, "rgba"});
    }
    template <class T, Vec3 T::*M>
    static void addVector(std::string type, std::string field) {
        add({std::move(type), std::move(field), &locateVector<T, M>, "xyz"});
    }
    static void add(Entry e); ///< a second entry for the same type and field is ignored
    static const Entry* find(std::string_view type, std::string_view field);

private:
    static std::deque<Entry>& entries(); // a deque: tracks keep pointers to entries
    template <class T, Color T::*M>
    static float* locateColor(Component& c, int ch) {
        Color& col = static_cast<T&>(c).*M;
        switch (ch) {
        case 0: return &col.r;
        case 1: return &col.g;
        case 2: return &col.b;
        default: return &col.a;
        }
    }
    template <class T, Vec3 T::*M>
    static float* locateVector(Component& c, int ch) {
        Vec3& v = static_cast<T&>(c).*M;
        return &v[ch < 0 ? 0 : (ch > 2 ? 2 : ch)];
    }
};

enum class TrackKind { Position, Rotation, Scale, Active, Field };

struct ActiveKey {
    float time = 0;
    bool active = true;
};

struct AnimationTrack {
    std::string path; ///< below the animated object; "" is the object itself
    TrackKind kind = TrackKind::Position;
    std::array<AnimationCurve, 3> curves; ///< x, y, z (Position/Rotation/Scale); [0] for Field
    std::vector<ActiveKey> activeKeys;    ///< Active
    // Field tracks:
    std::string component; ///< registered type name
    std::string field;     ///< as written: "color.a" or "fillAmount"
    std::string fieldName; ///< the registered field: "color"
    int channel = -1;      ///< index into AnimatedFields::Entry::channels, or -1
    const AnimatedFields::Entry* animated = nullptr;

    float endTime() const;
    /// Whether the track's object is active at `t` (Active tracks).
    bool activeAt(float t) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    MethodArg arg;
};

struct AnimationClip {
    std::string name;
    float length = 0; ///< seconds; from the scene, or the last key or event
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events; ///< sorted by time

    /// Where in the clip a play time (seconds since it started, not wrapped) falls.
    float clipTime(double playTime) const;
};

/// Reads a clip; `requireName` for the named clips of an Animation (a state's clip takes the
/// state's name).
void readAnimationClip(const Json& j, AnimationClip& clip, LoadContext& ctx, bool requireName);
Json writeAnimationClip(const AnimationClip& clip);

template <>
struct Codec<AnimationClip> : detail::PlainCopy<AnimationClip> {
    static void read(const Json& j, AnimationClip& v, LoadContext& ctx) { readAnimationClip(j, v, ctx, true); }
    static void write(const AnimationClip& v, Json& out);
};

} // namespace engine
