/*
 * Plays a JSON list of steps against a real game session and reports the outcome as JSON lines.
 * The runner first checks the document's top level, then builds a session, applies the initial
 * store and statics, and hands the steps in order to one handler per step kind. A scene request
 * stays open until the frame that performs it has run, so steps that touch the scene are held back
 * until it has settled. Mistakes in the scenario end the run through one exception type and a
 * failed scene load ends it through another, while a failed expectation is only counted and the
 * run goes on. A position in the captured log is shared by dump and expect, so what one of them
 * has consumed is not seen by the next.
 */
#include "app/scenario_runner.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>

#include "app/options.h"
#include "app/scenario_bridge.h"
#include "app/temp_dir.h"
#include "engine/core/content.h"
#include "engine/core/json.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/session.h"

namespace app {

namespace {

using engine::Json;
namespace fs = std::filesystem;

// A mistake in the scenario itself, such as an unknown key or a missing object. It ends the run
// and is caught in runScenario, which marks the result malformed (exit code 2), unlike a failed
// expectation, which is counted and gives exit code 1.
struct Malformed {
    std::string message;
};

/// A JSON number within [lo, hi]; compared as a double, so a huge integer never wraps first.
bool numberIn(const Json& v, double lo, double hi) {
    // Strings and booleans are refused here, so "1" or true never passes as a number. Both bounds
    // are inclusive.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    return d >= lo && d <= hi;
}

constexpr double kMaxCoordinate = 1e6; ///< m, and degrees for angles: far beyond any scene

/// A requested scene did not load: the steps after it would only test the scene left behind.
struct LoadFailed {
    // Kept with the failure because the load may settle during a later step, and the report must
    // name the step that asked for the scene.
    size_t step = 0; ///< the load step, from 0
    std::string message;
};

// Holds the state of one run: the document, the session and the frame and log counters. Handlers
// signal a bad step by calling bad(), which throws, so code after such a check can rely on the
// condition it tested.
class Runner {
public:
    Runner(std::string file, std::ostream& out, long frameBudget)
        : file_(std::move(file)), out_(out), frameBudget_(frameBudget) {}

    ScenarioResult run(const std::string& dataDir) {
        // The document stays in a member for the whole run because the steps are read by reference
        // from it. An unreadable file surfaces as an engine::LoadError, which runScenario reports
        // as malformed.
        doc_ = engine::readJsonFile(file_);
        // Must come before the session is built: it fills in flow_, which the session options
        // need, and it rejects a bad top level before any game state exists.
        checkTop();
        engine::Debug::setStderr(false);
        game::SessionOptions opts;
        opts.flow = flow_;
        if (!dataDir.empty()) opts.dataDir = dataDir;
        else {
            // With no data folder given, saves go to a temporary one, so the run neither reads nor
            // changes a player's own. An empty path means that folder could not be made.
            if (temp_.path().empty()) throw Malformed{"cannot create a temporary save folder"};
            opts.dataDir = temp_.path();
        }
        session_ = std::make_unique<game::Session>(opts);
        // Runs before the first step, so the opening scene request already meets the store and
        // statics the scenario asked for.
        applyInitialState();
        const Json& steps = doc_.at("steps");
        try {
            for (size_t i = 0; i < steps.size(); ++i) {
                // Set before the step runs, since bad() and the dump and expect lines take their
                // step number from it.
                step_ = i;
                runStep(steps[i]);
            }
            // A load that is the last step, or is followed by too few frames, would otherwise end
            // the run without anyone learning whether its scene arrived.
            settleLoad();
        } catch (const LoadFailed& f) {
            // A failed load counts as one failure and the remaining steps are skipped. The counts
            // gathered before it are kept, and the run still goes through the normal shutdown
            // below.
            ++result_.failed;
            out_ << Json{{"step", f.step + 1}, {"load", "failed"}, {"error", f.message}}.dump() << "\n";
        }
        // The session is torn down while stderr output is still off, and before the content source
        // is cleared.
        session_.reset();
        engine::Content::setSource(nullptr); // a scenario's share of arrived data ends with it
        engine::Debug::setStderr(true);
        return result_;
    }

private:
    // --- set-up ------------------------------------------------------------------------------------
    void checkTop() {
        // Checks key names and the basic type of their values; the contents of "store", "statics"
        // and the steps are checked later, when they are applied. An unknown key is an error, so a
        // misspelt "frametime" cannot silently leave the default in force.
        if (!doc_.is_object()) throw Malformed{"a scenario is a JSON object with \"steps\""};
        for (auto& [k, v] : doc_.items()) {
            if (k == "flow") {
                if (!v.is_string() || (v != "primary" && v != "alternate"))
                    throw Malformed{"\"flow\" must be \"primary\" or \"alternate\""};
                flow_ = v.get<std::string>();
            } else if (k == "frameTime") {
                if (!numberIn(v, kMinFrameTime, kMaxFrameTime))
                    throw Malformed{"\"frameTime\" must be a number of seconds " + frameTimeBounds()};
                frameTime_ = v.get<float>();
            } else if (k == "store" || k == "statics") {
                if (!v.is_object()) throw Malformed{"\"" + k + "\" must be an object"};
            } else if (k == "steps") {
                if (!v.is_array()) throw Malformed{"\"steps\" must be an array"};
            } else if (k != "comment" && k != "name") {
                throw Malformed{"unknown key '" + k + "'"};
            }
        }
        if (!doc_.contains("steps")) throw Malformed{"missing \"steps\""};
    }

