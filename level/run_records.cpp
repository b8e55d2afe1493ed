/*
 * Keeps the best time, stars and ghost path of a run in the preferences and offers level times to
 * a leaderboard. A RunId (track, level, vehicle) is the source of the storage keys. recordWin
 * rounds a time, rates it and stores it if it beats the old one. A ghost goes from GhostSampler
 * (reset, add, close) through encodeGhost into one integer per preference, and returns through
 * loadGhost and decodeGhost to GhostPath::at, which blends between samples. Encoder and decoder
 * must agree on every bit position and step size.
 */
#include "level/run_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/core/world.h"
#include "engine/platform/game_service.h"
#include "engine/store/prefs.h"

namespace runs {

namespace {

// These words become part of stored keys and board ids, so changing one cuts off the records saved
// under it.
const char* trackName(Track t) {
    switch (t) {
    case Track::Rescue: return "rescue";
    case Track::Checkpoints: return "check";
    case Track::Career: return "career";
    }
    return "rescue";
}

// Rescue level 1 with vehicle 0 gives "best.rescue.L1.bus1.time".
std::string bestKey(const RunId& id, const char* what) { return "best." + runName(id) + "." + what; }
// Rescue level 3, vehicle 0, word 7 is "g.r3b1.7"; the count for career level 10, car 2 is
// "g.k10c2.n". Buses count from 0 in RunId but from 1 in keys, while car numbers are used as they
// are.
std::string ghostKey(const RunId& id, const std::string& what) {
    std::string key = "g.";
    key += id.track == Track::Rescue ? 'r' : id.track == Track::Checkpoints ? 'c' : 'k';
    key += std::to_string(id.level);
    key += id.track == Track::Career ? 'c' : 'b';
    key += std::to_string(id.track == Track::Career ? id.vehicle : id.vehicle + 1);
    key += '.';
    key += what;
    return key;
}

// Star times from play: the autoplay bot's winning times (bus 1 at 1/60 s, docs/content.md) with
// about a third more for three stars and about twice for two, so a careful driver who stops for
// the traffic earns two and a clean, quick run three.
constexpr std::array<StarTimes, 5> kRescue{{{90, 150}, {90, 150}, {120, 200}, {120, 200}, {170, 280}}};
// Index 0 is level 1; each pair holds the slowest time in seconds for three stars, then for two.
constexpr std::array<StarTimes, 5> kCheckpoints{{{85, 140}, {75, 130}, {110, 185}, {100, 165}, {150, 250}}};
constexpr std::array<StarTimes, 10> kCareer{
    {{35, 50}, {42, 60}, {50, 70}, {55, 75}, {95, 110}, {46, 65}, {60, 85}, {63, 90}, {60, 85}, {93, 120}}};

// The cap keeps the result at 2,000,000,000 or less, inside a 32-bit int; negative times become 0.
// 83.456 s gives 8346.
int centiseconds(float seconds) {
    return static_cast<int>(std::lround(std::clamp(static_cast<double>(seconds), 0.0, 2.0e7) * 100.0));
}

// --- sample packing -------------------------------------------------------------------------------

constexpr float kStep = 0.05f; // metres a unit of position
// Twelve bits of 0.05 m steps above this floor reach 179.75 m.
constexpr float kFloor = -25;  // lowest height kept
constexpr float kTilt = 45;    // pitch and roll kept within +-kTilt degrees

// Clamps while the code is still a double, because converting a negative or too large double to
// unsigned is undefined. Height 0 over a floor of -25 in steps of 0.05 is code 500.
uint32_t quantize(float v, float lo, float step, uint32_t maxCode) {
    const double code = std::round((static_cast<double>(v) - lo) / step);
    return static_cast<uint32_t>(std::clamp(code, 0.0, static_cast<double>(maxCode)));
}

/// An angle in [0, 360) as one in (-180, 180].
float signedAngle(float deg) { return deg > 180 ? deg - 360 : deg; }

// Goes the short way round: from 350 to 10 the difference -340 becomes 20, so halfway is 360, not
// 180. The result may leave [0, 360).
float lerpAngle(float a, float b, float f) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a + d * f;
}

// A cubic curve that passes p1 at f = 0 and p2 at f = 1; p0 and p3 only shape its direction there,
// so neighbouring pieces join without a kink.
engine::Vec3 catmullRom(const engine::Vec3& p0, const engine::Vec3& p1, const engine::Vec3& p2, const engine::Vec3& p3,
                        float f) {
    const float f2 = f * f, f3 = f2 * f;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * f3);
}

} // namespace

