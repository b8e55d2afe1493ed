#include "app/replay.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autoplay/player_view.h"
#include "app/autoplay/watcher.h"
#include "engine/core/game_object.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "level/run_records.h"
#include "shared/progress_keys.h"

namespace app {

// --- recordings --------------------------------------------------------------------------------------

namespace {

constexpr const char* kMagic = "skybus-recording";
constexpr int kVersion = 1;

/// The controls a recording may hold or move: the touch controls the game reads (engine/input).
bool knownButton(const std::string& s) {
    for (const char* c : {"Gas", "Reverse", "Left", "Right", "Brake"})
        if (s == c) return true;
    return false;
}
bool knownAxis(const std::string& control, const std::string& axis) {
    return (control == "SteeringWheel" || control == "Roll") && (axis == "Horizontal" || axis == "Vertical");
}

/// A whole number in [lo, hi] and nothing else; no wrap-around, no trailing text.
bool wholeNumber(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

/// A store key or control name as it may appear in a recording: printable, no spaces.
bool plainWord(const std::string& s) {
    if (s.empty() || s.size() > 200) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

} // namespace

bool writeRecording(const std::string& file, const Recording& rec, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    char buf[64];
    out << kMagic << ' ' << kVersion << '\n';
    out << "flow " << rec.flow << '\n';
    std::snprintf(buf, sizeof buf, "%a", rec.frameTime);
    out << "frame-time " << buf << '\n';
    for (const auto& [k, v] : rec.store) out << "store " << k << ' ' << v << '\n';
    for (const InputEvent& e : rec.events) {
        out << e.frame << ' ';
        switch (e.kind) {
        case InputEvent::Kind::Press: out << "press " << e.name; break;
        case InputEvent::Kind::Release: out << "release " << e.name; break;
        case InputEvent::Kind::Axis:
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(e.value));
            out << "axis " << e.name << ' ' << e.axis << ' ' << buf;
            break;
        case InputEvent::Kind::Tap: out << "tap " << e.name; break;
        }
        out << '\n';
    }
    out << "end " << rec.frames << '\n';
    out.flush();
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    return true;
}

std::optional<Recording> readRecording(const std::string& file, std::string& error) {
    std::istringstream in;
    try {
        in.str(engine::readFileText(file));
    } catch (const engine::LoadError& e) {
        error = e.what(); // names the file
        return std::nullopt;
    }
    Recording rec;
    std::string text;
    int lineNo = 0;
    bool header = false, ended = false;
    long lastFrame = 0;
    auto bad = [&](const std::string& why) {
        error = file + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // A recording that went through a Windows editor or mail ends its lines in CRLF.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        if (ended) return bad("nothing may follow the \"end\" line");
        std::istringstream ls(text);
        std::string first;
        ls >> first;
        if (!header) {
            int version = 0;
            if (first != kMagic || !(ls >> version) || version != kVersion)
                return bad(std::string("not a recording (the first line must be \"") + kMagic + " " +
                           std::to_string(kVersion) + "\")");
            header = true;
            continue;
        }
        std::string rest;
        if (first == "flow") {
            if (!(ls >> rec.flow) || (rec.flow != "primary" && rec.flow != "alternate"))
                return bad("flow must be primary or alternate");
        } else if (first == "frame-time") {
            std::string v;
            ls >> v;
            char* end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !(d >= kMinFrameTime && d <= kMaxFrameTime))
                return bad("frame-time must be a number of seconds " + frameTimeBounds());
            rec.frameTime = d;
        } else if (first == "store") {
            std::string key;
            long long value = 0;
            if (!(ls >> key >> value) || !plainWord(key) || value < INT32_MIN || value > INT32_MAX)
                return bad("store needs a key and a 32-bit whole number");
            rec.store.emplace_back(key, static_cast<int>(value));
        } else if (first == "end") {
            std::string count;
            ls >> count;
            if (!wholeNumber(count, lastFrame, kMaxFrames, rec.frames))
                return bad("end needs the frame count, " + std::to_string(lastFrame) + " (the last input's frame) to " +
                           std::to_string(kMaxFrames));
            ended = true;
        } else {
            long frame = 0;
            if (!wholeNumber(first, lastFrame, kMaxFrames, frame))
                return bad(
                    "expected an input line \"<frame> press|release|axis|tap ...\" in frame order, frames up to " +
                    std::to_string(kMaxFrames));
            lastFrame = frame;
            InputEvent e;
            e.frame = frame;
            std::string kind;
            ls >> kind;
            if (kind == "press" || kind == "release") {
                e.kind = kind == "press" ? InputEvent::Kind::Press : InputEvent::Kind::Release;
                if (!(ls >> e.name) || !plainWord(e.name)) return bad(kind + " needs a control name");
                if (!knownButton(e.name))
                    return bad(kind + ": no control '" + e.name + "' (Gas, Reverse, Left, Right or Brake)");
            } else if (kind == "axis") {
                e.kind = InputEvent::Kind::Axis;
                if (!(ls >> e.name >> e.axis >> e.value) || !plainWord(e.name) || !plainWord(e.axis) ||
                    !std::isfinite(e.value) || std::abs(e.value) > 1)
                    return bad("axis needs a control, an axis name and a value in -1..1");
                if (!knownAxis(e.name, e.axis))
                    return bad("axis: no axis '" + e.name + " " + e.axis +
                               "' (SteeringWheel or Roll; Horizontal or Vertical)");
            } else if (kind == "tap") {
                e.kind = InputEvent::Kind::Tap;
                std::getline(ls >> std::ws, e.name);
                if (e.name.empty() || e.name.size() > 1000) return bad("tap needs an object path");
            } else {
                return bad("unknown input '" + kind + "'");
            }
            rec.events.push_back(std::move(e));
        }
    }
    if (!header) {
        error = file + ": empty recording";
        return std::nullopt;
    }
    if (!ended) {
        error = file + ": the recording has no \"end\" line (cut short?)";
        return std::nullopt;
    }
    return rec;
}

const std::vector<std::string_view>& progressKeys() {
    static const std::vector<std::string_view> all = [] {
        std::vector<std::string_view> keys{keys::coin,
                                           keys::vehicles,
                                           keys::vehicle1,
                                           keys::unlockBoxSelect,
                                           keys::unlockCheckSelect,
                                           keys::level,
                                           keys::Level,
                                           keys::SCORE,
                                           keys::Car,
                                           keys::Car2,
                                           keys::Car3,
                                           keys::Car4,
                                           keys::Car5,
                                           keys::Car6,
                                           keys::ModeCheck,
                                           keys::MusicOn,
                                           keys::MusicOf,
                                           keys::FirstTime,
                                           keys::ScoreToPost};
        // The best times and stars are progress as well; the ghosts' paths are not (a replay
        // runs without the ghost it may have drawn, and ends the same).
        for (const std::string& k : runs::recordKeys()) keys.emplace_back(k);
        return keys;
    }();
    return all;
}

std::vector<std::pair<std::string, int>> progressSnapshot(const engine::Store& store) {
    std::vector<std::pair<std::string, int>> out;
    for (std::string_view k : progressKeys())
        if (store.HasKey(k)) out.emplace_back(std::string(k), store.GetInt(k));
    return out;
}

std::string progressText(const std::string& flow, const engine::Store& store) {
    if (flow == "alternate")
        return "SCORE=" + std::to_string(store.GetInt(keys::SCORE)) +
               ", level=" + std::to_string(store.GetInt(keys::level));
    return "coin=" + std::to_string(store.GetInt(keys::coin)) +
           ", unlockBoxSelect=" + std::to_string(store.GetInt(keys::unlockBoxSelect));
}

// --- state hash --------------------------------------------------------------------------------------

namespace {

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void i64(int64_t v) { bytes(&v, sizeof v); }
    void str(std::string_view s) {
        i64(static_cast<int64_t>(s.size()));
        bytes(s.data(), s.size());
    }
};

int64_t millimetres(float v) { return std::isfinite(v) ? std::llround(static_cast<double>(v) * 1000.0) : INT64_MIN; }

} // namespace