    // Fills the store and the statics through the same methods as the setStore and setStatic
    // steps, then commits the store once. Those methods do not call commit themselves.
    void applyInitialState() {
        if (doc_.contains("store")) setStore(doc_.at("store"), "store");
        if (doc_.contains("statics")) setStatics(doc_.at("statics"), "statics");
        session_->store().commit();
    }

    [[noreturn]] void bad(const std::string& what) const {
        // step_ counts from 0 and messages from 1, so the first entry in "steps" is reported as
        // step 1.
        throw Malformed{"step " + std::to_string(step_ + 1) + ": " + what};
    }

    engine::World& world() { return session_->world(); }

    // --- steps ------------------------------------------------------------------------------------
    void runStep(const Json& s) {
        if (!s.is_object() || s.empty()) bad("a step is an object like {\"frames\": 10}");
        std::string kind;
        for (auto& [k, v] : s.items())
            if (k != "dt" && k != "comment") {
                if (!kind.empty()) bad("one step per object, got '" + kind + "' and '" + k + "'");
                kind = k;
            }
        if (kind.empty()) bad("no step kind");
        // Refused rather than ignored: on any other kind a "dt" would have no effect, and the
        // author of the scenario would not notice.
        if (s.contains("dt") && kind != "frames" && kind != "seconds") bad("\"dt\" goes with frames or seconds");
        // Only frames let a load request wait: every other step acts on, or checks, the scene the
        // load was meant to bring, so the frame that performs it runs first.
        if (kind != "frames" && kind != "seconds") settleLoad();
        const Json& v = s.at(kind);
        if (kind == "load") load(v);
        else if (kind == "frames" || kind == "seconds") advance(kind, v, s);
        else if (kind == "press" || kind == "release") button(kind, v);
        else if (kind == "axis") axis(v);
        else if (kind == "pointer") pointer(v);
        else if (kind == "click") click(v);
        else if (kind == "call") call(v);
        else if (kind == "set") set(v);
        else if (kind == "setStatic") setStatics(v, "setStatic");
        else if (kind == "setStore") setStore(v, "setStore");
        else if (kind == "activate") activate(v);
        else if (kind == "move") move(v);
        else if (kind == "triggerEnter" || kind == "triggerExit") trigger(kind, v);
        else if (kind == "collision") collision(v);
        else if (kind == "dataArrived") dataArrived(v);
        else if (kind == "adNetwork") {
            if (auto e = setAdNetwork(world(), v)) bad("adNetwork: " + *e);
        } else if (kind == "dump") dump(v);
        else if (kind == "expect") expect(v);
        else bad("unknown step kind '" + kind + "'");
    }

    // The share of the game's data that has arrived, as the browser's download reports it.
    void dataArrived(const Json& v) {
        if (!numberIn(v, 0, 1)) bad("dataArrived: a share from 0 to 1");
        const float share = v.get<float>();
        // The share is captured by value because the source has to outlive this call. It stays in
        // force until another dataArrived step replaces it, or until run() clears it at the end.
        engine::Content::setSource([share] { return share; });
    }

