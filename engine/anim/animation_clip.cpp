/*
 * Reads animation clips from JSON, writes them back, and tells where in a clip a play time falls.
 * Reading goes from the clip down to its tracks and events and settles the length last, so a
 * finished clip has ordered keys, sorted events and, when it loops, a length above 0. Vector keys
 * become per-channel curves at once, and their interpolation lives on only as tangents. Field
 * tracks are resolved against the registries during reading, so those types and fields must be
 * registered first. ctx.field holds the path of the value being read, and the readers that extend
 * it put it back.
 */
#include "engine/anim/animation_clip.h"
#include "engine/core/json.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

// --- animated fields -------------------------------------------------------------------------------

std::deque<AnimatedFields::Entry>& AnimatedFields::entries() {
    // Built on the first call, so adding entries does not depend on the order in which static
    // objects are initialised.
    static std::deque<Entry> e;
    return e;
}

void AnimatedFields::add(Entry e) {
    if (find(e.type, e.field)) return;
    entries().push_back(std::move(e));
}

// Exact match on both names; null when the pair is not listed. Entries are only ever appended, so
// a returned pointer stays valid.
const AnimatedFields::Entry* AnimatedFields::find(std::string_view type, std::string_view field) {
    for (const Entry& e : entries())
        if (e.type == type && e.field == field) return &e;
    return nullptr;
}

// --- tracks and clips ------------------------------------------------------------------------------

float AnimationTrack::endTime() const {
    float end = 0;
    for (const auto& c : curves) end = std::max(end, c.endTime());
    for (const auto& k : activeKeys) end = std::max(end, k.time);
    return end;
}

bool AnimationTrack::activeAt(float t) const {
    if (activeKeys.empty()) return true;
    // The first key's state also holds before its time. With keys [1, true] and [2, false], t =
    // 0.5 gives true and t = 2 gives false, as a key counts from its own time on. The early break
    // needs rising times, which readTrack enforces.
    bool on = activeKeys.front().active;
    for (const auto& k : activeKeys) {
        if (k.time > t) break;
        on = k.active;
    }
    return on;
}

// With length 2, a play time of 5 gives 1 under Loop and 2 under Once or Clamp; at exactly 4 a
// loop is back at 0, not at its end. The wrap is computed in double and only the result becomes a
// float, so a long play time does not coarsen the position in the clip.
float AnimationClip::clipTime(double playTime) const {
    if (playTime <= 0) return 0;
    if (wrap == WrapMode::Loop && length > 0) return static_cast<float>(std::fmod(playTime, double(length)));
    return static_cast<float>(std::min(playTime, double(length)));
}

// --- scene form ------------------------------------------------------------------------------------

namespace {

std::string num(float v) { return Json(v).dump(); }

void onlyKeys(const Json& j, std::initializer_list<const char*> allowed, const char* what, LoadContext& ctx) {
    for (auto& [key, value] : j.items()) {
        bool ok = key == "comment";
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) {
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
            ctx.fail(std::string(what) + " has no key '" + key + "' (it takes " + list + ")");
        }
    }
}

// Extends ctx.field by the key while the value is read, then restores it. The key has to exist, so
// callers test contains first.
template <class T>
T readAt(const Json& j, const char* key, LoadContext& ctx) {
    T v{};
    std::string base = ctx.field;
    ctx.field = base + "." + key;
    Codec<T>::read(j.at(key), v, ctx);
    ctx.field = base;
    return v;
}

