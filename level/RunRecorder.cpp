/*
 * Drives a small state machine from Update: Waiting polls identify until a level is under way,
 * begin resets the run, and Running adds up frame time until finish records the win or the state
 * becomes Over. No path leads back to Waiting, so one component follows one run. LateUpdate pairs
 * levelTime_ with the vehicle's pose for the sampler and moves the ghost by that same clock.
 * identify must have filled id_, vehicle_ and wonPanel_ before begin reads the records and finish
 * writes them.
 */
#include "level/RunRecorder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "level/CompAndfail.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/RunBumps.h"
#include "level/coinScript.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/ModeSelection.h"

namespace {

engine::GameObject* entry(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

void showText(const engine::Ref<engine::Text>& text, const std::string& s) {
    engine::Text* t = text.get();
    if (!t) return;
    t->text = s;
    t->gameObject().SetActive(!s.empty());
}

} // namespace

void RunRecorder::Start() {
    showText(results, "");
    showText(bestAtStart, "");
}

// Tried again every frame while Waiting. A failed try can leave id_ already changed, so its values
// count only after a true result.
bool RunRecorder::identify() {
    if (GameManager* gm = gameObject().GetComponent<GameManager>()) {
        // Only a level whose countdown started can be won (levels 1 to 5).
        if (!gm->countdownStarted() || !GameManager::startTimer) return false;
        id_.track = ModeSelection::checkSelect ? runs::Track::Checkpoints : runs::Track::Rescue;
        id_.level = LevelSelection::Levels;
        id_.vehicle = gm->items;
        vehicle_ = entry(gm->vehicles, gm->items);
        wonPanel_ = gm->p_Completed;
    } else if (GameManagers* gms = gameObject().GetComponent<GameManagers>()) {
        const int level = LevelSelections::CheckLevelStatus, car = Garage::CarStatus;
        if (level < 1 || level > static_cast<int>(gms->Levels.size())) return false;
        // A run begun with a counter already at 1 would end in the same Update, and with
        // CompCounter at 1 it would be recorded as a win in 0 s.
        if (CompAndfail::CompCounter == 1 || CompAndfail::FailCounter == 1) return false;
        id_.track = runs::Track::Career;
        id_.level = level;
        id_.vehicle = car;
        // CarStatus counts from 1: 3 picks Player[2], while 0 becomes index -1, which entry turns
        // into null, so the run stays in Waiting.
        vehicle_ = entry(gms->Player, car - 1);
        wonPanel_ = gms->CompletePanel;
    } else {
        return false;
    }
    return vehicle_.get() != nullptr;
}

bool RunRecorder::stillRunning() const {
    if (gameObject().GetComponent<GameManager>()) return GameManager::startTimer;
    return CompAndfail::CompCounter != 1 && CompAndfail::FailCounter != 1;
}

bool RunRecorder::wasWon() const {
    // The primary flow clears the countdown only for a win; the alternate flow says which.
    if (gameObject().GetComponent<GameManager>()) return true;
    return CompAndfail::CompCounter == 1;
}

void RunRecorder::begin() {
    state_ = State::Running;
    levelTime_ = 0;
    sinceStart_ = 0;
    sampler_.reset();
    if (engine::GameObject* v = vehicle()) {
        RunBumps* counter = v->GetComponent<RunBumps>();
        if (!counter) counter = v->AddComponent<RunBumps>();
        counter->bumps = 0;
        bumps_ = counter;
    }
    // The road coins of the level shown: every coin active as the run starts.
    std::vector<engine::Component*> found;
    if (const engine::TypeInfo* t = engine::Registry::typeOf<coinScript>()) world().findComponentsOfType(*t, found);
    coins_.clear();
    for (engine::Component* c : found) coins_.emplace_back(&c->gameObject());

    if (const auto best = runs::bestTime(id_))
        showText(bestAtStart, "BEST " + runs::clockText(*best) + "  " + runs::starsText(runs::bestStars(id_)));
    if (runs::ghostsOn()) {
        // Loaded once here, so a new best saved by finish does not alter the ghost of the current
        // run.
        ghostPath_ = runs::loadGhost(id_);
        if (!ghostPath_.empty()) buildGhost();
    }
}

void RunRecorder::Update() {
    if (state_ == State::Waiting) {
        if (!identify()) return;
        begin();
    }
    // Not an else: the frame that begins the run also counts its delta time. The frame that sees
    // the run end adds none, so finish gets the time up to the frame before.
    if (state_ == State::Running) {
        if (!stillRunning()) {
            if (wasWon()) finish();
            else state_ = State::Over;
        } else {
            levelTime_ += engine::Time::deltaTime();
        }
        sinceStart_ += engine::Time::deltaTime();
        if (sinceStart_ > bestShownFor) showText(bestAtStart, "");
    }
    if (state_ == State::Won) showLines();
}

// Runs after Update, so the pose is stored under a time that includes this frame. levelTime_ stops
// with the run, and the ghost then holds its place.
void RunRecorder::LateUpdate() {
    if (state_ == State::Running && vehicle()) sampler_.add(levelTime_, vehiclePose());
    placeGhost();
}

runs::Pose RunRecorder::vehiclePose() const {
    runs::Pose p;
    if (engine::GameObject* v = vehicle()) {
        p.position = v->transform().position();
        p.rotation = v->transform().rotation();
    }
    return p;
}

// The order matters: the sampler is closed before its path is read, and recordWin precedes
// saveGhost because newBest decides whether the path is kept.
void RunRecorder::finish() {
    state_ = State::Won;
    showText(bestAtStart, "");
    sampler_.close();
    win_ = runs::recordWin(id_, levelTime_);
    if (win_.newBest && !sampler_.path().empty()) runs::saveGhost(id_, sampler_.path());
    runs::submitLevelTime(world(), id_.track, id_.level, win_.seconds);

    lines_.clear();
    std::string timeLine = "Time  " + runs::clockText(win_.seconds);
    // Tested first because both other branches dereference previousBest.
    if (!win_.previousBest) timeLine += "   first win!";
    else if (win_.newBest) timeLine += "   NEW BEST (was " + runs::clockText(*win_.previousBest) + ")";
    else timeLine += "   best " + runs::clockText(*win_.previousBest);
    lines_.push_back(timeLine);
    if (!coins_.empty()) {
        const auto taken = std::count_if(coins_.begin(), coins_.end(), [](const engine::Ref<engine::GameObject>& c) {
            // activeSelf reads the coin's own switch, so one hidden only through a parent is not
            // counted. An empty reference stays in the total but does not count as taken.
            return c.get() && !c->activeSelf();
        });
        lines_.push_back("Road coins  " + std::to_string(taken) + " of " + std::to_string(coins_.size()));
    }
    const int knocks = bumps_ ? bumps_->bumps : 0;
    lines_.push_back(knocks == 0 ? "Clean run: not a scratch" : "Knocks  " + std::to_string(knocks) + ", and no crash");
    const runs::StarTimes st = runs::starTimes(id_.track, id_.level);
    // Rounds to whole seconds before splitting, so 89.6 becomes 90 and reads 1:30, and 65 reads
    // 1:05.
    auto whole = [](float seconds) {
        const int s = static_cast<int>(std::lround(seconds));
        return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
    };
    lines_.push_back("Stars  " + runs::starsText(win_.stars) + "   (*** within " + whole(st.three) + ", ** within " +
                     whole(st.two) + ")");
    linesShown_ = 0;
    lineClock_ = 0;
}

bool RunRecorder::resultsUp() const {
    const engine::GameObject* panel = wonPanel_.get();
    return won() && panel && panel->activeInHierarchy();
}

void RunRecorder::showLines() {
    engine::GameObject* panel = wonPanel_.get();
    // The clock stands still while the panel is hidden, so no line comes up unseen.
    if (!panel || !panel->activeInHierarchy() || linesShown_ >= lineCount()) return;
    // Real time: the panel counts up whatever the time scale of the level's end.
    lineClock_ += engine::Time::unscaledDeltaTime();
    // The first line is due at once: with an interval of 0.5 and 1.2 s on the clock, 1 + 2 = 3
    // lines are due. A long frame can bring up several together, min stops at the last line, and
    // the 0.01 floor avoids dividing by zero.
    const int due = std::min(lineCount(), 1 + static_cast<int>(lineClock_ / std::max(lineInterval, 0.01f)));
    if (due == linesShown_) return;
    linesShown_ = due;
    std::string text;
    for (int i = 0; i < linesShown_; ++i) text += (i ? "\n" : "") + lines_[static_cast<size_t>(i)];
    showText(results, text);
}

void RunRecorder::buildGhost() {
    engine::GameObject* v = vehicle();
    if (!v) return;
    engine::GameObject& root = world().createObject("Ghost");
    const engine::Transform& vt = v->transform();
    root.transform().setPositionAndRotation(vt.position(), vt.rotation());
    std::vector<engine::MeshRenderer*> parts;
    v->GetComponentsInChildren<engine::MeshRenderer>(parts, false);
    const engine::Quat inv = glm::inverse(vt.rotation());
    for (engine::MeshRenderer* part : parts) {
        if (!part->mesh) continue;
        engine::GameObject& copy = world().createObject(part->gameObject().name());
        copy.transform().SetParent(&root.transform(), false);
        const engine::Transform& pt = part->transform();
        // The copies hang flat under the root, so each needs its pose relative to the vehicle, not
        // to its old parent: with the vehicle at (10,0,0) turned 90 degrees about y, a part at
        // (12,0,0) gets local (0,0,2). Later moves touch the root alone, so the parts keep the
        // pose of this moment.
        copy.transform().setLocalPosition(inv * (pt.position() - vt.position()));
        copy.transform().setLocalRotation(inv * pt.rotation());
        // World scale, since the parents that scaled the part are not copied.
        copy.transform().setLocalScale(pt.lossyScale());
        auto* r = copy.AddComponent<engine::MeshRenderer>();
        r->mesh = part->mesh;
        r->castShadows = false;
        r->receiveShadows = false;
        engine::Material& m = r->material();
        m = part->drawnMaterial();
        // Half way to the ghost's colour, lit a little from within: one pale, see-through bus
        // whatever the colours of the model.
        m.color = engine::Color{(m.color.r + ghostColor.r) / 2, (m.color.g + ghostColor.g) / 2,
                                (m.color.b + ghostColor.b) / 2, ghostColor.a};
        m.emission = engine::Color{ghostColor.r * 0.2f, ghostColor.g * 0.2f, ghostColor.b * 0.2f, 1};
    }
    // Set before the call, because placeGhost does nothing while ghost_ is empty.
    ghost_ = &root;
    placeGhost();
}

void RunRecorder::placeGhost() {
    engine::GameObject* g = ghost_.get();
    if (!g || ghostPath_.empty()) return;
    const runs::Pose p = ghostPath_.at(levelTime_);
    g->transform().setPositionAndRotation(p.position, p.rotation);
}

void RunRecorder::reflect(engine::TypeBuilder<RunRecorder>& t) {
    t.field("results", &RunRecorder::results);
    t.field("bestAtStart", &RunRecorder::bestAtStart);
    t.field("lineInterval", &RunRecorder::lineInterval);
    t.field("bestShownFor", &RunRecorder::bestShownFor);
    t.field("ghostColor", &RunRecorder::ghostColor);
}