    // Only places the request; the scene arrives in a later frame. Names, indexes and file paths
    // are checked here first, so a typo is reported as a malformed scenario and not as a load
    // failure.
    void load(const Json& v) {
        if (v.is_number_integer()) {
            const auto count = static_cast<double>(world().buildList().scenes.size());
            // Valid indexes are 0 to count - 1: with 5 scenes, 4 passes and 5 does not. An empty
            // build list makes the upper bound -1, which no index can meet.
            if (!numberIn(v, 0, count - 1))
                bad("load: build index " + v.dump() + " is not in the " + flow_ + " build list");
            world().loadScene(v.get<int>());
        } else if (v.is_string()) {
            if (!world().buildList().indexOf(v.get<std::string>()))
                bad("load: no scene named '" + v.get<std::string>() + "' in the " + flow_ + " build list");
            world().loadScene(v.get<std::string>());
        } else if (v.is_object() && v.contains("file") && v.at("file").is_string()) {
            fs::path p = v.at("file").get<std::string>();
            // A relative path is taken from the scenario file's own folder, not the working
            // directory: "scenes/a.json" in "tests/run.json" means "tests/scenes/a.json". A
            // scenario thus runs the same from anywhere.
            if (p.is_relative()) p = fs::path(file_).parent_path() / p;
            if (!fs::exists(p)) bad("load: no scene file " + p.string());
            world().loadSceneFile(fs::absolute(p));
        } else {
            bad("load takes a scene name, a build index or {\"file\": \"path\"}");
        }
        // Marks the request as open, for checkRequestedLoad to close. runStep has already settled
        // any earlier load, so no open one is overwritten.
        loadStep_ = step_;
    }

    // Turns a frame count or a time span into whole frames and steps the world that often. A "dt"
    // on the step replaces the scenario's frame time for this step only.
    void advance(const std::string& kind, const Json& v, const Json& s) {
        float dt = frameTime_;
        if (s.contains("dt")) {
            if (!numberIn(s.at("dt"), kMinFrameTime, kMaxFrameTime))
                bad("\"dt\" must be a number of seconds " + frameTimeBounds());
            dt = s.at("dt").get<float>();
        }
        double frames = 0;
        if (kind == "frames") {
            if (!v.is_number_integer() || v.get<double>() < 0) bad("frames takes a whole number >= 0");
            frames = v.get<double>();
        } else {
            if (!v.is_number() || !(v.get<double>() >= 0)) bad("seconds takes a number >= 0");
            // Rounds up, so at least the requested time passes: 0.11 s at 1/60 s is about 6.6
            // frames and runs 7. The small subtraction absorbs rounding in the division, so a
            // quotient of 6.0000005 gives 6 frames and not 7. Zero seconds gives zero frames.
            frames = std::ceil(v.get<double>() / dt - 1e-6);
        }
        // Checked before the cast: a huge count is a mistake in the file, not hours of stepping.
        if (frames > static_cast<double>(frameBudget_ - framesRun_))
            bad("the scenario would run more than " + std::to_string(frameBudget_) + " frames");
        auto n = static_cast<long>(frames);
        framesRun_ += n;
        for (long i = 0; i < n; ++i) {
            world().step(dt);
            // Asked after each frame, so a failed load stops the run at once instead of playing
            // the remaining frames in the old scene.
            checkRequestedLoad();
        }
    }

    /// A load step's request still waiting for its frame: run frames at the scenario's frame time
    /// until the scene has arrived or failed, so a failed load fails the scenario wherever it stands.
    void settleLoad() {
        while (loadStep_) {
            // Also bounds the wait: a load that stayed pending for ever would otherwise keep this
            // loop running without end.
            if (framesRun_ >= frameBudget_)
                bad("the scenario would run more than " + std::to_string(frameBudget_) + " frames");
            ++framesRun_;
            world().step(frameTime_);
            checkRequestedLoad();
        }
    }

    /// Once the frame that performs a load step's request has run: did the scene arrive?
    void checkRequestedLoad() {
        // Does nothing when no load step is open, so a scene change the game starts by itself at
        // such a time is not judged here. While the request is pending the answer is not known
        // yet.
        if (!loadStep_ || world().sceneLoadPending()) return;
        const size_t step = *loadStep_;
        // Cleared on success and failure alike, which is what lets the loop in settleLoad end.
        loadStep_.reset();
        if (!world().loadFailure().empty()) throw LoadFailed{step, world().loadFailure()};
    }

    engine::Input& input() {
        engine::Input* in = world().service<engine::Input>();
        if (!in) bad("this build has no input service");
        return *in;
    }

    // A press is not paired with a release here: a scenario that wants a tap writes press, some
    // frames, then release, so that the game gets frames in which to see it held.
    void button(const std::string& kind, const Json& v) {
        if (!v.is_string() || v.get<std::string>().empty()) bad(kind + " takes a control name");
        input().setButton(v.get<std::string>(), kind == "press");
    }

