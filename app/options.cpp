/*
 * Turns the command line into a filled Options, or into no value and one line of error text.
 * parseOptions walks argv once from left to right and stops at the first argument it cannot
 * accept; a number is converted and range-checked before it reaches its field. Rules that tie two
 * options together wait until the loop has ended, so they hold whatever order the arguments came
 * in. On failure main prints the error followed by usage() and exits with 2.
 */
#include "app/options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace app {

namespace {

// Accepts a decimal integer that fills the whole string, so "12" passes while "12x" and "1.5"
// fail. On failure `out` keeps its old value.
bool toLong(const std::string& s, long& out) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number fail.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    // The empty string needs its own test: strtol stops at once on the terminating zero, which
    // looks the same as a fully read number.
    if (s.empty() || *end || errno) return false;
    out = v;
    return true;
}

// The floating-point twin of toLong, with the same whole-string rule and the same untouched `out`
// on failure.
bool toDouble(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan" as valid numbers; isfinite turns them away, so callers can
    // use plain < and > range checks, which a NaN would slip through.
    if (s.empty() || *end || !std::isfinite(v) || errno == ERANGE) return false;
    out = v;
    return true;
}

// Stream formatting keeps six significant digits and drops trailing zeros: 1.0 gives "1" and the
// default frame time gives "0.0166667". std::to_string would print six decimals instead.
std::string number(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

} // namespace

// Built from the same constants that --frame-time is checked against, so the message follows when
// a bound changes.
std::string frameTimeBounds() { return number(kMinFrameTime) + " to " + number(kMaxFrameTime); }

// One string literal joined from its pieces, so the caller must not free it. It ends in a newline,
// which main relies on when it prints it as is.
const char* usage() {
    return "usage: skybus [--flow primary|alternate] [--data-dir DIR] [--fullscreen] [--size WxH] [--pixel-ratio R]\n"
           "              [--scene NAME|INDEX|FILE.json] [--screenshot FILE.png [--seconds S]]\n"
           "              [--level N] [--frame-stats N [--screenshot FILE.png]]\n"
           "       skybus --headless [--flow F] [--data-dir D] [--frames N | --seconds S]\n"
           "              [--frame-time DT] [--scene NAME|INDEX]\n"
           "       skybus --headless --scenario FILE.json [--data-dir D]\n"
           "       skybus --headless --autoplay [--flow F] [--level N | --all] [--data-dir D]\n"
           "              [--car N] [--frame-time DT | --frame-jitter SEED] [--record FILE]\n"
           "              [--bot-mistake hazard|timeout] [--bot-dawdle S] [--mode box|check]\n"
           "       skybus --headless --autoplay --as-player DIR [--flow F] [--level N] [--car N] [--frame-jitter "
           "SEED]\n"
           "       skybus [--headless] --replay FILE\n";
}