std::string runName(const RunId& id) {
    std::string vehicle =
        id.track == Track::Career ? "car" + std::to_string(id.vehicle) : "bus" + std::to_string(id.vehicle + 1);
    return std::string(trackName(id.track)) + ".L" + std::to_string(id.level) + "." + vehicle;
}

bool ghostsOn() { return engine::Prefs::GetInt(ghostsSetting, 1) != 0; }

StarTimes starTimes(Track track, int level) {
    // Levels below 1 use the first entry and levels past a table its last, so rescue level 9 gets
    // 170 and 280 s.
    const size_t i = static_cast<size_t>(std::max(level, 1) - 1);
    switch (track) {
    case Track::Rescue: return kRescue[std::min(i, kRescue.size() - 1)];
    case Track::Checkpoints: return kCheckpoints[std::min(i, kCheckpoints.size() - 1)];
    case Track::Career: return kCareer[std::min(i, kCareer.size() - 1)];
    }
    return {};
}

// Both limits are inclusive: rescue level 3 gives three stars at 120 s, two at 200 s and one for
// anything slower.
int starsFor(Track track, int level, float seconds) {
    const StarTimes t = starTimes(track, level);
    if (seconds <= t.three) return 3;
    if (seconds <= t.two) return 2;
    return 1;
}

std::optional<float> bestTime(const RunId& id) {
    const std::string key = bestKey(id, "time");
    // Tells a run without a record from one with a stored time of 0.
    if (!engine::Prefs::HasKey(key)) return std::nullopt;
    return static_cast<float>(engine::Prefs::GetInt(key)) / 100.0f;
}

int bestStars(const RunId& id) { return std::clamp(engine::Prefs::GetInt(bestKey(id, "stars"), 0), 0, 3); }

// Rounds before rating, so the stars match the stored time: 90.004 s counts as 90.00 and still
// earns three stars on rescue level 1.
WinRecord recordWin(const RunId& id, float seconds) {
    WinRecord r;
    r.seconds = static_cast<float>(centiseconds(seconds)) / 100.0f;
    r.stars = starsFor(id.track, id.level, r.seconds);
    r.previousBest = bestTime(id);
    // Compared as whole centiseconds, free of float noise; an equal time is not a new best.
    r.newBest = !r.previousBest || centiseconds(r.seconds) < centiseconds(*r.previousBest);
    if (r.newBest) {
        engine::Prefs::SetInt(bestKey(id, "time"), centiseconds(r.seconds));
        engine::Prefs::SetInt(bestKey(id, "stars"), r.stars);
    }
    return r;
}

std::string clockText(float seconds) {
    const int cs = centiseconds(seconds);
    char buf[32];
    // 83.456 s is 8346: 1 minute, 83 % 60 = 23 seconds and 46 hundredths, hence "1:23.46".
    std::snprintf(buf, sizeof buf, "%d:%02d.%02d", cs / 6000, cs / 100 % 60, cs % 100);
    return buf;
}

std::string starsText(int stars) {
    std::string s;
    for (int i = 1; i <= 3; ++i) s += i <= stars ? '*' : '-';
    return s;
}

// Built once, on first use: 5 x 2 rescue, 5 x 2 checkpoint and 10 x 6 career runs make 80. A
// further level or vehicle has to be added here too, or recordKeys lacks its keys.
const std::vector<RunId>& allRuns() {
    static const std::vector<RunId> all = [] {
        std::vector<RunId> out;
        auto add = [&](Track track, int levels, int firstVehicle, int lastVehicle) {
            for (int level = 1; level <= levels; ++level)
                for (int v = firstVehicle; v <= lastVehicle; ++v) out.push_back({track, level, v});
        };
        add(Track::Rescue, 5, 0, 1);
        add(Track::Checkpoints, 5, 0, 1);
        add(Track::Career, 10, 1, 6);
        return out;
    }();
    return all;
}

const std::vector<std::string>& recordKeys() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const RunId& id : allRuns())
            for (const char* what : {"time", "stars"}) out.push_back(bestKey(id, what));
        return out;
    }();
    return all;
}