    void axis(const Json& v) {
        if (!v.is_object() || !v.contains("control") || !v.contains("axis") || !v.contains("value") ||
            !v.at("control").is_string() || !v.at("axis").is_string() || !numberIn(v.at("value"), -1, 1))
            bad("axis takes {\"control\": \"SteeringWheel\", \"axis\": \"Horizontal\", \"value\": 1.0}, "
                "a value in -1..1");
        input().setAxis(v.at("control").get<std::string>(), v.at("axis").get<std::string>(),
                        v.at("value").get<float>());
    }

    // Both coordinates are required, even when only a button changes. Buttons are optional.
    void pointer(const Json& v) {
        if (!v.is_object() || !v.contains("x") || !v.contains("y") ||
            !numberIn(v.at("x"), -kMaxCoordinate, kMaxCoordinate) ||
            !numberIn(v.at("y"), -kMaxCoordinate, kMaxCoordinate))
            bad("pointer takes {\"x\": 100, \"y\": 50, \"button1\": true} (pixels)");
        input().setPointer({v.at("x").get<float>(), v.at("y").get<float>()});
        for (int b = 0; b < 3; ++b) {
            // The scenario counts buttons from 1 and the input service from 0, so "button1"
            // becomes index 0. A button left out keeps the state it had, which allows a drag:
            // press once, then move in later steps.
            std::string key = "button" + std::to_string(b + 1);
            if (!v.contains(key)) continue;
            if (!v.at(key).is_boolean()) bad("pointer: " + key + " must be true or false");
            input().setPointerButton(b, v.at(key).get<bool>());
        }
    }

    /// "A/B/C" from a scene root, or "tag:Player" for the first active object with that tag.
    engine::GameObject* lookup(const std::string& path) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. "tag:Player" passes on "Player", the text after the four prefix characters.
        if (path.rfind("tag:", 0) == 0) return world().findWithTag(path.substr(4));
        return world().findPath(path);
    }

    // Reads an object path from the step and resolves it, or ends the run. The key varies because
    // trigger and collision steps name two objects.
    engine::GameObject& object(const Json& v, const char* key, const std::string& stepName) {
        if (!v.is_object() || !v.contains(key) || !v.at(key).is_string())
            bad(stepName + " needs \"" + key + "\": an object path");
        std::string path = v.at(key).get<std::string>();
        engine::GameObject* o = lookup(path);
        if (!o) bad(stepName + ": no object '" + path + "'");
        return *o;
    }

    // Tells a type the registry does not know from a known type that this object lacks, so a
    // misspelt name is not mistaken for a fault in the scene.
    engine::Component& component(engine::GameObject& o, const Json& v, const std::string& stepName) {
        if (!v.contains("component") || !v.at("component").is_string())
            bad(stepName + " needs \"component\": a type name");
        std::string type = v.at("component").get<std::string>();
        if (!engine::Registry::get().find(type)) bad(stepName + ": unknown component type '" + type + "'");
        engine::Component* c = o.GetComponent(type);
        if (!c) bad(stepName + ": object '" + o.path() + "' has no " + type);
        return *c;
    }

    void click(const Json& v) {
        if (!v.is_string()) bad("click takes a button's object path");
        engine::GameObject* o = lookup(v.get<std::string>());
        if (!o) bad("click: no object '" + v.get<std::string>() + "'");
        // Tapping an inactive or non-interactable button brings no error, so this step passing
        // does not prove that the button reacted. An expect step has to check the effect.
        if (auto e = clickButton(world(), *o)) bad("click: " + *e);
    }

    // Invokes a registered method on a component by name. Without "arg" the method gets a
    // default-constructed argument, and whether that fits is decided by the registry call at the
    // end.
    void call(const Json& v) {
        engine::GameObject& o = object(v, "object", "call");
        engine::Component& c = component(o, v, "call");
        if (!v.contains("method") || !v.at("method").is_string()) bad("call needs \"method\"");
        std::string method = v.at("method").get<std::string>();
        if (!c.type().method(method)) bad("call: " + c.typeName() + " has no method '" + method + "'");
        engine::MethodArg arg;
        if (v.contains("arg")) {
            engine::LoadContext ctx;
            ctx.file = "call"; // the message reads "call: ..."
            try {
                arg = engine::readMethodArg(v.at("arg"), ctx, "\"arg\"");
            } catch (const engine::LoadError& e) {
                bad(e.what());
            }
        }
        if (!engine::Registry::call(c, method, arg))
            bad("call: the argument does not fit " + c.typeName() + "." + method);
    }

