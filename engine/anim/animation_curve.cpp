/*
 * Evaluates cubic Hermite curves through timed keys and converts the curves to and from JSON.
 * Construction leaves the keys in strictly rising time order, which Evaluate needs for its search
 * and its division. An infinite tangent marks a stepped segment; JSON has no number for infinity,
 * so the codec spells it as a string.
 */
#include "engine/anim/animation_curve.h"
#include "engine/core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // unique drops only neighbours, so the sort must come first, and its stability decides which
    // key survives: times 1, 0, 1 with values 5, 2, 7 become (0, 2) and (1, 5).
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_.erase(
        std::unique(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
        keys_.end());
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below; the single key takes v1.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0, 0}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN fails both range tests below, and the search would then give end(), which must not be
    // dereferenced.
    if (std::isnan(t)) return keys_.front().value;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The first key after t; the one before it starts the segment (never the same time).
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    // The range tests leave t strictly between the first and last key, so both it and it - 1
    // exist.
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    // One infinite side is enough to hold a's value over the whole segment; b's value takes over
    // exactly at b.time.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float dt = b.time - a.time;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Tangents are per second while s runs from 0 to 1, hence the factor dt. From (0, 0) to (2, 4)
    // with both tangents 2, t = 1 gives s = 0.5 and 0.5 + 2 - 0.5 = 2, on the straight line.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {

float readTangent(const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
        ctx.fail("a tangent is a number, \"inf\" or \"-inf\", got " + j.dump());
    }
    float v = 0;
    Codec<float>::read(j, v, ctx);
    return v;
}

Json writeTangent(float v) {
    if (std::isfinite(v)) return v;
    return v > 0 ? "inf" : "-inf";
}

std::string num(float v) { return Json(v).dump(); }

} // namespace

void Codec<AnimationCurve>::read(const Json& j, AnimationCurve& v, LoadContext& ctx) {
    if (!j.is_object())
        ctx.fail(std::string("a curve is {\"keys\": [[time, value, in, out], ...]} or "
                             "{\"linear\": [t0, v0, t1, v1]}, got ") +
                 jsonTypeName(j));
    for (auto& [key, value] : j.items())
        if (key != "keys" && key != "linear" && key != "comment")
            ctx.fail("a curve has \"keys\" or \"linear\", not '" + key + "'");
    if (j.contains("keys") == j.contains("linear")) ctx.fail("a curve has exactly one of \"keys\" and \"linear\"");

    if (j.contains("linear")) {
        float p[4];
        readFloats(j.at("linear"), p, 4, ctx, "\"linear\": [t0, v0, t1, v1]");
        if (!(p[2] > p[0])) ctx.fail("a linear curve needs t1 > t0, got t0 " + num(p[0]) + " and t1 " + num(p[2]));
        v = AnimationCurve::Linear(p[0], p[1], p[2], p[3]);
        return;
    }

    const Json& keys = j.at("keys");
    if (!keys.is_array() || keys.empty())
        ctx.fail("\"keys\" is a non-empty array of [time, value, inTangent, outTangent]");
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const Json& k = keys[i];
        if (!k.is_array() || k.size() != 4)
            ctx.fail("key " + std::to_string(i) + " is not [time, value, inTangent, outTangent]: " + k.dump());
        Keyframe f;
        Codec<float>::read(k[0], f.time, ctx);
        Codec<float>::read(k[1], f.value, ctx);
        f.inTangent = readTangent(k[2], ctx);
        f.outTangent = readTangent(k[3], ctx);
        // The constructor would quietly sort keys and drop duplicates; here a time out of order is
        // reported instead.
        if (!out.empty() && !(f.time > out.back().time))
            ctx.fail("key " + std::to_string(i) + " at time " + num(f.time) + " is not after key " +
                     std::to_string(i - 1) + " at time " + num(out.back().time));
        out.push_back(f);
    }
    v = AnimationCurve(std::move(out));
}

// Writes the "keys" form whatever was read: "linear" [0, 1, 2, 5] comes back as keys [0, 1, 0, 2]
// and [2, 5, 2, 0].
void Codec<AnimationCurve>::write(const AnimationCurve& v, Json& out) {
    Json keys = Json::array();
    for (const Keyframe& k : v.keys())
        keys.push_back(Json::array({k.time, k.value, writeTangent(k.inTangent), writeTangent(k.outTangent)}));
    out = Json{{"keys", std::move(keys)}};
}

} // namespace engine
