/*
 * Turns a live session into the text of a version 2 recording. Observers on the input, UI and
 * overlay services make an InputEvent of each outside write; it waits in pending_ until step()
 * runs the frame, then becomes a line of the open chunk. A full chunk moves to lines_ behind its
 * times line. screen() and dataArrived() must come before the step they belong to. write() joins
 * header, finished chunks, open chunk and end line without changing the tape, so play can go on
 * after a save.
 */
#include "app/run_tape.h"

#include <fstream>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/overlays.h"
#include "engine/ui/ui_system.h"
#include "level/run_records.h"

namespace app {

namespace {

/// The ghosts' paths stay out of a recording: they are most of a save's rows, and a run plays
/// the same with or without the ghost it drew.
bool ghostKey(const std::string& key) { return key.rfind("g.", 0) == 0; }

} // namespace

std::string replayFileName(const std::string& flow, const runs::RunId& run, std::time_t when) {
    const char* track = run.track == runs::Track::Rescue        ? "rescue"
                        : run.track == runs::Track::Checkpoints ? "check"
                                                                : "career";
    // Career uses the vehicle number as it is, the other tracks count from one: vehicle 3 gives
    // "car3" on Career, vehicle 0 gives "bus1" on Rescue.
    const std::string vehicle = run.track == runs::Track::Career ? "car" + std::to_string(run.vehicle)
                                                                 : "bus" + std::to_string(run.vehicle + 1);
    std::tm local{};
#ifdef _WIN32
    // The two calls take their arguments in opposite order.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The flow is only compared, not copied in: any value but "alternate" is written as "primary",
    // so no outside text reaches the file name.
    return (flow == "alternate" ? std::string("alternate") : std::string("primary")) + '-' + track + "-level" +
           std::to_string(run.level) + '-' + vehicle + '-' + stamp + ".txt";
}

// The observers capture `this`, so the tape must stay where it was built, and the world must
// outlive it because the destructor uses it again. A service the world lacks is simply not
// recorded.
RunTape::RunTape(engine::World& world, const std::string& flow, const engine::Store& store, bool canQuit)
    : world_(world) {
    head_.version = 2;
    head_.flow = flow;
    head_.canQuit = canQuit;
    // Copied now, so progress saved during the run does not leak into the starting state a replay
    // is seeded from.
    for (auto& [key, value] : store.entries())
        if (!ghostKey(key)) head_.store.emplace_back(key, value);
    using K = InputEvent::Kind;
    if (auto* in = world.service<engine::Input>())
        in->observeWrites([this](const engine::InputWrite& w) {
            if (!listening_) return;
            InputEvent e;
            using W = engine::InputWrite::Kind;
            switch (w.kind) {
            case W::Button:
                e.kind = w.down ? K::Press : K::Release;
                e.name = w.name;
                break;
            case W::Axis:
                e.kind = K::Axis;
                e.name = w.name;
                e.axis = w.axis;
                e.value = w.x;
                break;
            case W::NamedAxis:
                e.kind = K::Named;
                e.name = w.name;
                e.value = w.x;
                break;
            case W::NamedDelta:
                e.kind = K::Delta;
                e.name = w.name;
                e.value = w.x;
                break;
            case W::Pointer:
                e.kind = K::Pointer;
                e.value = w.x;
                e.y = w.y;
                break;
            case W::PointerButton:
                e.kind = K::Mouse;
                e.id = w.id;
                e.on = w.down;
                break;
            case W::Touch:
                e.kind = K::Touch;
                e.id = w.id;
                e.value = w.x;
                e.y = w.y;
                e.on = w.down;
                break;
            case W::ReleaseAll: e.kind = K::ReleaseAll; break;
            case W::Device:
                e.kind = K::Device;
                e.id = w.id;
                break;
            case W::Tilt:
                e.kind = K::Tilt;
                e.value = w.x;
                e.y = w.y;
                e.z = w.z;
                e.id = w.id;
                break;
            }
            add(std::move(e));
        });
    if (auto* ui = world.service<engine::UiSystem>())
        ui->observeClicks([this](engine::Button& b) {
            if (!listening_) return;
            InputEvent e;
            e.kind = K::Tap;
            // The path is kept and not the pointer, since a replay has to find the button in a
            // world of its own.
            e.name = b.gameObject().path();
            add(std::move(e));
        });
    if (auto* overlays = world.service<engine::PlatformOverlays>())
        overlays->observeActs([this](std::string_view act, bool on) {
            if (!listening_) return;
            InputEvent e;
            // Every act other than "close-top" is taken as the ads being held or let go, with `on`
            // telling which.
            e.kind = act == "close-top" ? K::CloseTop : K::HoldAds;
            e.on = on;
            add(std::move(e));
        });
}

// Takes the callbacks off again; a write after this would otherwise call into a destroyed tape.
RunTape::~RunTape() {
    if (auto* in = world_.service<engine::Input>()) in->observeWrites(nullptr);
    if (auto* ui = world_.service<engine::UiSystem>()) ui->observeClicks(nullptr);
    if (auto* overlays = world_.service<engine::PlatformOverlays>()) overlays->observeActs(nullptr);
}

void RunTape::dataArrived(float share) {
    // data_ starts at 1, so a session that has everything from the start adds no event. Shares of
    // 0.5, 0.5, 1 add two.
    if (share == data_) return;
    data_ = share;
    InputEvent e;
    e.kind = InputEvent::Kind::Data;
    e.value = share;
    add(std::move(e));
}

void RunTape::add(InputEvent e) {
    if (full_) return;
    using K = InputEvent::Kind;
    // The count of frames stepped is also the number of the next one: after frames 0 to 2 it is 3,
    // and the event acts before frame 3.
    e.frame = frames_;
    // Writes that only the last (the mouse's place) or the sum (mouse motion, wheel) of between
    // two frames decides are kept once a frame; the sum is added up in the order the input adds
    // it, so it comes out the same to the last bit. A release-all in between starts a new sum.
    if (e.kind == K::Pointer) {
        for (InputEvent& p : pending_)
            if (p.kind == K::Pointer) {
                p.value = e.value;
                p.y = e.y;
                return;
            }
    } else if (e.kind == K::Delta) {
        // The search runs backwards and ends at a release-all. Deltas 1 and 2, a release-all, then
        // 3 on the same axis leave 3 before it and 3 after it. Other names keep sums of their own.
        for (auto p = pending_.rbegin(); p != pending_.rend() && p->kind != K::ReleaseAll; ++p)
            if (p->kind == K::Delta && p->name == e.name) {
                p->value += e.value;
                return;
            }
    }
    pending_.push_back(std::move(e));
}

void RunTape::screen(int width, int height, float pixelRatio, const engine::ScreenInsets& insets) {
    // screenKnown_ lets the first call through even if its values equal the defaults of
    // lastScreen_.
    if (screenKnown_ && lastScreen_.width == width && lastScreen_.height == height && lastScreen_.value == pixelRatio &&
        lastScreen_.insets == insets)
        return;
    screenKnown_ = true;
    lastScreen_.kind = InputEvent::Kind::Screen;
    lastScreen_.width = width;
    lastScreen_.height = height;
    lastScreen_.value = pixelRatio;
    lastScreen_.insets = insets;
    add(lastScreen_);
}

void RunTape::step(double seconds) {
    const uint32_t us = frameMicros(seconds);
    listening_ = false;
    // Steps with the time read back from the whole microseconds, not with `seconds`; otherwise the
    // live run and its replay would step by slightly different amounts and drift apart.
    world_.stepMeasured(frameSeconds(us));
    listening_ = true;
    // A full tape still steps the world, so the game plays on and only the recording stops.
    if (full_) return;
    for (const InputEvent& e : pending_) {
        chunkLines_ += eventLine(e);
        chunkLines_ += '\n';
    }
    pending_.clear();
    chunkTimes_.push_back(us);
    ++frames_;
    if (chunkTimes_.size() == kTimesALine) flushChunk();
    // Checked after the frame is stored, so the frame that crosses a limit is still complete.
    // bytes() does not count the times waiting in chunkTimes_.
    if (bytes() > kMaxBytes || frames_ >= kMaxFrames) full_ = true;
}

void RunTape::flushChunk() {
    if (chunkTimes_.empty()) return;
    // frames_ already counts the chunk's last frame, so taking off the chunk's size gives its
    // first: at 120 frames with 60 times the line starts at 60.
    lines_ += timesLine(frames_ - static_cast<long>(chunkTimes_.size()), chunkTimes_.data(), chunkTimes_.size());
    lines_ += '\n';
    lines_ += chunkLines_;
    chunkTimes_.clear();
    chunkLines_.clear();
}

// Covers stepped frames only: events still in pending_ belong to a frame that has not run and are
// left out.
bool RunTape::write(const std::string& file, const std::vector<std::string>& comment, std::string& error) const {
    std::ofstream out(file, std::ios::trunc);
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    // Each comment must be a single line, as only its start gets the '#'.
    for (const std::string& c : comment) out << "# " << c << '\n';
    out << recordingHeader(head_) << lines_;
    // The open chunk is written out but not closed. After 75 frames lines_ holds frames 0 to 59,
    // and this adds a times line from 60 with 15 times.
    if (!chunkTimes_.empty())
        out << timesLine(frames_ - static_cast<long>(chunkTimes_.size()), chunkTimes_.data(), chunkTimes_.size())
            << '\n'
            << chunkLines_;
    out << "end " << frames_ << '\n';
    // Flushed before the test, so that an error held back by buffering, such as a full disk, is
    // still reported.
    out.flush();
    if (!out) {
        error = "cannot write the recording '" + file + "'";
        return false;
    }
    return true;
}

SavedReplay saveReplay(const RunTape& tape, engine::World& world, const engine::Store& store, const std::string& flow,
                       const runs::RunId& run, const std::filesystem::path& folder, std::time_t when) {
    SavedReplay saved;
    // A full tape ends at an earlier frame than the world has reached, so the hash taken below
    // would not belong to it.
    if (tape.full()) {
        saved.error = "This session ran too long to keep a replay of it";
        return saved;
    }
    saved.name = replayFileName(flow, run, when);
    // Hashes the world as it stands, so call this between frames, before anything changes the
    // world or the store after the last step.
    saved.hash = hexHash(stateHash(world, store));
    saved.frames = tape.frames();
    std::error_code ec;
    // With an error code this does not throw; if the folder could not be made, opening the file in
    // write() fails and gives the message.
    std::filesystem::create_directories(folder, ec);
    saved.file = (folder / saved.name).string();
    const std::vector<std::string> comment{"A run of Skybus Rescue: " + runs::runName(run) +
                                               ". Watch it with: skybus --replay FILE",
                                           "state hash: " + saved.hash};
    std::string error;
    if (!tape.write(saved.file, comment, error)) {
        saved.error = error;
        return saved;
    }
    saved.ok = true;
    return saved;
}

} // namespace app