    // Writes a field with the same reader function that its field info provides for JSON values,
    // so the value is written as that reader expects it. The context carries the step number,
    // object, component and field for error messages.
    void set(const Json& v) {
        engine::GameObject& o = object(v, "object", "set");
        engine::Component& c = component(o, v, "set");
        if (!v.contains("field") || !v.at("field").is_string() || !v.contains("value"))
            bad("set needs \"field\" and \"value\"");
        std::string name = v.at("field").get<std::string>();
        const engine::FieldInfo* f = c.type().field(name);
        if (!f) bad("set: " + c.typeName() + " has no field '" + name + "'");
        std::vector<engine::LoadContext::PendingRef> pending;
        engine::LoadContext ctx;
        ctx.file = "step " + std::to_string(step_ + 1);
        ctx.object = o.path();
        ctx.component = c.typeName();
        ctx.field = name;
        ctx.pending = &pending;
        try {
            f->read(c, v.at("value"), ctx);
            // References to other objects come back as paths with an assign function, and are
            // resolved here at once. Going through lookup means they may also use the "tag:" form.
            // A false from assign means the target exists but does not have what the field needs.
            for (auto& p : pending) {
                engine::GameObject* target = lookup(p.path);
                if (!target) bad("set: no object '" + p.path + "'");
                if (!p.assign(target)) bad("set: object '" + target->path() + "' lacks what the field refers to");
            }
        } catch (const engine::LoadError& e) {
            bad(std::string("set: ") + e.what());
        }
    }

    // Used both for the top-level "statics" and for the setStatic step; stepName makes the message
    // name the right one. Entries are applied one by one, so those before a bad entry have already
    // taken effect when the run ends.
    void setStatics(const Json& v, const std::string& stepName) {
        if (!v.is_object()) bad(stepName + " takes {\"Class.member\": value}");
        for (auto& [name, value] : v.items()) {
            const engine::StaticInfo* s = engine::Registry::get().findStatic(name);
            if (!s) bad(stepName + ": unknown static '" + name + "'");
            try {
                s->set(value);
            } catch (const engine::LoadError& e) {
                bad(stepName + ": " + name + ": " + e.what());
            }
        }
    }

    void setStore(const Json& v, const std::string& stepName) {
        if (!v.is_object()) bad(stepName + " takes {\"key\": integer}");
        for (auto& [key, value] : v.items()) {
            // Read as 64 bits for the comparison, before the value is narrowed to int below:
            // 3000000000 is refused here, where narrowing would turn it into a negative number.
            if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
                bad(stepName + ": \"" + key + "\" needs a 32-bit integer");
            session_->store().SetInt(key, value.get<int>());
        }
    }

    void activate(const Json& v) {
        // The "tag:" form finds active objects only, so it can switch an object off but cannot
        // name one that is already off.
        engine::GameObject& o = object(v, "object", "activate");
        if (!v.contains("value") || !v.at("value").is_boolean()) bad("activate needs \"value\": true or false");
        o.SetActive(v.at("value").get<bool>());
    }

