#pragma once
// Editor-style curves: a mapping from float to float through keys, each with a value and the
// slopes with which the curve arrives at it and leaves it. Between two keys the curve is the
// cubic Hermite segment those four numbers define; before the first key it holds the first
// value and after the last key the last value.
//
// Scene form (a field of curve type):
//   {"keys": [[time, value, inTangent, outTangent], ...]}   times strictly increasing
//   {"linear": [t0, v0, t1, v1]}                             a straight line, t1 > t0
// A tangent may be "inf" (or "-inf"): the segment after such a key holds its value (a step).

#include <vector>

#include "engine/core/codec.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  ///< slope arriving at this key (value per second)
    float outTangent = 0; ///< slope leaving it
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time. Two keys at the same time keep the first.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// The straight line through (t0, v0) and (t1, v1), held flat outside [t0, t1].
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    /// The curve's value at `t`: 0 without keys, the first/last value outside the keys.
    float Evaluate(float t) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    bool empty() const { return keys_.empty(); }
    /// Time of the last key (0 without keys).
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

template <>
struct Codec<AnimationCurve> : detail::PlainCopy<AnimationCurve> {
    static void read(const Json& j, AnimationCurve& v, LoadContext& ctx);
    static void write(const AnimationCurve& v, Json& out);
    static bool isEmpty(const AnimationCurve& v) { return v.empty(); }
};

} // namespace engine
