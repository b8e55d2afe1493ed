/*
 * Loads and saves a clip state machine as JSON and runs it once per frame on a component. Loading
 * resolves state and parameter names to indices into the controller's vectors, so parameters and
 * states have to be read before the start state and the transitions. At run time the setters write
 * into values_, and LateUpdate() reads them: it picks a transition, enters its target, advances
 * the play time, samples the clip through the binding and fires events. Enabling the component
 * rebuilds values_ and re-enters the start state, which has to happen before a setter or a frame
 * has an effect.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// --- controller ------------------------------------------------------------------------------------

int AnimatorController::findState(std::string_view name) const {
    // A linear scan in vector order, so the index is also the position in the JSON array. The -1
    // for a missing name doubles as the "no state" value of state_.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// With equal names the first entry wins. The result indexes both parameters and the animator's
// values_, which run in parallel.
int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

const char* kindName(AnimatorParameterKind k) {
    switch (k) {
    case AnimatorParameterKind::Trigger: return "a trigger";
    case AnimatorParameterKind::Bool: return "a bool";
    case AnimatorParameterKind::Float: return "a float";
    }
    return "?";
}

// Rejects misspelt keys instead of ignoring them. "comment" is accepted in whatever object is
// checked here, so scene authors can annotate it. Callers make sure j is an object first.
void onlyKeys(const Json& j, std::initializer_list<const char*> allowed, const char* what, LoadContext& ctx) {
    for (auto& [key, value] : j.items()) {
        bool ok = key == "comment";
        for (const char* a : allowed) ok = ok || key == a;
        if (!ok) ctx.fail(std::string(what) + " has no key '" + key + "'");
    }
}

std::string readName(const Json& j, const char* key, LoadContext& ctx) {
    // The tests run left to right: at() is reached once the key is known to exist, and
    // get<std::string>() once the value is known to be a string.
    if (!j.contains(key) || !j.at(key).is_string() || j.at(key).get<std::string>().empty())
        ctx.fail(std::string("\"") + key + "\" is a non-empty string");
    return j.at(key).get<std::string>();
}

// Looks in the states read so far, so the caller must have filled c.states. Callers use the result
// as an index straight away and rely on fail() not returning.
int stateIndex(const AnimatorController& c, const std::string& name, LoadContext& ctx) {
    int i = c.findState(name);
    if (i < 0) ctx.fail("no state named '" + name + "'");
    return i;
}

// The kind of a parameter is inferred from the JSON type of its value: {"go": "trigger", "open":
// true, "speed": 1.5} gives a trigger with default 0, a bool with default 1 and a float with
// default 1.5.
void readParameters(const Json& j, AnimatorController& c, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("\"parameters\" maps names to \"trigger\", true/false (a bool) or a number (a float)");
    for (auto& [name, value] : j.items()) {
        AnimatorParameter p;
        p.name = name;
        if (value.is_string() && value.get<std::string>() == "trigger") {
            p.kind = AnimatorParameterKind::Trigger;
        } else if (value.is_boolean()) {
            p.kind = AnimatorParameterKind::Bool;
            p.defaultValue = value.get<bool>() ? 1.0f : 0.0f;
        } else if (value.is_number()) {
            p.kind = AnimatorParameterKind::Float;
            Codec<float>::read(value, p.defaultValue, ctx);
        } else {
            ctx.fail("parameter '" + name + "' is \"trigger\", true/false or a number, not " + value.dump());
        }
        c.parameters.push_back(std::move(p));
    }
}

// Resolves the parameter first, because its kind decides which operators and value types are
// legal. The parameter must already be declared; unlike a transition's "trigger", a condition does
// not declare one.
void readCondition(const Json& j, AnimatorController& c, AnimatorCondition& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("a condition is {\"param\": name, \"equals\"|\"greater\"|\"less\": value}");
    onlyKeys(j, {"param", "equals", "greater", "less"}, "a condition", ctx);
    std::string name = readName(j, "param", ctx);
    out.parameter = c.findParameter(name);
    if (out.parameter < 0)
        ctx.fail("a condition names parameter '" + name + "', which \"parameters\" does not declare");
    const AnimatorParameter& p = c.parameters[out.parameter];
    // Counts the operators present. {"param": "x", "greater": 1, "less": 3} counts 2 and is
    // refused; a range is written as two conditions, which holds() combines with "and".
    int ops = int(j.contains("equals")) + int(j.contains("greater")) + int(j.contains("less"));
    if (ops != 1) ctx.fail("a condition has exactly one of \"equals\", \"greater\" and \"less\"");
    switch (p.kind) {
    case AnimatorParameterKind::Trigger:
        // There is no break here: fail() leaves the function by throwing, so control does not run
        // on into the bool case.
        ctx.fail("'" + name + "' is a trigger: a transition names it as \"trigger\", not as a condition");
    case AnimatorParameterKind::Bool:
        if (!j.contains("equals") || !j.at("equals").is_boolean())
            ctx.fail("bool '" + name + "' is tested with \"equals\": true or false");
        out.op = AnimatorCondition::Op::Equals;
        // Bools share the float storage of values_, so true becomes exactly 1 and false exactly 0,
        // and holds() can compare them with !=.
        out.value = j.at("equals").get<bool>() ? 1.0f : 0.0f;
        break;
    case AnimatorParameterKind::Float:
        if (j.contains("equals")) ctx.fail("float '" + name + "' is tested with \"greater\" or \"less\"");
        // One operator is present and it is not "equals", so the absence of "greater" means
        // "less".
        out.op = j.contains("greater") ? AnimatorCondition::Op::Greater : AnimatorCondition::Op::Less;
        Codec<float>::read(j.contains("greater") ? j.at("greater") : j.at("less"), out.value, ctx);
        break;
    }
}

// Needs the complete state list, since "from" and "to" may name states in any order. It can append
// to c.parameters, so a reference into that vector must not be held across a call.
void readTransition(const Json& j, AnimatorController& c, AnimatorTransition& t, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail(std::string("a transition is an object, got ") + jsonTypeName(j));
    onlyKeys(j, {"from", "to", "trigger", "conditions", "exitTime"}, "a transition", ctx);
    std::string from = readName(j, "from", ctx);
    // -1 stands for "from any state". A state that is itself named "*" therefore cannot be singled
    // out as a source.
    t.from = from == "*" ? -1 : stateIndex(c, from, ctx);
    t.to = stateIndex(c, readName(j, "to", ctx), ctx);
    if (j.contains("trigger")) {
        std::string name = readName(j, "trigger", ctx);
        t.trigger = c.findParameter(name);
        if (t.trigger < 0) {
            // Naming a trigger in a transition declares it.
            c.parameters.push_back({name, AnimatorParameterKind::Trigger, 0});
            // The new entry goes at the end, so indices stored by earlier transitions stay valid.
            // With two parameters declared the new trigger gets index 2, and a later transition
            // naming it finds the same entry.
            t.trigger = static_cast<int>(c.parameters.size() - 1);
        } else if (c.parameters[t.trigger].kind != AnimatorParameterKind::Trigger) {
            ctx.fail("'" + name + "' is " + kindName(c.parameters[t.trigger].kind) + ", not a trigger");
        }
    }
    if (j.contains("conditions")) {
        const Json& conds = j.at("conditions");
        if (!conds.is_array()) ctx.fail("\"conditions\" is an array");
        // Sized up front so that readCondition() can fill the elements in place.
        t.conditions.resize(conds.size());
        for (size_t i = 0; i < conds.size(); ++i) readCondition(conds[i], c, t.conditions[i], ctx);
    }
    if (j.contains("exitTime")) {
        Codec<float>::read(j.at("exitTime"), t.exitTime, ctx);
        if (t.exitTime < 0) ctx.fail("\"exitTime\" is a normalised time of 0 or more (1 = the clip's end)");
        // An exit time is measured in lengths of the source state's clip, and "*" has no single
        // clip to measure by. This check also keeps the index -1 out of the c.states lookup below.
        if (t.from < 0) ctx.fail("an exit time needs a \"from\" state, not \"*\"");
        const AnimatorState& s = c.states[t.from];
        // Written as !(length > 0) so that a NaN length is refused too. Without a usable length
        // normalizedTime() stays 0 and a positive exit time would not be reached.
        if (!s.hasClip || !(s.clip.length > 0))
            ctx.fail("an exit time needs state '" + s.name + "' to have a clip with a length above 0");
    }
    // An absent exitTime keeps its default of -1, so the sign tells whether one was given. A
    // transition with none of the three would hold on every frame; an empty "conditions" array
    // counts as none.
    if (t.trigger < 0 && t.conditions.empty() && t.exitTime < 0)
        ctx.fail("a transition needs a \"trigger\", \"conditions\" or an \"exitTime\"");
}

} // namespace

// Builds into a local controller and moves it to v at the end, so a failure on the way leaves v as
// it was.
void Codec<AnimatorController>::read(const Json& j, AnimatorController& v, LoadContext& ctx) {
    if (!j.is_object())
        ctx.fail(std::string("a controller is an object with \"states\" and \"transitions\", got ") + jsonTypeName(j));
    onlyKeys(j, {"parameters", "states", "start", "transitions"}, "a controller", ctx);
    AnimatorController c;
    // ctx.field is the location that goes with load errors. It is extended while descending and
    // rebuilt from this copy: from base "controller", the clip of the third state becomes
    // "controller.states[2].clip".
    const std::string base = ctx.field;
    if (j.contains("parameters")) {
        ctx.field = base + ".parameters";
        readParameters(j.at("parameters"), c, ctx);
    }
    if (!j.contains("states") || !j.at("states").is_array() || j.at("states").empty())
        ctx.fail("a controller needs a non-empty array \"states\"");
    const Json& states = j.at("states");
    for (size_t i = 0; i < states.size(); ++i) {
        ctx.field = base + ".states[" + std::to_string(i) + "]";
        const Json& s = states[i];
        if (!s.is_object()) ctx.fail("a state is {\"name\": ..., \"clip\": {...}}");
        onlyKeys(s, {"name", "clip", "speed"}, "a state", ctx);
        AnimatorState st;
        st.name = readName(s, "name", ctx);
        // Transitions and "start" refer to states by name, so a duplicate would make the second
        // state unreachable by name.
        if (c.findState(st.name) >= 0) ctx.fail("a second state named '" + st.name + "'");
        if (s.contains("clip") && !s.at("clip").is_null()) {
            ctx.field += ".clip";
            readAnimationClip(s.at("clip"), st.clip, ctx, false);
            // An unnamed clip takes the state's name, which lets the binding's error lines say
            // which clip they are about.
            if (st.clip.name.empty()) st.clip.name = st.name;
            st.hasClip = true;
            ctx.field = base + ".states[" + std::to_string(i) + "]";
        }
        if (s.contains("speed")) {
            Codec<float>::read(s.at("speed"), st.speed, ctx);
            // Zero is allowed and keeps the state on its first frame. Play time may not run
            // backwards, because fireClipEvents() fires nothing when the end of the span lies
            // before its start.
            if (st.speed < 0) ctx.fail("a state's speed is not negative");
        }
        c.states.push_back(std::move(st));
    }
    ctx.field = base;
    if (j.contains("start")) {
        ctx.field = base + ".start";
        // Without "start" the index keeps its default of 0, the first state in the array.
        c.startState = stateIndex(c, readName(j, "start", ctx), ctx);
    }
    if (j.contains("transitions")) {
        const Json& ts = j.at("transitions");
        if (!ts.is_array()) ctx.fail("\"transitions\" is an array");
        // Sized before the loop, so the reference passed to readTransition() stays valid while
        // that function appends to c.parameters.
        c.transitions.resize(ts.size());
        for (size_t i = 0; i < ts.size(); ++i) {
            ctx.field = base + ".transitions[" + std::to_string(i) + "]";
            readTransition(ts[i], c, c.transitions[i], ctx);
        }
    }
    ctx.field = base;
    v = std::move(c);
}

// The reverse of read(): indices become names again. It indexes the vectors without range checks,
// so a controller assembled in code must hold valid state and parameter indices before it is
// saved.
void Codec<AnimatorController>::write(const AnimatorController& v, Json& out) {
    Json params = Json::object();
    for (const auto& p : v.parameters) {
        switch (p.kind) {
        case AnimatorParameterKind::Trigger: params[p.name] = "trigger"; break;
        // Written as a JSON bool, not as 0 or 1, because readParameters() would take a number for
        // a float parameter.
        case AnimatorParameterKind::Bool: params[p.name] = p.defaultValue != 0; break;
        case AnimatorParameterKind::Float: params[p.name] = p.defaultValue; break;
        }
    }
    Json states = Json::array();
    for (const auto& s : v.states) {
        Json o{{"name", s.name}, {"speed", s.speed}};
        if (s.hasClip) o["clip"] = writeAnimationClip(s.clip);
        states.push_back(std::move(o));
    }
    Json transitions = Json::array();
    for (const auto& t : v.transitions) {
        Json o{{"from", t.from < 0 ? std::string("*") : v.states[t.from].name}, {"to", v.states[t.to].name}};
        if (t.trigger >= 0) o["trigger"] = v.parameters[t.trigger].name;
        if (!t.conditions.empty()) {
            Json conds = Json::array();
            for (const auto& c : t.conditions) {
                const AnimatorParameter& p = v.parameters[c.parameter];
                Json co{{"param", p.name}};
                // The parameter's kind, not the stored operator, selects "equals" here, matching
                // what readCondition() accepts for a bool.
                if (p.kind == AnimatorParameterKind::Bool) co["equals"] = c.value != 0;
                else co[c.op == AnimatorCondition::Op::Greater ? "greater" : "less"] = c.value;
                conds.push_back(std::move(co));
            }
            o["conditions"] = std::move(conds);
        }
        // A negative exit time means none and is left out, since read() refuses negative values.
        if (t.exitTime >= 0) o["exitTime"] = t.exitTime;
        transitions.push_back(std::move(o));
    }
    out =
        Json{{"parameters", std::move(params)}, {"states", std::move(states)}, {"transitions", std::move(transitions)}};
    // The guard is needed because startState is 0 even when there is no state to index.
    if (!v.states.empty()) out["start"] = v.states[v.startState].name;
}

// --- component -------------------------------------------------------------------------------------

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller);
    // Methods registered here can be found by name, so a clip event on the same object can reach
    // them. A trigger set that way is looked at by the next frame's transition check, as events
    // fire last.
    t.method("SetTrigger", &Animator::SetTrigger);
    t.method("ResetTrigger", &Animator::ResetTrigger);
}

// Common gate of the setters and getters: a result of 0 or more is a valid index into values_ for
// a parameter of the asked kind. An unknown name or a wrong kind logs an error and gives -1.
int Animator::param(std::string_view name, AnimatorParameterKind kind, const char* what) const {
    int i = controller.findParameter(name);
    if (i < 0) {
        Debug::LogError("Animator on '" + gameObject().path() + "': no parameter '" + std::string(name) + "' (" + what +
                        ")");
        return -1;
    }
    if (controller.parameters[i].kind != kind) {
        Debug::LogError("Animator on '" + gameObject().path() + "': parameter '" + std::string(name) + "' is " +
                        kindName(controller.parameters[i].kind) + ", not " + kindName(kind));
        return -1;
    }
    // values_ is empty until the first reset(), and its size differs if parameters were added to
    // the controller since. Calls made in that state are dropped without a log line.
    if (values_.size() != controller.parameters.size()) return -1;
    return i;
}

void Animator::SetTrigger(const std::string& name) {
    // The value stays 1 until a transition consumes it, ResetTrigger() clears it or the component
    // is enabled again. Setting it twice before it is consumed counts once.
    if (int i = param(name, AnimatorParameterKind::Trigger, "SetTrigger"); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
    if (int i = param(name, AnimatorParameterKind::Trigger, "ResetTrigger"); i >= 0) values_[i] = 0;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (int i = param(name, AnimatorParameterKind::Bool, "SetBool"); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    int i = param(name, AnimatorParameterKind::Bool, "GetBool");
    return i >= 0 && values_[i] != 0;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (int i = param(name, AnimatorParameterKind::Float, "SetFloat"); i >= 0) values_[i] = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = param(name, AnimatorParameterKind::Float, "GetFloat");
    return i >= 0 ? values_[i] : 0.0f;
}

// Does its own lookup instead of calling param(), so asking about an undeclared name or a
// non-trigger gives false without logging.
bool Animator::triggerSet(std::string_view name) const {
    int i = controller.findParameter(name);
    return i >= 0 && static_cast<size_t>(i) < values_.size() &&
           controller.parameters[i].kind == AnimatorParameterKind::Trigger && values_[i] != 0;
}

const std::string& Animator::currentState() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::string none;
    // controller is a public member and can be replaced after state_ was set, hence the check of
    // both ends of the range.
    if (state_ < 0 || static_cast<size_t>(state_) >= controller.states.size()) return none;
    return controller.states[state_].name;
}

float Animator::normalizedTime() const {
    if (state_ < 0 || static_cast<size_t>(state_) >= controller.states.size()) return 0;
    const AnimatorState& s = controller.states[state_];
    if (!s.hasClip || !(s.clip.length > 0)) return 0;
    // Not wrapped at the clip's end: with a 0.5 s clip and 1.25 s played the result is 2.5. An
    // exit time of 2 thus waits for two full passes of a looping clip.
    return static_cast<float>(playTime_ / s.clip.length);
}

// Reserves for the state with the most tracks, so that changing states later does not have to grow
// the binding's vector.
void Animator::Awake() {
    size_t most = 0;
    for (const auto& s : controller.states) most = std::max(most, s.clip.tracks.size());
    binding_.reserve(most);
    values_.reserve(controller.parameters.size());
}

void Animator::OnEnable() { reset(); }

// Drops pending triggers along with the changed bools and floats, because values_ is rebuilt from
// the defaults. The position of each value equals the index of its parameter.
void Animator::reset() {
    values_.clear();
    for (const auto& p : controller.parameters) values_.push_back(p.defaultValue);
    if (controller.states.empty()) {
        state_ = -1;
        binding_.unbind();
        return;
    }
    // startState can be set from code, so it is forced into range. The early return above
    // guarantees at least one state, which std::clamp needs for its upper bound not to fall below
    // 0.
    enter(std::clamp(controller.startState, 0, static_cast<int>(controller.states.size()) - 1));
}

// Restarts the state even when it is already the current one. Paths are resolved anew on each
// entry, so objects added since the last entry are found. Nothing is sampled yet; LateUpdate()
// does that in the same frame.
void Animator::enter(int state) {
    state_ = state;
    playTime_ = 0;
    fresh_ = true;
    sampled_ = false;
    const AnimatorState& s = controller.states[state];
    if (s.hasClip) binding_.bind(s.clip, *this);
    else binding_.unbind();
}

// All requirements of the transition must be met together. Indexes values_ unchecked, relying on
// the size test at the top of LateUpdate().
bool Animator::holds(const AnimatorTransition& t) const {
    // With conditions alone such a transition would hold on every frame and keep restarting its
    // target, so the clip would not get past its first step.
    if (t.from < 0 && t.to == state_ && t.trigger < 0) return false; // "*" into itself only by a trigger
    if (t.trigger >= 0 && values_[t.trigger] == 0) return false;
    for (const auto& c : t.conditions) {
        float v = values_[c.parameter];
        switch (c.op) {
        case AnimatorCondition::Op::Equals:
            if (v != c.value) return false;
            break;
        case AnimatorCondition::Op::Greater:
            // Negating the comparison makes a NaN value fail the condition, which v <= c.value
            // would not do.
            if (!(v > c.value)) return false;
            break;
        case AnimatorCondition::Op::Less:
            if (!(v < c.value)) return false;
            break;
        }
    }
    // Tests the play time before this frame's step. With a 1 s clip, exitTime 1 and steps of 0.25
    // s, the fourth frame reaches 1.0 and the fifth takes the transition.
    if (t.exitTime >= 0 && normalizedTime() < t.exitTime) return false;
    return true;
}

// Two passes give the "*" transitions priority over those of the current state, wherever they
// stand in the list. It changes nothing; the caller consumes the trigger.
int Animator::pickTransition() const {
    const auto& ts = controller.transitions;
    for (size_t i = 0; i < ts.size(); ++i)
        if (ts[i].from < 0 && holds(ts[i])) return static_cast<int>(i);
    for (size_t i = 0; i < ts.size(); ++i)
        if (ts[i].from == state_ && holds(ts[i])) return static_cast<int>(i);
    return -1;
}

void Animator::LateUpdate() {
    if (state_ < 0 || static_cast<size_t>(state_) >= controller.states.size() ||
        values_.size() != controller.parameters.size())
        return;
    const float dt = world().time().deltaTime;
    // Returning here leaves triggers set, so one raised while time stands still is picked up once
    // time runs again. fresh_ is also left alone, so events at time 0 are still due.
    if (!(dt > 0)) {
        // Frozen: only show the state's first frame once, so a fade panel starts as authored.
        if (!sampled_ && controller.states[state_].hasClip) {
            binding_.sample(controller.states[state_].clip, controller.states[state_].clip.clipTime(playTime_));
            sampled_ = true;
        }
        return;
    }
    if (int t = pickTransition(); t >= 0) {
        const AnimatorTransition& tr = controller.transitions[t];
        // Clears the trigger of the transition taken and no other; a second trigger set in the
        // same frame waits for a later one.
        if (tr.trigger >= 0) values_[tr.trigger] = 0;
        enter(tr.to);
    }
    const AnimatorState& s = controller.states[state_];
    // Read after enter(), so a state entered in this frame starts from 0 and still advances by the
    // whole time step.
    const double from = playTime_;
    playTime_ += static_cast<double>(dt) * s.speed;
    // Copied and cleared before events fire: an event method may re-enable this component, and the
    // fresh_ that enter() sets then must survive.
    const bool includeStart = fresh_;
    fresh_ = false;
    if (!s.hasClip) return;
    binding_.sample(s.clip, s.clip.clipTime(playTime_));
    sampled_ = true;
    // Kept as the last statement because an event method may destroy this component or reset its
    // state; no member is touched afterwards.
    fireClipEvents(s.clip, from, playTime_, includeStart, *this);
}

} // namespace engine