    engine::Vec3 vec3(const Json& v, const std::string& what) {
        // The shape is part of the loop condition, so a value that is not a three-element array
        // skips the loop and gets the message after it. A number out of range is reported by its
        // own value.
        for (size_t i = 0; v.is_array() && v.size() == 3 && i < 3; ++i)
            if (!numberIn(v[i], -kMaxCoordinate, kMaxCoordinate))
                bad(what + ": " + v[i].dump() + " is not a number within " + std::to_string(long(kMaxCoordinate)));
        if (!v.is_array() || v.size() != 3) bad(what + " must be [x, y, z]");
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // Position and rotation are independent, and whichever is left out stays as it is. The object
    // is placed directly, and this method runs no frame.
    void move(const Json& v) {
        engine::GameObject& o = object(v, "object", "move");
        if (v.contains("position")) o.transform().setPosition(vec3(v.at("position"), "move: position"));
        if (v.contains("euler")) o.transform().setRotation(engine::math::euler(vec3(v.at("euler"), "move: euler")));
    }

    void trigger(const std::string& kind, const Json& v) {
        engine::GameObject& t = object(v, "trigger", kind);
        engine::GameObject& other = object(v, "other", kind);
        if (auto e = deliverTrigger(t, other, kind == "triggerEnter")) bad(kind + ": " + *e);
    }

    void collision(const Json& v) {
        engine::GameObject& a = object(v, "object", "collision");
        engine::GameObject& b = object(v, "other", "collision");
        if (auto e = deliverCollision(a, b)) bad("collision: " + *e);
    }

    // --- dump and expect -----------------------------------------------------------------------------
    Json objectState(const std::string& path) {
        engine::GameObject* o = lookup(path);
        if (!o) return nullptr;
        engine::Vec3 p = o->transform().position();
        engine::Vec3 e = o->transform().eulerAngles();
        return Json{{"activeSelf", o->activeSelf()},
                    {"activeInHierarchy", o->activeInHierarchy()},
                    {"position", {p.x, p.y, p.z}},
                    {"euler", {e.x, e.y, e.z}},
                    {"tag", o->tag()}};
    }

    /// "Object/Path:Component.field"
    Json fieldValue(const std::string& key) {
        // Splits at the last colon and the last dot, so a path may contain either.
        // "tag:Player:Car.speed" has its last colon at 10 and its dot at 14, giving the path
        // "tag:Player", the type "Car" and the field "speed". A dot before the colon, as in
        // "A.b:Car", leaves no field name and is rejected.
        auto colon = key.rfind(':');
        auto dot = key.rfind('.');
        if (colon == std::string::npos || dot == std::string::npos || dot < colon)
            bad("field key '" + key + "' must be \"object/path:Component.field\"");
        std::string path = key.substr(0, colon), type = key.substr(colon + 1, dot - colon - 1),
                    field = key.substr(dot + 1);
        // Type and field are checked before the object is looked up. A misspelt name is therefore
        // an error even when the object is absent, and null is left to mean that the object or its
        // component is not there.
        const engine::TypeInfo* info = engine::Registry::get().find(type);
        if (!info) bad("unknown component type '" + type + "'");
        const engine::FieldInfo* f = info->field(field);
        if (!f) bad(type + " has no field '" + field + "'");
        engine::GameObject* o = lookup(path);
        if (!o) return nullptr;
        engine::Component* c = o->GetComponent(type);
        if (!c) return nullptr;
        return engine::fieldValue(*f, *c);
    }

    Json staticValue(const std::string& name) {
        const engine::StaticInfo* s = engine::Registry::get().findStatic(name);
        if (!s) bad("unknown static '" + name + "'");
        return engine::staticValue(*s);
    }

    // Returns the captured lines from logMark_ onwards, and moves the mark past them only when
    // asked. Expect needs both forms: it looks at the lines first and consumes them at the end.
    Json logLines(bool advanceMark) {
        Json lines = Json::array();
        const auto& all = capture_.lines();
        for (size_t i = logMark_; i < all.size(); ++i)
            lines.push_back(
                {{"level", all[i].level == engine::LogLevel::Error ? "error" : "info"}, {"text", all[i].text}});
        if (advanceMark) logMark_ = all.size();
        return lines;
    }

    std::vector<std::string> names(const Json& v, const std::string& what) {
        if (!v.is_array()) bad("dump: \"" + what + "\" must be an array of names");
        std::vector<std::string> out;
        for (const Json& e : v) {
            if (!e.is_string()) bad("dump: \"" + what + "\" must be an array of names");
            out.push_back(e.get<std::string>());
        }
        return out;
    }

    // Collects the requested state into one object and prints it on a single line. The answer has
    // the layout that expect reads, so a dump can be pasted into an expect step, except that
    // expect takes "log" as a plain list of texts.
    void dump(const Json& v) {
        if (!v.is_object()) bad("dump takes an object of what to print");
        Json answer = Json::object();
        for (auto& [k, val] : v.items()) {
            if (k == "objects") {
                for (auto& n : names(val, k)) answer["objects"][n] = objectState(n);
            } else if (k == "fields") {
                if (!val.is_array()) bad("dump: \"fields\" must be an array");
                for (const Json& f : val) {
                    if (!f.is_object() || !f.contains("object") || !f.contains("component") || !f.contains("field") ||
                        !f.at("object").is_string() || !f.at("component").is_string() || !f.at("field").is_string())
                        bad("dump: a field is {\"object\": ..., \"component\": ..., \"field\": ...}");
                    // Builds the same key that fieldValue takes apart and expect uses, so both
                    // steps share one lookup and one spelling.
                    std::string key = f.at("object").get<std::string>() + ":" + f.at("component").get<std::string>() +
                                      "." + f.at("field").get<std::string>();
                    answer["fields"][key] = fieldValue(key);
                }
            } else if (k == "texts") {
                for (auto& n : names(val, k)) {
                    engine::GameObject* o = lookup(n);
                    auto t = o ? uiText(*o) : std::nullopt;
                    // Null covers both a missing object and an object without a UI text.
                    answer["texts"][n] = t ? Json(*t) : Json(nullptr);
                }
            } else if (k == "store") {
                for (auto& n : names(val, k))
                    answer["store"][n] =
                        session_->store().HasKey(n) ? Json(session_->store().GetInt(n)) : Json(nullptr);
            } else if (k == "statics") {
                for (auto& n : names(val, k)) answer["statics"][n] = staticValue(n);
            } else if (k == "log") {
                if (!val.is_boolean()) bad("dump: \"log\" is true or false");
                // Consumes the lines it prints. A dump that does not ask for the log leaves the
                // mark alone, so those lines stay available to the next step that reads them.
                if (val.get<bool>()) answer["log"] = logLines(true);
            } else if (k == "scene") {
                if (!val.is_boolean()) bad("dump: \"scene\" is true or false");
                if (val.get<bool>()) answer["scene"] = sceneState();
            } else if (k == "time") {
                if (!val.is_boolean()) bad("dump: \"time\" is true or false");
                if (val.get<bool>()) answer["time"] = timeState();
            } else if (k == "overlays") {
                if (!val.is_boolean()) bad("dump: \"overlays\" is true or false");
                if (val.get<bool>()) answer["overlays"] = overlaysState(world());
            } else {
                bad("dump: unknown key '" + k + "'");
            }
        }
        out_ << Json{{"step", step_ + 1}, {"dump", answer}}.dump() << "\n";
    }

    Json sceneState() { return {{"index", world().activeSceneIndex()}, {"name", world().activeSceneName()}}; }
    Json timeState() {
        const auto& t = world().time();
        return {{"time", t.time}, {"timeScale", t.timeScale}, {"frame", t.frameCount}};
    }

    // Compares what was expected with a subset of what is there: object keys missing from the
    // expectation are ignored, but arrays must match in length. With a tolerance of 0.0001,
    // 1.00005 matches 1 and 1.001 does not. Angles get no special treatment, so 360 does not match
    // 0.
    static bool same(const Json& expected, const Json& actual, double tol) {
        if (expected.is_number() && actual.is_number())
            return std::abs(expected.get<double>() - actual.get<double>()) <= tol;
        if (expected.is_array() && actual.is_array()) {
            if (expected.size() != actual.size()) return false;
            for (size_t i = 0; i < expected.size(); ++i)
                if (!same(expected[i], actual[i], tol)) return false;
            return true;
        }
        if (expected.is_object() && actual.is_object()) {
            for (auto& [k, v] : expected.items())
                if (!actual.contains(k) || !same(v, actual.at(k), tol)) return false;
            return true;
        }
        return expected == actual;
    }

    void expect(const Json& v) {
        if (!v.is_object()) bad("expect takes an object shaped like a dump's answer");
        // Settled before the loop, so it applies to the whole step wherever "tolerance" stands
        // among the keys. It covers integers too: with a tolerance of 1, a stored 6 matches an
        // expected 5.
        double tol = 1e-4;
        if (v.contains("tolerance")) {
            if (!v.at("tolerance").is_number() || v.at("tolerance").get<double>() < 0) bad("expect: bad tolerance");
            tol = v.at("tolerance").get<double>();
        }
        Json mismatches = Json::array();
        // Records a mismatch and carries on, so one failed expect lists everything that differs
        // and not just the first difference.
        auto check = [&](const std::string& key, const Json& expected, const Json& actual) {
            if (!same(expected, actual, tol))
                mismatches.push_back({{"key", key}, {"expected", expected}, {"actual", actual}});
        };
        // Returns a reference into the document, not a copy: the loops below iterate over items()
        // of the result, and a temporary would be gone before the first entry was read.
        auto entries = [&](const std::string& k, const Json& val) -> const Json& {
            if (!val.is_object()) bad("expect: \"" + k + "\" maps names to values");
            return val;
        };
        for (auto& [k, val] : v.items()) {
            if (k == "tolerance") continue;
            if (k == "objects") {
                for (auto& [n, e] : entries(k, val).items()) check("objects." + n, e, objectState(n));
            } else if (k == "fields") {
                for (auto& [n, e] : entries(k, val).items()) check("fields." + n, e, fieldValue(n));
            } else if (k == "texts") {
                for (auto& [n, e] : entries(k, val).items()) {
                    engine::GameObject* o = lookup(n);
                    auto t = o ? uiText(*o) : std::nullopt;
                    check("texts." + n, e, t ? Json(*t) : Json(nullptr));
                }
            } else if (k == "store") {
                for (auto& [n, e] : entries(k, val).items())
                    check("store." + n, e,
                          session_->store().HasKey(n) ? Json(session_->store().GetInt(n)) : Json(nullptr));
            } else if (k == "statics") {
                for (auto& [n, e] : entries(k, val).items()) check("statics." + n, e, staticValue(n));
            } else if (k == "log") {
                // Each listed text must have been logged since the previous dump or expect.
                if (!val.is_array()) bad("expect: \"log\" is an array of texts");
                // The mark stays put here, because the lines are consumed once at the end of the
                // step.
                Json lines = logLines(false);
                for (const Json& text : val) {
                    bool found = false;
                    // The whole text must be equal; part of a line does not match. Order and
                    // repeats are not checked, so the same logged line can satisfy two equal
                    // entries.
                    for (const Json& l : lines) found = found || l.at("text") == text;
                    if (!found) mismatches.push_back({{"key", "log"}, {"expected", text}, {"actual", lines}});
                }
            } else if (k == "scene") {
                check("scene", val, sceneState());
            } else if (k == "time") {
                check("time", val, timeState());
            } else if (k == "overlays") {
                if (!val.is_object()) bad("expect: \"overlays\" maps overlay kinds to lists");
                // Array lengths must agree, so "banner": [] asserts that no banner is up, while a
                // kind left out of the expectation is not checked.
                check("overlays", val, overlaysState(world()));
            } else {
                bad("expect: unknown key '" + k + "'");
            }
        }
        // Done even when the step did not mention the log, so a later log check covers only what
        // was logged after this expect.
        logLines(true);
        bool ok = mismatches.empty();
        (ok ? result_.passed : result_.failed)++;
        Json line{{"step", step_ + 1}, {"expect", ok ? "passed" : "failed"}};
        if (!ok) line["mismatches"] = mismatches;
        out_ << line.dump() << "\n";
    }

    std::string file_;
    std::ostream& out_;
    // Must stay unchanged during the run, as the steps and their values are passed around as
    // references into it.
    Json doc_;
    std::string flow_ = "primary";
    float frameTime_ = 1.0f / 60.0f;
    size_t step_ = 0;
    std::optional<size_t> loadStep_; ///< the load step whose scene has not arrived yet
    long frameBudget_;
    // Counts frames from frames and seconds steps as well as those spent waiting for a load.
    long framesRun_ = 0;
    // Members are destroyed in reverse order, so session_ goes before capture_ and temp_. When an
    // exception skips the reset in run(), this order still ends the session while its save folder
    // object and the log capture exist.
    TempDir temp_;
    engine::LogCapture capture_;
    // Index of the first captured line not yet consumed. It starts at 0, so the first log read
    // returns everything captured so far.
    size_t logMark_ = 0;
    std::unique_ptr<game::Session> session_;
    ScenarioResult result_;
};

} // namespace

// Turns the exceptions that end a run into a malformed result, and prints the summary line in
// either case, so a reader of the output finds one last line even for a bad scenario.
ScenarioResult runScenario(const std::string& file, const std::string& dataDir, std::ostream& out, std::ostream& err,
                           long frameBudget) {
    Runner runner(file, out, frameBudget);
    ScenarioResult r;
    try {
        // Assigned only when run() returns normally. After an exception r keeps its zero counts,
        // so a malformed scenario is summarised as 0 passed and 0 failed even if some expects had
        // already run.
        r = runner.run(dataDir);
    } catch (const Malformed& m) {
        // The exception left run() before its own closing lines, so stderr logging has to be
        // switched back on here. The call does no harm if it was never switched off.
        engine::Debug::setStderr(true);
        err << file << ": malformed scenario: " << m.message << "\n";
        r.malformed = true;
    } catch (const engine::LoadError& e) {
        engine::Debug::setStderr(true);
        err << file << ": malformed scenario: " << e.what() << "\n";
        r.malformed = true;
    }
    out << Json{{"scenario", file}, {"passed", r.passed}, {"failed", r.failed}}.dump() << "\n";
    return r;
}

} // namespace app