/// Per-channel curves from keys [time, x, y, z].
void curvesFromKeys(const Json& keys, Interpolation mode, std::array<AnimationCurve, 3>& out, LoadContext& ctx) {
    if (!keys.is_array() || keys.empty()) ctx.fail("keys are a non-empty array of [time, x, y, z]");
    std::vector<float> t;
    std::vector<Vec3> v;
    for (size_t i = 0; i < keys.size(); ++i) {
        float k[4];
        readFloats(keys[i], k, 4, ctx, "a key [time, x, y, z]");
        // Strictly rising times keep the slope divisions below from dividing by zero.
        if (!t.empty() && !(k[0] > t.back()))
            ctx.fail("key " + std::to_string(i) + " at time " + num(k[0]) + " is not after the key before it at " +
                     num(t.back()));
        t.push_back(k[0]);
        v.emplace_back(k[1], k[2], k[3]);
    }
    const size_t n = t.size();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int c = 0; c < 3; ++c) {
        std::vector<Keyframe> ks(n);
        for (size_t i = 0; i < n; ++i) {
            ks[i].time = t[i];
            ks[i].value = v[i][c];
        }
        // Take one channel with keys (0, 0), (1, 2) and (3, 2): the middle key has slopeIn 2 and
        // slopeOut 0. Linear keeps both, which makes a corner; Smooth uses (2 - 0) / (3 - 0),
        // about 0.67, on both sides.
        for (size_t i = 0; i < n; ++i) {
            float slopeIn = i > 0 ? (v[i][c] - v[i - 1][c]) / (t[i] - t[i - 1]) : 0;
            float slopeOut = i + 1 < n ? (v[i + 1][c] - v[i][c]) / (t[i + 1] - t[i]) : 0;
            switch (mode) {
            case Interpolation::Linear:
                // An end key copies the slope of its only segment to its outer side, which
                // Evaluate does not use because it holds the end values there. A single key gets 0
                // for both.
                ks[i].inTangent = i > 0 ? slopeIn : slopeOut;
                ks[i].outTangent = i + 1 < n ? slopeOut : slopeIn;
                break;
            case Interpolation::Smooth: {
                // Interior keys take the slope between their neighbours; the ends are flat.
                float s = (i > 0 && i + 1 < n) ? (v[i + 1][c] - v[i - 1][c]) / (t[i + 1] - t[i - 1]) : 0;
                ks[i].inTangent = ks[i].outTangent = s;
                break;
            }
            // Evaluate holds the earlier key's value across a segment with an infinite tangent, so
            // this is how a step is stored.
            case Interpolation::Step: ks[i].inTangent = ks[i].outTangent = inf; break;
            }
        }
        out[c] = AnimationCurve(std::move(ks));
    }
}

void readVectorTrack(const Json& j, const char* key, AnimationTrack& track, LoadContext& ctx) {
    const Json& value = j.at(key);
    std::string base = ctx.field;
    ctx.field = base + "." + key;
    if (value.is_object()) {
        // Full control: one curve per channel.
        onlyKeys(value, {"x", "y", "z"}, "a vector track", ctx);
        static const char* names[3] = {"x", "y", "z"};
        for (int c = 0; c < 3; ++c) {
            if (!value.contains(names[c])) ctx.fail(std::string("a vector track by curves needs \"") + names[c] + "\"");
            track.curves[c] = readAt<AnimationCurve>(value, names[c], ctx);
        }
        if (j.contains("interpolation")) ctx.fail("\"interpolation\" applies to keys, not to curves");
    } else {
        Interpolation mode = Interpolation::Linear;
        if (j.contains("interpolation")) {
            // readAt appends its key to ctx.field, and "interpolation" sits beside the track's
            // key, not under it, so the path goes back to base for this one read.
            ctx.field = base;
            mode = readAt<Interpolation>(j, "interpolation", ctx);
            ctx.field = base + "." + key;
        }
        curvesFromKeys(value, mode, track.curves, ctx);
    }
    ctx.field = base;
}

void readFieldTrack(const Json& j, AnimationTrack& track, LoadContext& ctx) {
    track.kind = TrackKind::Field;
    if (!j.contains("component") || !j.contains("field") || !j.contains("curve"))
        ctx.fail("a field track needs \"component\", \"field\" and \"curve\"");
    track.component = readAt<std::string>(j, "component", ctx);
    track.field = readAt<std::string>(j, "field", ctx);
    track.curves[0] = readAt<AnimationCurve>(j, "curve", ctx);

    const TypeInfo* type = Registry::get().find(track.component);
    if (!type) ctx.fail("unknown component type '" + track.component + "'");
    // "color.a" splits at the first dot into field "color" and channel "a", which is index 3 in
    // "rgba". A plain field such as "fillAmount" has no dot: substr then takes the whole name, and
    // the track keeps channel -1 and a null entry.
    size_t dot = track.field.find('.');
    track.fieldName = track.field.substr(0, dot);
    std::string channel = dot == std::string::npos ? std::string() : track.field.substr(dot + 1);
    if (!type->field(track.fieldName)) ctx.fail(track.component + " has no field '" + track.fieldName + "'");
    track.animated = AnimatedFields::find(track.component, track.fieldName);
    if (channel.empty()) {
        if (track.animated)
            ctx.fail(track.component + "." + track.fieldName + " has channels " + track.animated->channels +
                     ": name one, as in \"" + track.fieldName + "." + track.animated->channels[0] + "\"");
        return;
    }
    if (!track.animated)
        ctx.fail(track.component + "." + track.fieldName + " has no channels; a track drives it as \"" +
                 track.fieldName + "\" when it is a number");
    // Channels are single letters, so a longer name gives null without a search. strchr also
    // matches the string's closing zero, which is why a zero character is refused separately: in
    // "rgba" it would give index 4.
    const char* at = channel.size() == 1 ? std::strchr(track.animated->channels, channel[0]) : nullptr;
    if (!at || channel[0] == '\0')
        ctx.fail(track.component + "." + track.fieldName + " has no channel '" + channel + "' (it has " +
                 track.animated->channels + ")");
    track.channel = static_cast<int>(at - track.animated->channels);
}

