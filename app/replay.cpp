/*
 * Writes, reads and plays back recordings: text files that hold a run's starting state and its
 * inputs by frame number, with measured frame times from version 2 on. PlayerHands drives the live
 * input and notes each change as an event; writeRecording turns events and times into lines, and
 * readRecording checks those lines and rebuilds them. runReplay then makes a session on a memory
 * store, applies each frame's events before stepping the world, and prints a hash of the final
 * state. Playback relies on the events staying sorted by frame. A new kind of event has to be
 * added to eventLine, readRecording and applyEvent alike.
 */
#include "app/replay.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/autoplay/player_view.h"
#include "app/autoplay/watcher.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "level/run_records.h"
#include "menus/SettingsPanel.h"
#include "shared/progress_keys.h"

namespace app {

// --- recordings --------------------------------------------------------------------------------------

namespace {

constexpr const char* kMagic = "skybus-recording";
// Version 2 adds can-quit, the times lines and the event kinds beyond press, release, axis and
// tap. readRecording refuses these in a version 1 file and refuses versions above this one.
constexpr int kNewestVersion = 2;

/// The controls a recording may hold or move: the touch controls the game reads (engine/input).
bool knownButton(const std::string& s) {
    // readRecording asks this for version 1 files only; a version 2 file may name any control that
    // passes plainWord.
    for (const char* c : {"Gas", "Reverse", "Left", "Right", "Brake"})
        if (s == c) return true;
    return false;
}
// Either control goes with either axis, so four pairs pass. Like knownButton, this limits version
// 1 files only.
bool knownAxis(const std::string& control, const std::string& axis) {
    return (control == "SteeringWheel" || control == "Roll") && (axis == "Horizontal" || axis == "Vertical");
}

/// A whole number in [lo, hi] and nothing else; no wrap-around, no trailing text.
bool wholeNumber(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would make
    // a good number fail.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The empty string needs its own test: strtol reads nothing from it, leaves end on the
    // terminator and returns 0, which would pass as a number. For "12x" end stops at the x, so
    // *end is not zero and the text is refused. out is left alone on failure.
    if (s.empty() || *end || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

/// A store key or control name as it may appear in a recording: printable, no spaces.
bool plainWord(const std::string& s) {
    if (s.empty() || s.size() > 200) return false;
    // The unsigned type matters: bytes above 127 could be negative as plain char and would then be
    // caught only by the first comparison, depending on the platform.
    for (unsigned char c : s)
        if (c <= ' ' || c >= 127) return false;
    return true;
}

} // namespace

// Turns a frame's length into the whole microseconds a times line holds: 0.0166667 s becomes
// 16667. Longer frames are cut to kMaxFrameTime before the conversion, which also keeps the result
// within 32 bits.
uint32_t frameMicros(double seconds) {
    // Written as a negated comparison so that NaN gives 0 too, along with zero and negative
    // lengths.
    if (!(seconds > 0)) return 0;
    return static_cast<uint32_t>(std::llround(std::min(seconds, kMaxFrameTime) * 1e6));
}

namespace {

// Nine significant digits are enough for a float to come back as the same value when it is read,
// so an input is replayed with exactly the value that was recorded.
std::string num(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A number outside the enum also ends up as "keys", so the line written can always be read back.
const char* deviceName(int d) {
    switch (static_cast<engine::InputDevice>(d)) {
    case engine::InputDevice::Touch: return "touch";
    case engine::InputDevice::Controller: return "controller";
    case engine::InputDevice::Keys: break;
    }
    return "keys";
}

} // namespace

// Gives one event as the text line that readRecording parses, without the line end. The order of
// the fields is the file format: a name that may hold spaces comes last, because the reader takes
// the rest of the line for it. A press of Gas in frame 12 becomes "12 press Gas".
std::string eventLine(const InputEvent& e) {
    using K = InputEvent::Kind;
    std::string s = std::to_string(e.frame) + ' ';
    switch (e.kind) {
    case K::Press: return s + "press " + e.name;
    case K::Release: return s + "release " + e.name;
    case K::Axis: return s + "axis " + e.name + ' ' + e.axis + ' ' + num(e.value);
    case K::Tap: return s + "tap " + e.name;
    case K::Named: return s + "named " + num(e.value) + ' ' + e.name; // names may hold spaces ("Mouse X")
    case K::Delta: return s + "delta " + num(e.value) + ' ' + e.name;
    case K::Pointer: return s + "pointer " + num(e.value) + ' ' + num(e.y);
    case K::Mouse: return s + "mouse " + std::to_string(e.id) + (e.on ? " 1" : " 0");
    case K::Touch:
        return s + "touch " + std::to_string(e.id) + ' ' + num(e.value) + ' ' + num(e.y) + (e.on ? " 1" : " 0");
    case K::ReleaseAll: return s + "release-all";
    case K::Device: return s + "device " + deviceName(e.id);
    case K::Tilt: return s + "tilt " + num(e.value) + ' ' + num(e.y) + ' ' + num(e.z) + ' ' + std::to_string(e.id);
    case K::Screen:
        return s + "screen " + std::to_string(e.width) + ' ' + std::to_string(e.height) + ' ' + num(e.value) + ' ' +
               num(e.insets.left) + ' ' + num(e.insets.right) + ' ' + num(e.insets.top) + ' ' + num(e.insets.bottom);
    case K::CloseTop: return s + "close-top";
    case K::HoldAds: return s + (e.on ? "hold-ads 1" : "hold-ads 0");
    case K::Data: return s + "data " + num(e.value);
    }
    return s;
}

// Puts the times of count frames in a row on one line under the number of the first: frames 120
// and 121 at 16667 microseconds each give "120 times 16667 16667".
std::string timesLine(long firstFrame, const uint32_t* micros, size_t count) {
    std::string s = std::to_string(firstFrame) + " times";
    for (size_t i = 0; i < count; ++i) s += ' ' + std::to_string(micros[i]);
    return s;
}

std::string recordingHeader(const Recording& rec) {
    char buf[64];
    std::string s = std::string(kMagic) + ' ' + std::to_string(rec.version) + '\n';
    s += "flow " + rec.flow + '\n';
    // %a writes the double in hexadecimal, which loses no bits, and strtod in readRecording reads
    // that form. A rounded decimal could change the fixed step slightly and let a long replay
    // drift.
    std::snprintf(buf, sizeof buf, "%a", rec.frameTime);
    s += std::string("frame-time ") + buf + '\n';
    // Written for version 2 only, since the reader knows this line only there; in a version 1 file
    // it would be taken for an input line and refused.
    if (rec.version >= 2) s += rec.canQuit ? "can-quit 1\n" : "can-quit 0\n";
    for (const auto& [k, v] : rec.store) s += "store " + k + ' ' + std::to_string(v) + '\n';
    return s;
}

// Returns false with error set if the file cannot be opened or any write fails. rec.events must be
// sorted by frame, because the events are merged with the times lines in a single pass and the
// reader refuses a frame number that goes down.
bool writeRecording(const std::string& file, const Recording& rec, std::string& error) {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    out << recordingHeader(rec);
    size_t next = 0;
    // Frame times in lines of kTimesALine, each before the inputs of its frames.
    for (size_t t = 0; t < rec.frameMicros.size(); t += kTimesALine) {
        // Writes the events of frames before t ahead of the times line that starts at t. With 60
        // times a line, say, an event in frame 75 comes after the line for frames 60 to 119 and
        // before the one that starts at 120. next carries on across the rounds, so no event is
        // written twice.
        for (; next < rec.events.size() && rec.events[next].frame < static_cast<long>(t); ++next)
            out << eventLine(rec.events[next]) << '\n';
        out << timesLine(static_cast<long>(t), rec.frameMicros.data() + t,
                         std::min(kTimesALine, rec.frameMicros.size() - t))
            << '\n';
    }
    // Writes what is left: the events of the last block of times, or every event when there are no
    // frame times.
    for (; next < rec.events.size(); ++next) out << eventLine(rec.events[next]) << '\n';
    out << "end " << rec.frames << '\n';
    // Pushes the buffered text out before the state is tested; otherwise a full disk might show
    // only when the stream closes, after success has been reported.
    out.flush();
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    return true;
}

// Reads the whole file and checks it line by line, giving a Recording only if every line is valid
// and the file is complete. On failure it returns nullopt with a message in error. Frame numbers
// may repeat but not fall, which replayFrame depends on.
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
    // Puts the file and the current line number in front of the reason and gives back nullopt, so
    // that a check can fail in one return statement. lineNo is captured by reference and so is the
    // line being read.
    auto bad = [&](const std::string& why) {
        error = file + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // A recording that went through a Windows editor or mail ends its lines in CRLF.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Blank lines and lines starting with # are skipped everywhere, even before the header and
        // after the end line, but they still count in lineNo.
        if (text.empty() || text[0] == '#') continue;
        if (ended) return bad("nothing may follow the \"end\" line");
        std::istringstream ls(text);
        std::string first;
        ls >> first;
        if (!header) {
            int version = 0;
            if (first != kMagic || !(ls >> version) || version < 1 || version > kNewestVersion)
                return bad(std::string("not a recording (the first line must be \"") + kMagic + " 1\" or \"" + kMagic +
                           " " + std::to_string(kNewestVersion) + "\")");
            rec.version = version;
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
            // The range test is negated so that NaN, which fails every comparison, is refused. The
            // test of *end refuses trailing text such as "0.02s".
            if (v.empty() || *end || !(d >= kMinFrameTime && d <= kMaxFrameTime))
                return bad("frame-time must be a number of seconds " + frameTimeBounds());
            rec.frameTime = d;
        } else if (first == "can-quit" && rec.version >= 2) {
            int v = -1;
            if (!(ls >> v) || (v != 0 && v != 1)) return bad("can-quit needs 1 or 0");
            rec.canQuit = v == 1;
        } else if (first == "store") {
            std::string key;
            long long value = 0;
            // The value is read as a long long so that one just outside 32 bits is seen and
            // refused here, before the cast to int could change it.
            if (!(ls >> key >> value) || !plainWord(key) || value < INT32_MIN || value > INT32_MAX)
                return bad("store needs a key and a 32-bit whole number");
            rec.store.emplace_back(key, static_cast<int>(value));
        } else if (first == "end") {
            std::string count;
            ls >> count;
            // The count may not be below the last frame number seen, so a recording cannot end
            // before its own inputs.
            if (!wholeNumber(count, lastFrame, kMaxFrames, rec.frames))
                return bad("end needs the frame count, " + std::to_string(lastFrame) + " (the last input's frame) to " +
                           std::to_string(kMaxFrames));
            ended = true;
        } else {
            long frame = 0;
            // Using lastFrame as the lower bound enforces the order: after a line for frame 40,
            // another for 40 passes and one for 39 is refused. replayFrame moves on only while the
            // next event belongs to the current frame, so one out-of-order event would hold up all
            // those after it.
            if (!wholeNumber(first, lastFrame, kMaxFrames, frame))
                return bad(
                    "expected an input line \"<frame> press|release|axis|tap ...\" in frame order, frames up to " +
                    std::to_string(kMaxFrames));
            lastFrame = frame;
            InputEvent e;
            e.frame = frame;
            std::string kind;
            ls >> kind;
            // Version 1 lines end at press, release, axis and tap with a fixed set of controls.
            // The !played branch below stops everything else, so the kinds after it are reached
            // only in version 2.
            const bool played = rec.version >= 2;
            // Takes one word and needs all of it to be a finite number; "nan", "inf" and "1.5x"
            // all fail. It moves the line's stream on, so calls must follow the order in which
            // eventLine writes the fields.
            auto number = [&](float& out) {
                std::string v;
                if (!(ls >> v)) return false;
                char* end = nullptr;
                out = std::strtof(v.c_str(), &end);
                return !v.empty() && !*end && std::isfinite(out);
            };
            auto flag = [&](bool& out) {
                int v = -1;
                if (!(ls >> v) || (v != 0 && v != 1)) return false;
                out = v == 1;
                return true;
            };
            // Positions and insets may be negative, but not beyond a million either way.
            auto pixels = [&](float& v) { return number(v) && std::abs(v) <= 1e6f; };
            using K = InputEvent::Kind;
            if (kind == "press" || kind == "release") {
                e.kind = kind == "press" ? InputEvent::Kind::Press : InputEvent::Kind::Release;
                if (!(ls >> e.name) || !plainWord(e.name)) return bad(kind + " needs a control name");
                // A played run holds whatever the key bindings drive; the bot's runs only these.
                if (!played && !knownButton(e.name))
                    return bad(kind + ": no control '" + e.name + "' (Gas, Reverse, Left, Right or Brake)");
            } else if (kind == "axis") {
                e.kind = InputEvent::Kind::Axis;
                if (!(ls >> e.name >> e.axis >> e.value) || !plainWord(e.name) || !plainWord(e.axis) ||
                    !std::isfinite(e.value) || std::abs(e.value) > 1)
                    return bad("axis needs a control, an axis name and a value in -1..1");
                if (!played && !knownAxis(e.name, e.axis))
                    return bad("axis: no axis '" + e.name + " " + e.axis +
                               "' (SteeringWheel or Roll; Horizontal or Vertical)");
            } else if (kind == "tap") {
                e.kind = InputEvent::Kind::Tap;
                // Takes the rest of the line, not one word, so a path with spaces in it stays
                // whole.
                std::getline(ls >> std::ws, e.name);
                if (e.name.empty() || e.name.size() > 1000) return bad("tap needs an object path");
            } else if (!played) {
                return bad("unknown input '" + kind + "'");
            } else if (kind == "times") {
                // Each times line has to start where the one before stopped, so the index in
                // frameMicros is the frame number. After 120 times, only a line for frame 120 is
                // accepted.
                if (frame != static_cast<long>(rec.frameMicros.size()))
                    return bad("times must go on from frame " + std::to_string(rec.frameMicros.size()));
                std::string v;
                long us = 0;
                while (ls >> v) {
                    if (!wholeNumber(v, 0, static_cast<long>(kMaxFrameTime * 1e6), us))
                        return bad("times are whole microseconds 0 to " + std::to_string(long(kMaxFrameTime * 1e6)));
                    if (static_cast<long>(rec.frameMicros.size()) >= kMaxFrames)
                        return bad("more than " + std::to_string(kMaxFrames) + " frames");
                    rec.frameMicros.push_back(static_cast<uint32_t>(us));
                }
                // A times line fills frameMicros and is no input, so it must not reach the
                // push_back below the chain.
                continue;
            } else if (kind == "named" || kind == "delta") {
                e.kind = kind == "named" ? K::Named : K::Delta;
                // The value has to be taken before the name, since getline then uses up the line.
                // Its result is kept and judged together with the name.
                const bool value = number(e.value) && std::abs(e.value) <= 1e6f;
                std::getline(ls >> std::ws, e.name);
                if (!value || e.name.empty() || e.name.size() > 200)
                    return bad(kind + " needs a value and an axis name");
            } else if (kind == "pointer") {
                e.kind = K::Pointer;
                if (!pixels(e.value) || !pixels(e.y)) return bad("pointer needs x and y in pixels");
            } else if (kind == "mouse") {
                e.kind = K::Mouse;
                if (!(ls >> e.id) || e.id < 0 || e.id > 2 || !flag(e.on))
                    return bad("mouse needs a button 0 to 2 and 1 or 0");
            } else if (kind == "touch") {
                e.kind = K::Touch;
                if (!(ls >> e.id) || e.id < 0 || !pixels(e.value) || !pixels(e.y) || !flag(e.on))
                    return bad("touch needs a finger, x and y in pixels, and 1 (down) or 0 (lifted)");
            } else if (kind == "release-all") {
                e.kind = K::ReleaseAll;
            } else if (kind == "device") {
                e.kind = K::Device;
                std::string d;
                ls >> d;
                if (d == "touch") e.id = static_cast<int>(engine::InputDevice::Touch);
                else if (d == "keys") e.id = static_cast<int>(engine::InputDevice::Keys);
                else if (d == "controller") e.id = static_cast<int>(engine::InputDevice::Controller);
                else return bad("device must be touch, keys or controller");
            } else if (kind == "tilt") {
                e.kind = K::Tilt;
                if (!number(e.value) || !number(e.y) || !number(e.z) || !(ls >> e.id) || std::abs(e.value) > 1e3f ||
                    std::abs(e.y) > 1e3f || std::abs(e.z) > 1e3f)
                    return bad("tilt needs the up direction x y z and the screen angle");
            } else if (kind == "screen") {
                e.kind = K::Screen;
                long w = 0, h = 0;
                std::string ws, hs;
                ls >> ws >> hs;
                // The size is read as words and checked by wholeNumber, so "800.5" or an
                // overflowing number is refused. The ratio must lie in 0.5 to 8.
                if (!wholeNumber(ws, 1, 16384, w) || !wholeNumber(hs, 1, 16384, h) || !number(e.value) ||
                    !(e.value >= 0.5f && e.value <= 8) || !pixels(e.insets.left) || !pixels(e.insets.right) ||
                    !pixels(e.insets.top) || !pixels(e.insets.bottom))
                    return bad("screen needs width and height (pixels), the pixel ratio and four insets");
                e.width = static_cast<int>(w);
                e.height = static_cast<int>(h);
            } else if (kind == "close-top") {
                e.kind = K::CloseTop;
            } else if (kind == "hold-ads") {
                e.kind = K::HoldAds;
                if (!flag(e.on)) return bad("hold-ads needs 1 or 0");
            } else if (kind == "data") {
                e.kind = K::Data;
                if (!number(e.value) || !(e.value >= 0 && e.value <= 1))
                    return bad("data needs the share arrived, 0 to 1");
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
    // The end line is the last thing writeRecording writes, so its absence shows that the text is
    // not complete.
    if (!ended) {
        error = file + ": the recording has no \"end\" line (cut short?)";
        return std::nullopt;
    }
    // A version 2 file needs one time for each frame; without this, replayFrame would quietly use
    // the fixed step for the frames that lack one. Version 1 has no times, so there the fixed step
    // serves throughout.
    if (rec.version >= 2 && static_cast<long>(rec.frameMicros.size()) != rec.frames) {
        error = file + ": " + std::to_string(rec.frameMicros.size()) + " frame times for " +
                std::to_string(rec.frames) + " frames";
        return std::nullopt;
    }
    return rec;
}

// The store keys that count as progress, built once on first use. stateHash goes through them in
// this order and hashes absent ones too, so adding, removing or moving a key changes the hash of
// every run. The entries are views: the strings behind them, those from runs::recordKeys()
// included, must outlive the list.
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

// Keys the store lacks are left out and not given as 0, because stateHash tells a missing key from
// one that holds 0.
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

// A running 64-bit hash in the FNV-1a manner: xor a byte in, then multiply, with the product
// wrapping modulo 2^64. The result depends on the order of the calls.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the number's bytes as they lie in memory, so hashes can be compared only between
    // machines of the same byte order.
    void i64(int64_t v) { bytes(&v, sizeof v); }
    void str(std::string_view s) {
        // The length goes in first so that neighbouring strings cannot run together: "ab" then "c"
        // hashes differently from "a" then "bc".
        i64(static_cast<int64_t>(s.size()));
        bytes(s.data(), s.size());
    }
};

// Rounding to thousandths keeps tiny float differences from changing the hash in most cases:
// 1.2504 and 1.2499 both give 1250. llround has no defined result for NaN or infinity, so these
// get a marker value.
int64_t millimetres(float v) { return std::isfinite(v) ? std::llround(static_cast<double>(v) * 1000.0) : INT64_MIN; }

} // namespace

// Boils the end of a run down to one number: the active scene, the count and positions of the
// rigid bodies, and the progress keys. Bodies are hashed in the order findComponentsOfType lists
// them, so a different order gives a different hash even with equal positions. Rotations and
// speeds are not included.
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
        // A stored value is an int and cannot equal INT64_MIN, so a missing key differs from every
        // stored one.
        f.i64(store.HasKey(k) ? store.GetInt(k) : INT64_MIN);
    }
    return f.h;
}

std::string hexHash(uint64_t h) {
    char buf[24];
    // Padded with zeros to 16 digits, so hashes line up and compare as text. The cast matches %llx
    // where uint64_t is another type.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// --- PlayerHands -------------------------------------------------------------------------------------

void PlayerHands::hold(std::string_view control, bool held) {
    Held* slot = nullptr;
    for (Held& h : held_)
        if (h.name == control) slot = &h;
    if (!slot) {
        // Letting go of a control that was never held does nothing and makes no slot.
        if (!held) return;
        held_.push_back({std::string(control), false});
        slot = &held_.back();
    }
    // Only changes go on, so callers may repeat the same state every frame without filling the
    // recording.
    if (slot->on == held) return;
    slot->on = held;
    if (engine::Input* in = engine::Input::get()) in->setButton(control, held);
    if (record_)
        events_.push_back({frame_, held ? InputEvent::Kind::Press : InputEvent::Kind::Release, slot->name, {}, 0});
}

void PlayerHands::axis(std::string_view control, std::string_view axisName, float value) {
    // Snaps the value to steps of 1/64 after clamping: 0.3 gives 19.2 steps, rounded to 19, so
    // 0.296875. Such values are exact in binary and num writes them in full, so live game and
    // replay get the same number. It also drops small wobbles, as an unchanged step ends at the
    // equality test below.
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

// Lets go through hold and axis, so the releases are recorded like any other change. Both find an
// existing slot here, so neither vector grows while it is being looped over.
void PlayerHands::releaseAll() {
    for (Held& h : held_)
        if (h.on) hold(std::string(h.name), false);
    for (AxisValue& a : axes_)
        if (a.value != 0) {
            // The key was joined by axis as control/axis and is split at the first slash, so a
            // control name must not contain one.
            const size_t slash = a.key.find('/');
            axis(a.key.substr(0, slash), a.key.substr(slash + 1), 0);
        }
}

bool PlayerHands::tap(engine::Button& button) {
    // The path is taken before the click, so the recording names the place the button had when it
    // was tapped, whatever the click then changes. A tap that is not taken returns false and is
    // not recorded.
    std::string path = button.gameObject().path();
    if (!engine::UiSystem::click(button)) return false;
    if (record_) events_.push_back({frame_, InputEvent::Kind::Tap, std::move(path), {}, 0});
    return true;
}

// Sends one recorded event to the part of the world it drives. Only a tap can report failure, as
// text, when its button is missing or refuses the click; the others are passed over silently when
// their service is absent.
std::optional<std::string> applyEvent(engine::World& world, const InputEvent& e) {
    engine::Input* in = world.service<engine::Input>();
    using K = InputEvent::Kind;
    switch (e.kind) {
    case K::Press:
    case K::Release:
        if (in) in->setButton(e.name, e.kind == K::Press);
        return std::nullopt;
    case K::Axis:
        if (in) in->setAxis(e.name, e.axis, e.value);
        return std::nullopt;
    case K::Tap: {
        engine::GameObject* obj = world.findPath(e.name);
        engine::Button* b = obj ? obj->GetComponent<engine::Button>() : nullptr;
        if (!b) return "frame " + std::to_string(e.frame) + ": no button at '" + e.name + "'";
        if (!engine::UiSystem::click(*b))
            return "frame " + std::to_string(e.frame) + ": the button '" + e.name + "' did not take the tap";
        return std::nullopt;
    }
    case K::Named:
        if (in) in->setNamedAxis(e.name, e.value);
        return std::nullopt;
    case K::Delta:
        if (in) in->addNamedAxisDelta(e.name, e.value);
        return std::nullopt;
    case K::Pointer:
        if (in) in->setPointer(engine::Vec2(e.value, e.y));
        return std::nullopt;
    case K::Mouse:
        if (in) in->setPointerButton(e.id, e.on);
        return std::nullopt;
    case K::Touch:
        if (in) in->setTouch(e.id, engine::Vec2(e.value, e.y), e.on);
        return std::nullopt;
    case K::ReleaseAll:
        if (in) in->releaseAll();
        return std::nullopt;
    case K::Device:
        if (in) in->setDevice(static_cast<engine::InputDevice>(e.id));
        return std::nullopt;
    case K::Tilt:
        if (in) in->setTiltReading(engine::Vec3(e.value, e.y, e.z), e.id);
        return std::nullopt;
    case K::Screen:
        if (auto* p = world.service<engine::Platform>()) {
            p->setScreenSize(e.width, e.height);
            p->setPixelRatio(e.value);
            p->setSafeInsets(e.insets);
        }
        return std::nullopt;
    case K::CloseTop:
        if (auto* o = world.service<engine::PlatformOverlays>()) o->closeTop();
        return std::nullopt;
    case K::HoldAds:
        if (auto* o = world.service<engine::PlatformOverlays>()) o->holdFullScreenAds(e.on);
        return std::nullopt;
    // The share is copied into the lambda because the source stays set after this call and must
    // not refer to the event. replaySession clears it for the next run.
    case K::Data: engine::Content::setSource([share = e.value] { return share; }); return std::nullopt;
    }
    return std::nullopt;
}

std::unique_ptr<game::Session> replaySession(const Recording& rec) {
    game::SessionOptions so;
    so.flow = rec.flow;
    so.memoryStore = true;               // a replay never touches saved progress
    engine::Content::setSource(nullptr); // all the data is here until the run's own lines say not
    auto session = std::make_unique<game::Session>(so);
    if (auto* p = session->world().service<engine::Platform>()) p->setCanQuit(rec.canQuit);
    for (const auto& [k, v] : rec.store) session->store().SetInt(k, v);
    // The settings the run was played with (the steering, the controls' size and side).
    if (rec.version >= 2) SettingsPanel::applyStoredSettings();
    // Starting comes last, so that the stored values, the can-quit answer and the settings are all
    // in place before the game runs.
    session->start(0);
    return session;
}

// Applies the inputs of one frame, then steps the world once, and returns how many inputs failed.
// The caller keeps next, starting at 0, and must pass every frame in turn: a skipped frame that
// had inputs would leave next stuck on them. At most five failures a frame are printed, but all
// are counted.
int replayFrame(engine::World& w, const Recording& rec, long frame, size_t& next, std::ostream& errors) {
    int missed = 0;
    for (; next < rec.events.size() && rec.events[next].frame == frame; ++next)
        if (auto err = applyEvent(w, rec.events[next])) {
            if (++missed <= 5) errors << "replay: " << *err << '\n';
        }
    if (static_cast<size_t>(frame) < rec.frameMicros.size())
        w.stepMeasured(frameSeconds(rec.frameMicros[static_cast<size_t>(frame)]));
    else w.step(static_cast<float>(rec.frameTime));
    return missed;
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
    // Undoes the log changes on every way out of the function. The session lives inside the try
    // block and is gone before this runs, so errors logged while it closes still reach the sink.
    struct Restore {
        int sink;
        ~Restore() {
            engine::Debug::removeSink(sink);
            engine::Debug::setStderr(true);
        }
    } restore{sink};

    int code = 0;
    try {
        std::unique_ptr<game::Session> session = replaySession(*rec);
        engine::World& w = session->world();
        Watcher watcher(std::cout);
        autoplay::PlayerView view(std::cout); // prints what the recorded run's view printed
        size_t next = 0;
        int diverged = 0;
        for (long frame = 0; frame < rec->frames && !w.quitRequested(); ++frame) {
            diverged += replayFrame(w, *rec, frame, next, std::cerr);
            // The watcher goes first because the view is given its won() for the same frame.
            watcher.afterFrame(w, session->store());
            view.afterFrame(w, watcher.won());
        }
        view.finish();
        int won = 0;
        for (const Watcher::Outcome& oc : watcher.outcomes()) won += oc.won ? 1 : 0;
        std::cout << "state hash: " << hexHash(stateHash(w, session->store())) << '\n';
        std::cout << "replay " << (diverged ? "DIVERGED" : "done") << ": " << rec->frames << " frames, "
                  << rec->events.size() << " inputs, won " << won << " of " << watcher.outcomes().size()
                  << " levels played, " << progressText(rec->flow, session->store()) << '\n';
        code = diverged ? 1 : 0;
    } catch (const engine::LoadError& e) {
        std::cerr << "replay: " << e.what() << '\n';
        code = 2;
    }
    return code;
}

} // namespace app