uint64_t stateHash(engine::World& world, const engine::Store& store) {
    Fnv f;
    f.i64(world.activeSceneIndex());
    std::vector<engine::Component*> bodies;
    if (const engine::TypeInfo* t = engine::Registry::typeOf<engine::Rigidbody>())
        world.findComponentsOfType(*t, bodies);
    f.i64(static_cast<int64_t>(bodies.size()));
    for (engine::Component* c : bodies) {
        const engine::Vec3 p = c->transform().position();
        f.i64(millimetres(p.x));
        f.i64(millimetres(p.y));
        f.i64(millimetres(p.z));
    }
    for (std::string_view k : progressKeys()) {
        f.str(k);
        f.i64(store.HasKey(k) ? store.GetInt(k) : INT64_MIN);
    }
    return f.h;
}

std::string hexHash(uint64_t h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// --- PlayerHands -------------------------------------------------------------------------------------

void PlayerHands::hold(std::string_view control, bool held) {
    Held* slot = nullptr;
    for (Held& h : held_)
        if (h.name == control) slot = &h;
    if (!slot) {
        if (!held) return;
        held_.push_back({std::string(control), false});
        slot = &held_.back();
    }
    if (slot->on == held) return;
    slot->on = held;
    if (engine::Input* in = engine::Input::get()) in->setButton(control, held);
    if (record_)
        events_.push_back({frame_, held ? InputEvent::Kind::Press : InputEvent::Kind::Release, slot->name, {}, 0});
}

void PlayerHands::axis(std::string_view control, std::string_view axisName, float value) {
    value = std::round(std::clamp(value, -1.0f, 1.0f) * 64.0f) / 64.0f;
    std::string key = std::string(control) + '/' + std::string(axisName);
    AxisValue* slot = nullptr;
    for (AxisValue& a : axes_)
        if (a.key == key) slot = &a;
    if (!slot) {
        if (value == 0) return;
        axes_.push_back({key, 0});
        slot = &axes_.back();
    }
    if (slot->value == value) return;
    slot->value = value;
    if (engine::Input* in = engine::Input::get()) in->setAxis(control, axisName, value);
    if (record_)
        events_.push_back({frame_, InputEvent::Kind::Axis, std::string(control), std::string(axisName), value});
}

void PlayerHands::releaseAll() {
    for (Held& h : held_)
        if (h.on) hold(std::string(h.name), false);
    for (AxisValue& a : axes_)
        if (a.value != 0) {
            const size_t slash = a.key.find('/');
            axis(a.key.substr(0, slash), a.key.substr(slash + 1), 0);
        }
}

bool PlayerHands::tap(engine::Button& button) {
    std::string path = button.gameObject().path();
    if (!engine::UiSystem::click(button)) return false;
    if (record_) events_.push_back({frame_, InputEvent::Kind::Tap, std::move(path), {}, 0});
    return true;
}

std::optional<std::string> applyEvent(engine::World& world, const InputEvent& e) {
    engine::Input* in = engine::Input::get();
    switch (e.kind) {
    case InputEvent::Kind::Press:
    case InputEvent::Kind::Release:
        if (in) in->setButton(e.name, e.kind == InputEvent::Kind::Press);
        return std::nullopt;
    case InputEvent::Kind::Axis:
        if (in) in->setAxis(e.name, e.axis, e.value);
        return std::nullopt;
    case InputEvent::Kind::Tap: {
        engine::GameObject* obj = world.findPath(e.name);
        engine::Button* b = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (!b) return "frame " + std::to_string(e.frame) + ": no button at '" + e.name + "'";
        if (!engine::UiSystem::click(*b))
            return "frame " + std::to_string(e.frame) + ": the button '" + e.name + "' did not take the tap";
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// --- replay ------------------------------------------------------------------------------------------

int runReplay(const Options& o) {
    std::string error;
    auto rec = readRecording(o.replay, error);
    if (!rec) {
        std::cerr << "replay: " << error << '\n';
        return 2;
    }
    engine::Debug::setStderr(false);
    const int sink = engine::Debug::addSink([](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error) std::cerr << "error: " << text << '\n';
    });
    struct Restore {
        int sink;
        ~Restore() {
            engine::Debug::removeSink(sink);
            engine::Debug::setStderr(true);
        }
    } restore{sink};

    game::SessionOptions so;
    so.flow = rec->flow;
    so.memoryStore = true; // a replay never touches saved progress
    int code = 0;
    try {
        game::Session session(so);
        for (const auto& [k, v] : rec->store) session.store().SetInt(k, v);
        engine::World& w = session.world();
        session.start(0);
        Watcher watcher(std::cout);
        autoplay::PlayerView view(std::cout); // prints what the recorded run's view printed
        const float dt = static_cast<float>(rec->frameTime);
        size_t next = 0;
        int diverged = 0;
        for (long frame = 0; frame < rec->frames && !w.quitRequested(); ++frame) {
            for (; next < rec->events.size() && rec->events[next].frame == frame; ++next)
                if (auto err = applyEvent(w, rec->events[next])) {
                    if (++diverged <= 5) std::cerr << "replay: " << *err << '\n';
                }
            w.step(dt);
            watcher.afterFrame(w, session.store());
            view.afterFrame(w, watcher.won());
        }
        view.finish();
        int won = 0;
        for (const Watcher::Outcome& oc : watcher.outcomes()) won += oc.won ? 1 : 0;
        std::cout << "state hash: " << hexHash(stateHash(w, session.store())) << '\n';
        std::cout << "replay " << (diverged ? "DIVERGED" : "done") << ": " << rec->frames << " frames, "
                  << rec->events.size() << " inputs, won " << won << " of " << watcher.outcomes().size()
                  << " levels played, " << progressText(rec->flow, session.store()) << '\n';
        code = diverged ? 1 : 0;
    } catch (const engine::LoadError& e) {
        std::cerr << "replay: " << e.what() << '\n';
        code = 2;
    }
    return code;
}

} // namespace app