void readTrack(const Json& j, AnimationTrack& track, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("a track is an object, got ") + jsonTypeName(j));
    onlyKeys(j, {"path", "position", "rotation", "scale", "interpolation", "active", "component", "field", "curve"},
             "a track", ctx);
    if (j.contains("path")) track.path = readAt<std::string>(j, "path", ctx);
    // "component" stands for the whole field track here; readFieldTrack then asks for "field" and
    // "curve". With exactly one kind present, the chain below can end in a plain else.
    int kinds = int(j.contains("position")) + int(j.contains("rotation")) + int(j.contains("scale")) +
                int(j.contains("active")) + int(j.contains("component"));
    if (kinds != 1)
        ctx.fail("a track has exactly one of \"position\", \"rotation\", \"scale\", \"active\" or "
                 "\"component\" (with \"field\" and \"curve\")");
    if (j.contains("position")) {
        track.kind = TrackKind::Position;
        readVectorTrack(j, "position", track, ctx);
    } else if (j.contains("rotation")) {
        track.kind = TrackKind::Rotation;
        readVectorTrack(j, "rotation", track, ctx);
    } else if (j.contains("scale")) {
        track.kind = TrackKind::Scale;
        readVectorTrack(j, "scale", track, ctx);
    } else if (j.contains("active")) {
        track.kind = TrackKind::Active;
        if (j.contains("interpolation"))
            ctx.fail("an active track steps from key to key; it takes no \"interpolation\"");
        const Json& keys = j.at("active");
        if (!keys.is_array() || keys.empty()) ctx.fail("\"active\" is a non-empty array of [time, true|false]");
        for (size_t i = 0; i < keys.size(); ++i) {
            const Json& k = keys[i];
            if (!k.is_array() || k.size() != 2 || !k[1].is_boolean())
                ctx.fail("active key " + std::to_string(i) + " is not [time, true|false]: " + k.dump());
            ActiveKey key;
            Codec<float>::read(k[0], key.time, ctx);
            key.active = k[1].get<bool>();
            // activeAt stops at the first key later than t, so a key out of order could be
            // skipped.
            if (!track.activeKeys.empty() && !(key.time > track.activeKeys.back().time))
                ctx.fail("active key " + std::to_string(i) + " is not after the key before it");
            track.activeKeys.push_back(key);
        }
    } else {
        if (j.contains("interpolation")) ctx.fail("a field track takes a \"curve\", not \"interpolation\"");
        readFieldTrack(j, track, ctx);
    }
}

void readEvent(const Json& j, AnimationEvent& ev, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("an event is {\"time\": t, \"method\": name}, got ") + jsonTypeName(j));
    onlyKeys(j, {"time", "method", "arg"}, "an event", ctx);
    if (!j.contains("time") || !j.contains("method")) ctx.fail("an event needs \"time\" and \"method\"");
    ev.time = readAt<float>(j, "time", ctx);
    if (ev.time < 0) ctx.fail("an event's time is not negative, got " + num(ev.time));
    ev.method = readAt<std::string>(j, "method", ctx);
    if (ev.method.empty()) ctx.fail("an event's method is not empty");
    // An event without "arg" holds monostate, which writeAnimationClip recognises and leaves out
    // again.
    ev.arg = std::monostate{};
    if (j.contains("arg")) ev.arg = readMethodArg(j.at("arg"), ctx, "an event's arg");
}

// Vector tracks are saved as full curves even when they were given as keys, with the interpolation
// already contained in the tangents. readVectorTrack accepts this object form and refuses
// "interpolation" beside it.
Json writeCurves(const AnimationTrack& t) {
    return Json{{"x", toJson(t.curves[0])}, {"y", toJson(t.curves[1])}, {"z", toJson(t.curves[2])}};
}

} // namespace

