#pragma once
// Animator: a small state machine of clips driven by parameters (triggers, bools, floats).
// Enough for screen fades and simple UI motion: each state plays one clip; transitions move
// from one state (or from any state, "*") to another when a trigger is set, conditions on
// bools/floats hold, and/or the state's clip has played to an exit time. Transitions are
// instant (no blending).
//
// Each frame, in the after-every-frame phase (so triggers set during physics callbacks,
// Update, scheduled calls and timed sequences of the same frame count):
//   1. at most one transition: the first that holds among the "*" transitions, then among
//      those of the current state, in file order; a trigger it uses is consumed;
//   2. the state's play time advances by deltaTime x the state's speed;
//   3. the clip is sampled, then the events the play time passed fire.
// On scaled time: with a time scale of 0 nothing advances and no transition is taken.
// Becoming enabled (scene start, reactivation) returns to the start state with every
// parameter at its default. Scene form: docs/animation.md.

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip_binding.h"

namespace engine {

enum class AnimatorParameterKind { Trigger, Bool, Float };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
    float defaultValue = 0; ///< bools: 0 or 1
};

struct AnimatorCondition {
    enum class Op { Equals, Greater, Less };
    int parameter = -1;
    Op op = Op::Equals;
    float value = 0; ///< bools: 0 or 1
};

struct AnimatorTransition {
    int from = -1; ///< state index; -1 for any state
    int to = 0;
    int trigger = -1; ///< parameter index of the trigger it needs, or -1
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1; ///< normalised play time of `from` it waits for (1 = the clip's end); < 0: none
};

struct AnimatorState {
    std::string name;
    bool hasClip = false;
    AnimationClip clip; ///< WrapMode::Loop loops; Once and Clamp hold the last frame
    float speed = 1;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int startState = 0;

    int findState(std::string_view name) const;
    int findParameter(std::string_view name) const;
};

template <>
struct Codec<AnimatorController> : detail::PlainCopy<AnimatorController> {
    static void read(const Json& j, AnimatorController& v, LoadContext& ctx);
    static void write(const AnimatorController& v, Json& out);
    static bool isEmpty(const AnimatorController& v) { return v.states.empty(); }
};

class Animator : public Component {
public:
    AnimatorController controller;

    // Parameters. A name the controller does not declare logs one error line.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(std::string_view name) const;
    /// True while the trigger is set and no transition has consumed it.
    bool triggerSet(std::string_view name) const;

    /// The current state's name ("" without states).
    const std::string& currentState() const;
    bool IsInState(std::string_view name) const { return currentState() == name; }
    /// Seconds the current state has played (scaled by its speed), not wrapped.
    float stateTime() const { return static_cast<float>(playTime_); }
    /// stateTime() / the clip's length (0 for a state without a clip or with a zero length).
    float normalizedTime() const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    static void reflect(TypeBuilder<Animator>& t);

private:
    int param(std::string_view name, AnimatorParameterKind kind, const char* what) const;
    int pickTransition() const;
    bool holds(const AnimatorTransition& t) const;
    void enter(int state);
    void reset();

    std::vector<float> values_; // one per parameter; triggers and bools as 0/1
    int state_ = -1;
    double playTime_ = 0;
    bool fresh_ = true; // the state has not advanced yet: events at 0 still fire
    bool sampled_ = false;
    ClipBinding binding_;
};

} // namespace engine