// The vehicle is not part of the id, so all vehicles share the board of a track and level.
std::string levelBoard(Track track, int level) {
    return std::string("skybus-best-time-") + trackName(track) + "-" + std::to_string(level);
}

std::string levelBoardTitle(Track track, int level) {
    const std::string n = std::to_string(level);
    switch (track) {
    case Track::Rescue: return "Level " + n + " best times";
    case Track::Checkpoints: return "Checkpoints " + n + " best times";
    case Track::Career: return "Career level " + n + " best times";
    }
    return n;
}

namespace {

// Describes the board before handing out the service, so both callers below use an id the service
// has been told about. The result is null when the world has no service, and they then do nothing.
engine::GameService* describedService(engine::World& world, Track track, int level) {
    engine::GameService* service = world.service<engine::GameService>();
    if (service) service->describeLeaderboard(levelBoard(track, level), {levelBoardTitle(track, level), true});
    return service;
}

} // namespace

void submitLevelTime(engine::World& world, Track track, int level, float seconds) {
    if (engine::GameService* service = describedService(world, track, level))
        service->games().submitScore(levelBoard(track, level), centiseconds(seconds));
}

void showLevelBoard(engine::World& world, Track track, int level) {
    if (engine::GameService* service = describedService(world, track, level))
        service->games().showLeaderboard(levelBoard(track, level));
}

// --- ghost paths ---------------------------------------------------------------------------------------

Pose GhostPath::at(float t) const {
    if (samples.empty()) return {};
    const int n = static_cast<int>(samples.size());
    // Time as a fractional index, held within the path: with samples 0.5 s apart, t = 1.2 gives
    // 2.4, which is 0.4 of the way from sample 2 to 3. Past the end the last pose stays.
    const float pos = std::clamp(t / interval, 0.0f, static_cast<float>(n - 1));
    const int i = std::min(static_cast<int>(pos), n - 1);
    const int j = std::min(i + 1, n - 1);
    const float f = pos - static_cast<float>(i);
    const Pose& a = samples[static_cast<size_t>(i)];
    const Pose& b = samples[static_cast<size_t>(j)];
    // At either end of the path the end sample stands in for the neighbour it lacks.
    const engine::Vec3& before = samples[static_cast<size_t>(std::max(i - 1, 0))].position;
    const engine::Vec3& after = samples[static_cast<size_t>(std::min(j + 1, n - 1))].position;
    Pose p;
    p.position = catmullRom(before, a.position, b.position, after, f);
    const engine::Vec3 ea = engine::math::toEuler(a.rotation), eb = engine::math::toEuler(b.rotation);
    p.rotation = engine::math::euler(lerpAngle(ea.x, eb.x, f), lerpAngle(ea.y, eb.y, f), lerpAngle(ea.z, eb.z, f));
    return p;
}