void readAnimationClip(const Json& j, AnimationClip& clip, LoadContext& ctx, bool requireName) {
    if (!j.is_object())
        ctx.fail(std::string("a clip is an object with \"tracks\" and \"events\", got ") + jsonTypeName(j));
    onlyKeys(j, {"name", "length", "wrap", "tracks", "events"}, "a clip", ctx);
    // Starts from a fresh clip, since readTrack appends active keys and whatever the JSON omits
    // must have its default.
    clip = AnimationClip{};
    if (j.contains("name")) clip.name = readAt<std::string>(j, "name", ctx);
    if (requireName && clip.name.empty()) ctx.fail("a clip needs a \"name\"");
    if (j.contains("wrap")) clip.wrap = readAt<WrapMode>(j, "wrap", ctx);

    std::string base = ctx.field;
    if (j.contains("tracks")) {
        const Json& tracks = j.at("tracks");
        if (!tracks.is_array()) ctx.fail("\"tracks\" is an array");
        clip.tracks.resize(tracks.size());
        for (size_t i = 0; i < tracks.size(); ++i) {
            ctx.field = base + ".tracks[" + std::to_string(i) + "]";
            readTrack(tracks[i], clip.tracks[i], ctx);
        }
    }
    if (j.contains("events")) {
        const Json& events = j.at("events");
        if (!events.is_array()) ctx.fail("\"events\" is an array");
        clip.events.resize(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            ctx.field = base + ".events[" + std::to_string(i) + "]";
            readEvent(events[i], clip.events[i], ctx);
        }
        // Sorting waits until all events are read, so the index in ctx.field matches the scene.
        // Events at equal times keep their written order, and the length check below relies on the
        // last element being the latest.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    ctx.field = base;

    float end = 0;
    for (const auto& t : clip.tracks) end = std::max(end, t.endTime());
    float lastEvent = clip.events.empty() ? 0 : clip.events.back().time;
    // A given length may be shorter than the last key, which cuts the tracks off, but not shorter
    // than the last event. Without one, keys ending at 2 and an event at 3 give a length of 3.
    if (j.contains("length")) {
        clip.length = readAt<float>(j, "length", ctx);
        if (clip.length < 0) ctx.fail("a clip's length is not negative, got " + num(clip.length));
        if (lastEvent > clip.length)
            ctx.fail("an event at " + num(lastEvent) + " s lies past the clip's length of " + num(clip.length) + " s");
    } else {
        clip.length = std::max(end, lastEvent);
    }
    // With a length of 0 there is nothing to repeat: clipTime would stay at 0.
    if (clip.wrap == WrapMode::Loop && !(clip.length > 0)) ctx.fail("a looping clip needs a length above 0");
}

Json writeAnimationClip(const AnimationClip& clip) {
    Json tracks = Json::array();
    for (const AnimationTrack& t : clip.tracks) {
        Json o{{"path", t.path}};
        switch (t.kind) {
        case TrackKind::Position: o["position"] = writeCurves(t); break;
        case TrackKind::Rotation: o["rotation"] = writeCurves(t); break;
        case TrackKind::Scale: o["scale"] = writeCurves(t); break;
        case TrackKind::Active: {
            Json keys = Json::array();
            for (const auto& k : t.activeKeys) keys.push_back(Json::array({k.time, k.active}));
            o["active"] = std::move(keys);
            break;
        }
        // Only the names as written are saved; readFieldTrack works out fieldName, channel and
        // animated again.
        case TrackKind::Field:
            o["component"] = t.component;
            o["field"] = t.field;
            o["curve"] = toJson(t.curves[0]);
            break;
        }
        tracks.push_back(std::move(o));
    }
    Json events = Json::array();
    for (const AnimationEvent& e : clip.events) {
        Json o{{"time", e.time}, {"method", e.method}};
        std::visit(
            [&o](const auto& a) {
                // Decided at compile time for each alternative of the variant, so no JSON
                // assignment from monostate is compiled.
                if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) o["arg"] = a;
            },
            e.arg);
        events.push_back(std::move(o));
    }
    // The length is written even when it was derived from keys and events, so it is explicit when
    // the clip is read again.
    Json out{{"length", clip.length},
             {"wrap", toJson(clip.wrap)},
             {"tracks", std::move(tracks)},
             {"events", std::move(events)}};
    // A clip read with requireName false may have no name, and then the key is left out.
    if (!clip.name.empty()) out["name"] = clip.name;
    return out;
}

} // namespace engine

namespace engine {
void Codec<AnimationClip>::write(const AnimationClip& v, Json& out) { out = writeAnimationClip(v); }
} // namespace engine