// When an option is repeated the last value wins. --help does not end the parsing, so a bad
// argument after it is still reported as an error.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // again as an option. It is taken whatever it looks like: in "--scene --fullscreen" the
        // scene becomes "--fullscreen". `a` still names the option afterwards, because it views
        // the argv string and not the index.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--all") o.allLevels = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--flow") {
            if (!value(o.flow)) return std::nullopt;
            if (o.flow != "primary" && o.flow != "alternate") {
                error = "--flow must be primary or alternate";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            // Empty would mean "no folder given", and the player's own saves would be used.
            if (o.dataDir.empty()) {
                error = "--data-dir needs a folder, got ''";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--scenario") {
            if (!value(o.scenario)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.record)) return std::nullopt;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--bot-mistake") {
            if (!value(o.botMistake)) return std::nullopt;
            if (o.botMistake != "hazard" && o.botMistake != "timeout") {
                error = "--bot-mistake must be hazard or timeout";
                return std::nullopt;
            }
        } else if (a == "--bot-dawdle") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            // Written as a negated "inside the range" test because comparisons with NaN are false:
            // "nan" fails both halves and is refused, and "inf" fails the upper one.
            if (v.empty() || *end || !(d >= 0 && d <= 600)) {
                error = "--bot-dawdle needs seconds 0 to 600, got '" + v + "'";
                return std::nullopt;
            }
            o.botDawdle = d;
        } else if (a == "--frame-jitter") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            // The seed 0 is a valid one; the field is an optional, so "seed 0" and "no jitter"
            // stay apart.
            if (!toLong(v, n) || n < 0 || n > INT_MAX) {
                error = "--frame-jitter needs a seed 0 to " + std::to_string(INT_MAX) + ", got '" + v + "'";
                return std::nullopt;
            }
            o.frameJitter = n;
        } else if (a == "--as-player") {
            if (!value(o.asPlayer)) return std::nullopt;
            // An empty string is how Options says that no folder was given, so an empty value
            // could not be told from a missing option.
            if (o.asPlayer.empty()) {
                error = "--as-player needs a folder, got ''";
                return std::nullopt;
            }
        } else if (a == "--mode") {
            if (!value(v)) return std::nullopt;
            if (v != "box" && v != "check") {
                error = "--mode must be box or check, got '" + v + "'";
                return std::nullopt;
            }
            o.checkMode = v == "check";
        } else if (a == "--car") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            // This is the wider range of the alternate flow. The flow may still change later on
            // the line, so the primary flow's limit is applied after the loop.
            if (!toLong(v, n) || n < 1 || n > 6) {
                error = "--car needs a garage car 1 to 6, got '" + v + "'";
                return std::nullopt;
            }
            o.car = static_cast<int>(n);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--frames" || a == "--frame-stats") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            if (!toLong(v, n) || n < 0 || n > kMaxFrames) {
                error =
                    std::string(a) + " needs a whole number 0 to " + std::to_string(kMaxFrames) + ", got '" + v + "'";
                return std::nullopt;
            }
            // Zero is kept for --frames but raised to 1 for --frame-stats, so that mode has at
            // least one frame to measure.
            if (a == "--frames") o.frames = n;
            else o.frameStats = std::max(1L, n);
        } else if (a == "--level") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            // The upper bound protects the narrowing below: long may be wider than the int that
            // holds the level.
            if (!toLong(v, n) || n < 1 || n > INT_MAX) {
                error = "--level needs a level number from 1, got '" + v + "'";
                return std::nullopt;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v)) return std::nullopt;
            // The frame count is checked once the frame time is known (below).
            if (!toDouble(v, d) || d < 0 || d > kMaxFrames * kMaxFrameTime) {
                error = "--seconds needs a number of seconds 0 to " + number(kMaxFrames * kMaxFrameTime) + ", got '" +
                        v + "'";
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--frame-time") {
            double d = 0;
            if (!value(v)) return std::nullopt;
            // The lower bound also keeps the frame time above zero, which the division of seconds
            // by frame time after the loop depends on.
            if (!toDouble(v, d) || d < kMinFrameTime || d > kMaxFrameTime) {
                error = "--frame-time needs a number of seconds " + frameTimeBounds() + ", got '" + v + "'";
                return std::nullopt;
            }
            o.frameTime = static_cast<float>(d);
        } else if (a == "--pixel-ratio") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            const double r = std::strtod(v.c_str(), &end);
            // `end` still at the start means that nothing was converted, which covers the empty
            // string too. The negated range refuses NaN.
            if (end == v.c_str() || *end != '\0' || !(r >= 1 && r <= 4)) {
                error = "--pixel-ratio needs a number from 1 to 4, got '" + v + "'";
                return std::nullopt;
            }
            o.pixelRatio = static_cast<float>(r);
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            // For "1280x720" the split is at index 4, giving "1280" and "720". The test for a
            // missing x must come first, since the substr calls need a real position. "1280x"
            // leaves an empty second half, which toLong refuses, and a second x fails there as
            // trailing text.
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                error = "--size needs WxH, e.g. 1280x720";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else {
            error = "unknown argument '" + std::string(a) + "'";
            return std::nullopt;
        }
    }
    // Only autoplay in the primary flow is held to two vehicles. The default car is 1, so a line
    // without --car passes.
    if (o.autoplay && o.flow == "primary" && o.car > 2) {
        error = "--car needs bus 1 or 2 in the primary flow, got " + std::to_string(o.car);
        return std::nullopt;
    }
    // Tests whether a seed was given, not its value, so seed 0 conflicts with --record as well.
    if (o.frameJitter && !o.record.empty()) {
        error = "--frame-jitter cannot be recorded (a recording keeps one frame time); use --frame-time";
        return std::nullopt;
    }
    // The limit on seconds alone assumes the longest frame time, so the real frame count is
    // checked here. At the default 1/60 s, 40000 seconds would be 2,400,000 frames and is refused,
    // while 30000 seconds make 1,800,000 and pass.
    if (o.seconds && *o.seconds / o.frameTime > static_cast<double>(kMaxFrames)) {
        error = "--seconds " + number(*o.seconds) + " at --frame-time " + number(o.frameTime) +
                " would run more than " + std::to_string(kMaxFrames) + " frames";
        return std::nullopt;
    }
    return o;
}

} // namespace app