namespace {

constexpr float kMoveStep = 0.1f; // metres a unit of a move between samples

/// The two words of an absolute sample.
std::pair<uint32_t, uint32_t> packAbsolute(const Pose& s) {
    // 16 bits cover -1638.4 to 1638.35 m; positions beyond that stick to the edge.
    const uint32_t x = quantize(s.position.x, -32768 * kStep, kStep, 0xffff);
    const uint32_t z = quantize(s.position.z, -32768 * kStep, kStep, 0xffff);
    const engine::Vec3 e = engine::math::toEuler(s.rotation);
    const uint32_t y = quantize(s.position.y, kFloor, kStep, 0xfff);
    // Steps of about 0.35 degrees; the mask turns a rounded-up full turn (359.9 degrees gives
    // 1024) back into 0.
    const uint32_t yaw = static_cast<uint32_t>(std::lround(e.y / 360.0f * 1024.0f)) & 0x3ff;
    const uint32_t pitch = quantize(signedAngle(e.x), -kTilt, 2 * kTilt / 31, 31);
    const uint32_t roll = quantize(signedAngle(e.z), -kTilt, 2 * kTilt / 31, 31);
    // The second word holds, from the top, 12 bits of height, 10 of yaw, 5 of pitch and 5 of roll;
    // unpackAbsolute relies on this layout.
    return {x << 16 | z, y << 20 | yaw << 10 | pitch << 5 | roll};
}

Pose unpackAbsolute(uint32_t a, uint32_t b) {
    Pose p;
    p.position.x = (static_cast<float>(a >> 16) - 32768) * kStep;
    p.position.z = (static_cast<float>(a & 0xffff) - 32768) * kStep;
    p.position.y = static_cast<float>(b >> 20) * kStep + kFloor;
    const float yaw = static_cast<float>(b >> 10 & 0x3ff) * 360.0f / 1024.0f;
    const float pitch = static_cast<float>(b >> 5 & 31) * (2 * kTilt / 31) - kTilt;
    const float roll = static_cast<float>(b & 31) * (2 * kTilt / 31) - kTilt;
    p.rotation = engine::math::euler(pitch, yaw, roll);
    return p;
}

/// A move of `v` metres in steps of kMoveStep, kept within the signed `bits`.
int moveSteps(float v, int bits) {
    // The range is symmetric: 8 bits allow 127 steps or 12.7 m either way, 6 bits 31 steps or 3.1
    // m.
    const int most = (1 << (bits - 1)) - 1;
    return static_cast<int>(std::clamp(std::lround(v / kMoveStep), static_cast<long>(-most), static_cast<long>(most)));
}

// Keeps the low bits of a signed value, so -3 in 8 bits is 0xfd. signedField reverses it: 253 is
// at least 128, so 253 - 256 = -3.
uint32_t field(int v, int bits) { return static_cast<uint32_t>(v) & ((1u << bits) - 1); }

int signedField(uint32_t word, int shift, int bits) {
    const int v = static_cast<int>(word >> shift & ((1u << bits) - 1));
    return v >= 1 << (bits - 1) ? v - (1 << bits) : v;
}

} // namespace

// n samples take n + 1 words: two for the absolute start, then one per move. ghostWords counts on
// this.
std::vector<int> encodeGhost(const GhostPath& path) {
    std::vector<int> words;
    if (path.samples.empty()) return words;
    words.reserve(path.samples.size() + 1);
    const auto [a, b] = packAbsolute(path.samples.front());
    words.push_back(static_cast<int>(a));
    words.push_back(static_cast<int>(b));
    engine::Vec3 at = unpackAbsolute(a, b).position; // where the words so far put the path
    for (size_t i = 1; i < path.samples.size(); ++i) {
        const Pose& s = path.samples[i];
        // Measured from the decoded position, not the previous sample, so rounding errors do not
        // add up and a move cut at its limit can be caught up by later ones.
        const engine::Vec3 move = s.position - at;
        const int dx = moveSteps(move.x, 8), dz = moveSteps(move.z, 8), dy = moveSteps(move.y, 6);
        at += engine::Vec3(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)) * kMoveStep;
        const float yawDeg = engine::math::toEuler(s.rotation).y;
        const uint32_t yaw = static_cast<uint32_t>(std::lround(yawDeg / 360.0f * 1024.0f)) & 0x3ff;
        // From the top: x 8 bits, z 8, height 6, yaw 10. That fills the word, so only the first
        // sample keeps pitch and roll.
        words.push_back(static_cast<int>(field(dx, 8) << 24 | field(dz, 8) << 16 | field(dy, 6) << 10 | yaw));
    }
    return words;
}

GhostPath decodeGhost(const std::vector<int>& words, float interval) {
    GhostPath path;
    path.interval = interval;
    if (words.size() < 2) return path;
    path.samples.reserve(words.size() - 1);
    Pose p = unpackAbsolute(static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]));
    path.samples.push_back(p);
    for (size_t i = 2; i < words.size(); ++i) {
        const auto w = static_cast<uint32_t>(words[i]);
        p.position += engine::Vec3(static_cast<float>(signedField(w, 24, 8)), static_cast<float>(signedField(w, 10, 6)),
                                   static_cast<float>(signedField(w, 16, 8))) *
                      kMoveStep;
        p.rotation = engine::math::euler(0, static_cast<float>(w & 0x3ff) * 360.0f / 1024.0f, 0);
        path.samples.push_back(p);
    }
    return path;
}

void saveGhost(const RunId& id, const GhostPath& path) {
    const std::vector<int> words = encodeGhost(path);
    // A shorter ghost leaves the old tail's words behind; they are never read (the count says how
    // many belong to the path), and the next longer ghost writes over them.
    for (size_t i = 0; i < words.size(); ++i) engine::Prefs::SetInt(ghostKey(id, std::to_string(i)), words[i]);
    // Stored per ghost because thin may have doubled the interval; 0.25 s would be 250.
    engine::Prefs::SetInt(ghostKey(id, "dt"), static_cast<int>(std::lround(path.interval * 1000.0f)));
    engine::Prefs::SetInt(ghostKey(id, "n"), static_cast<int>(path.samples.size()));
}

