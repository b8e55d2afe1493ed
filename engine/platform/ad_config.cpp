// Scenario set-up of the ad network stand-ins ({"adNetwork": {...}} steps).

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/json.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"

namespace engine {
namespace {

using nlohmann::json;

/// The settings of one adNetwork step, checked in full before any of them is applied.
struct AdRequest {
    // Not owned. Once parse succeeds it holds one network, or all three for "all", and no null
    // entries.
    std::vector<AdNetwork*> networks;
    // An empty optional means the step did not mention that key, so the setting keeps its present
    // value. A present false is a real request.
    std::optional<bool> ready;
    std::optional<bool> fillAlways;
    std::optional<double> fillRate;
    // Used only together with a numeric fill; without one the seed is checked but goes nowhere.
    uint64_t seed = 1;
    std::optional<double> loadDelay;
    std::optional<double> showSeconds;
    std::optional<ShowResult> result;
    std::optional<double> minGapSeconds, firstAfterSeconds; // the screen's pacing, shared by all
};

// Stores the message and returns false, so that a check can report and leave in one return
// statement.
bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// On failure the caller must drop `out`, which may already hold the non-finite value. The finite
// check comes first because NaN compares false with everything and would slip through range tests
// such as rate < 0 || rate > 1.
bool readNumber(const json& v, const char* key, double& out, std::string& error) {
    if (!v.is_number()) return fail(error, std::string("'") + key + "' must be a number");
    out = v.get<double>();
    if (!std::isfinite(out)) return fail(error, std::string("'") + key + "' must be finite");
    return true;
}

// Fills `out` without touching any network, stopping at the first problem with its text in
// `error`. After a false return `out` may be half filled and must not be applied.
bool parse(World& world, const json& request, AdRequest& out, std::string& error) {
    if (!request.is_object())
        return fail(error, "expected an object such as {\"network\": \"video\", \"ready\": true}");
    if (!request.contains("network")) return fail(error, "'network' is missing");
    const json& net = request.at("network");
    if (!net.is_string()) return fail(error, "'network' must be a string");
    const std::string name = net.get<std::string>();

    AdNetwork* banner = world.service<BannerAdNetwork>();
    AdNetwork* audience = world.service<AudienceNetwork>();
    AdNetwork* video = world.service<VideoAdNetwork>();
    if (name == "admob" || name == "banner") out.networks = {banner};
    else if (name == "facebook" || name == "audience") out.networks = {audience};
    else if (name == "video") out.networks = {video};
    else if (name == "all") out.networks = {banner, audience, video};
    else return fail(error, "unknown network '" + name + "' (admob/banner, facebook/audience, video, all)");
    // Covers just the networks that were picked, so a step for one of them does not need the other
    // two to exist.
    for (AdNetwork* n : out.networks)
        if (!n) return fail(error, "this world has no ad network stand-ins");

    // Unknown keys are errors, so a misspelt setting stops the step instead of being ignored.
    for (const auto& [key, v] : request.items()) {
        if (key == "network") continue;
        if (key == "ready") {
            if (!v.is_boolean()) return fail(error, "'ready' must be true or false");
            out.ready = v.get<bool>();
        } else if (key == "fill") {
            // The two words and a number end up in different optionals, so at most one of
            // fillAlways and fillRate is set. A rate of 1 is therefore passed on as a rate, not as
            // "always".
            if (v.is_string() && v.get<std::string>() == "always") {
                out.fillAlways = true;
            } else if (v.is_string() && v.get<std::string>() == "never") {
                out.fillAlways = false;
            } else if (v.is_number()) {
                double rate = 0;
                if (!readNumber(v, "fill", rate, error)) return false;
                if (rate < 0 || rate > 1) return fail(error, "'fill' as a rate must lie in 0..1");
                out.fillRate = rate;
            } else {
                return fail(error, "'fill' must be \"always\", \"never\" or a rate 0..1");
            }
        } else if (key == "seed") {
            if (!v.is_number_integer()) return fail(error, "'seed' must be an integer");
            // Unsigned values are read directly to keep the full 64-bit range. Negative ones wrap:
            // -1 becomes 18446744073709551615, which still names one repeatable seed.
            out.seed = v.is_number_unsigned() ? v.get<uint64_t>() : static_cast<uint64_t>(v.get<int64_t>());
        } else if (key == "loadDelay" || key == "showSeconds") {
            double seconds = 0;
            if (!readNumber(v, key.c_str(), seconds, error)) return false;
            if (key == "loadDelay") {
                if (seconds < 0) return fail(error, "'loadDelay' must be 0 or more");
                out.loadDelay = seconds;
            } else {
                // Zero is refused here, but very short times pass and are raised by the setter:
                // 0.001 is accepted and plays for 0.01 seconds.
                if (seconds <= 0) return fail(error, "'showSeconds' must be more than 0");
                out.showSeconds = seconds;
            }
        } else if (key == "minGapSeconds" || key == "firstAfterSeconds") {
            double seconds = 0;
            if (!readNumber(v, key.c_str(), seconds, error)) return false;
            if (seconds < 0) return fail(error, "'" + key + "' must be 0 or more");
            (key == "minGapSeconds" ? out.minGapSeconds : out.firstAfterSeconds) = seconds;
        } else if (key == "result") {
            std::string r = v.is_string() ? v.get<std::string>() : "";
            if (r == "failed") out.result = ShowResult::Failed;
            else if (r == "skipped") out.result = ShowResult::Skipped;
            else if (r == "finished") out.result = ShowResult::Finished;
            else return fail(error, "'result' must be \"failed\", \"skipped\" or \"finished\"");
        } else {
            return fail(error, "unknown key '" + key +
                                   "' (network, ready, fill, seed, loadDelay, showSeconds, result, minGapSeconds, "
                                   "firstAfterSeconds)");
        }
    }
    // Tested after the loop because both keys must have been seen. It asks whether `ready` was
    // given, not its value, so false together with a fill is refused too; setReady changes the
    // fill itself and would override the other setting.
    if (out.ready && (out.fillAlways || out.fillRate)) return fail(error, "give either 'ready' or 'fill', not both");
    return true;
}

} // namespace

// Applies one step completely or not at all: parsing ends before the first setter runs, so a false
// return leaves networks and pacing as they were and `error` says why.
bool configureAdNetwork(World& world, const nlohmann::json& request, std::string& error) {
    AdRequest s;
    if (!parse(world, request, s, error)) return false;
    for (AdNetwork* n : s.networks) {
        // The delay first, so that loads started by `ready`/`fill` changes already use it.
        if (s.loadDelay) n->setLoadDelay(*s.loadDelay);
        if (s.showSeconds) n->setShowSeconds(*s.showSeconds);
        if (s.result) n->setRewardResult(*s.result);
        if (s.fillAlways) n->setFill(*s.fillAlways);
        // Each network has its own generator. With "all" they all restart at the same seed rather
        // than sharing one sequence.
        if (s.fillRate) n->setFillRate(*s.fillRate, s.seed);
        if (s.ready) n->setReady(*s.ready);
    }
    // Outside the network loop because the pacing belongs to the overlays: it is set once,
    // whichever network the step names.
    if (auto* overlays = world.service<PlatformOverlays>(); overlays && (s.minGapSeconds || s.firstAfterSeconds)) {
        // Start from the current pacing so that a step giving one of the two values leaves the
        // other alone.
        AdPacing pacing = overlays->adPacing();
        if (s.minGapSeconds) pacing.minGapSeconds = *s.minGapSeconds;
        if (s.firstAfterSeconds) pacing.firstAfterSeconds = *s.firstAfterSeconds;
        overlays->setAdPacing(pacing);
    }
    // Success must not leave the text of an earlier failure in the caller's string.
    error.clear();
    return true;
}

} // namespace engine