int ghostSamples(const RunId& id) { return std::max(engine::Prefs::GetInt(ghostKey(id, "n"), 0), 0); }

std::vector<int> ghostWords(const RunId& id) {
    const int n = engine::Prefs::GetInt(ghostKey(id, "n"), 0);
    // The upper limit keeps a damaged count from causing a huge allocation.
    if (n <= 0 || n > kMaxGhostSamples) return {};
    std::vector<int> words(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string key = ghostKey(id, std::to_string(i));
        if (!engine::Prefs::HasKey(key)) return {}; // not whole: no ghost rather than a broken one
        words[i] = engine::Prefs::GetInt(key);
    }
    return words;
}

GhostPath loadGhost(const RunId& id) {
    const int dtMs = engine::Prefs::GetInt(ghostKey(id, "dt"), 0);
    // GhostPath::at divides by the interval, so a ghost without a positive one is not loaded.
    if (dtMs <= 0) return {};
    const std::vector<int> words = ghostWords(id);
    if (words.empty()) return {};
    return decodeGhost(words, static_cast<float>(dtMs) / 1000.0f);
}

// --- sampling a run ---------------------------------------------------------------------------------------

void GhostSampler::reset() {
    path_ = GhostPath{};
    path_.interval = kGhostInterval;
    havePrev_ = false;
}

// Turns poses taken at uneven times into samples at exact multiples of the interval; t is expected
// not to run backwards between calls.
void GhostSampler::add(float t, const Pose& pose) {
    if (!havePrev_) {
        path_.samples.push_back(pose); // the sample at level time 0 is where the run starts
        havePrev_ = true;
        prevTime_ = t;
        prev_ = pose;
        return;
    }
    // One call may pass several due times, so this repeats until the next one lies ahead. The due
    // time is worked out afresh each round because thin changes both interval and size.
    for (;;) {
        const float due = path_.interval * static_cast<float>(path_.samples.size());
        if (due > t) break;
        const float span = t - prevTime_;
        // With no time between the poses there is nothing to divide by, and the new pose is taken.
        const float f = span > 0 ? std::clamp((due - prevTime_) / span, 0.0f, 1.0f) : 1.0f;
        Pose s;
        s.position = prev_.position + (pose.position - prev_.position) * f;
        s.rotation = engine::math::slerp(prev_.rotation, pose.rotation, f);
        path_.samples.push_back(s);
        if (static_cast<int>(path_.samples.size()) >= kMaxGhostSamples) thin();
    }
    prevTime_ = t;
    prev_ = pose;
}

void GhostSampler::close() {
    if (!havePrev_ || path_.samples.empty()) return;
    const float lastAt = path_.interval * static_cast<float>(path_.samples.size() - 1);
    if (prevTime_ <= lastAt + 1e-4f) return; // the run ended on a sample
    const float due = lastAt + path_.interval;
    const Pose& last = path_.samples.back();
    // Extends the line from the last sample through the final position to the next due time. With
    // samples 0.5 s apart, the last at 10.0 and the end at 10.2, f is 2.5, so a 2 m move is stored
    // as 5 m at 10.5.
    const float f = (due - lastAt) / (prevTime_ - lastAt);
    Pose s;
    s.position = last.position + (prev_.position - last.position) * f;
    s.rotation = prev_.rotation;
    path_.samples.push_back(s);
    if (static_cast<int>(path_.samples.size()) >= kMaxGhostSamples) thin();
}

// Keeps the even-numbered samples and doubles the interval, so each kept one retains its time:
// samples at 0, 1, 2, 3, 4 s become 0, 2, 4 s. Doing only one of the two would change the ghost's
// speed.
void GhostSampler::thin() {
    std::vector<Pose> kept;
    kept.reserve(path_.samples.size() / 2 + 1);
    for (size_t i = 0; i < path_.samples.size(); i += 2) kept.push_back(path_.samples[i]);
    path_.samples = std::move(kept);
    path_.interval *= 2;
}

} // namespace runs
