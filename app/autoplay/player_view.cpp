#include "app/autoplay/player_view.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/fx/camera.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "level/GameManager.h"
#include "level/GameManagers.h"
#include "level/InstructionHint.h"
#include "menus/LevelSelection.h"

namespace app::autoplay {

namespace {

constexpr float kAimAbove = 1.0f; // m above the vehicle's origin: the middle of its body
constexpr int kMaxSkips = 16;     // bodies a sight line may pass through before it gives up

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

bool kinematic(engine::GameObject& vehicle) {
    auto* body = vehicle.GetComponent<engine::Rigidbody>();
    return body && body->isKinematic();
}

/// True when nothing of the static world stands between `from` and `to`. Bodies (the vehicle
/// itself, traffic, walkers) are looked through; triggers are never hit by rays.
bool clearSight(engine::PhysicsWorld& physics, engine::Vec3 from, const engine::Vec3& to) {
    for (int skip = 0; skip <= kMaxSkips; ++skip) {
        const engine::Vec3 d = to - from;
        const float length = glm::length(d);
        if (length < 1e-3f) return true;
        engine::RaycastHit hit;
        if (!physics.Raycast(from, d / length, hit, length)) return true;
        if (!hit.rigidbody) return false;
        from = hit.point + d / length * 0.05f;
    }
    return true;
}

} // namespace

void PlayerView::afterFrame(engine::World& world, bool won) {
    engine::Component* manager = GameManager::Instance.get();
    bool primary = manager != nullptr;
    if (!primary) manager = world.findObjectOfType<GameManagers>();
    // A level is left when its manager goes (its handle reads empty) or another one runs.
    if (watching_ && (!manager_ || manager != manager_.get())) finish();
    if (!watching_ && manager) startLevel(world, *manager, primary);
    if (!watching_) return;
    lastTime_ = world.time().time;
    if (!vehicle_ || !vehicle_->activeInHierarchy()) vehicle_ = world.findWithTag("Player");
    if (!vehicle_) return;
    if (primary_) primaryFrame(world, won);
    sightFrame(world);
}

void PlayerView::startLevel(engine::World& world, engine::Component& manager, bool primary) {
    manager_ = &manager;
    primary_ = primary;
    watching_ = true;
    vehicle_ = world.findWithTag("Player");
    boardings_.clear();
    hints_.clear();
    doctorsHold_ = patientHold_ = wonSeen_ = false;
    frames_ = seen_ = 0;
    wonMoved_ = 0;
    if (!primary) return;
    // Which of the level's buses the player drives: the level manager shows the chosen one.
    const auto& buses = static_cast<GameManager&>(manager).vehicles;
    for (size_t i = 0; i < buses.size(); ++i)
        if (buses[i] && buses[i]->activeSelf())
            out_ << "view: level " << LevelSelection::Levels << " with bus " << i << '\n';
}

void PlayerView::primaryFrame(engine::World& world, bool won) {
    GameManager* gm = GameManager::Instance.get();
    engine::GameObject& vehicle = *vehicle_;
    // A boarding hold starts in the frame its watcher fires: the stop's counter at 2 and the
    // vehicle held. The player should be looking through the boarding camera then.
    auto boarding = [&](bool& seen, bool counted, const char* stop) {
        if (seen || !counted || !kinematic(vehicle)) return;
        seen = true;
        engine::Camera* shown = engine::Camera::main();
        const bool on = shown && shown->gameObject().CompareTag("cam1");
        boardings_.push_back(std::string(on ? "on" : "off") + " at " + stop);
    };
    boarding(doctorsHold_, GameManager::doctorsTriggerCounter == 2, "doctors");
    boarding(patientHold_, GameManager::triggerCounter == 2, "patient");
    if (gm && LevelSelection::Levels == 1) {
        auto hint = [&](const engine::Ref<engine::GameObject>& obj, const char* name) {
            engine::GameObject* o = obj.get();
            if (!o || !o->activeInHierarchy()) return;
            // A hint waiting for its button is not on screen yet.
            if (const auto* card = o->GetComponent<InstructionHint>(); card && !card->shown()) return;
            for (const std::string& h : hints_)
                if (h == name) return;
            hints_.push_back(name);
        };
        hint(gm->startIns, "start");
        hint(gm->flyIns, "fly");
        hint(gm->busIns, "drive");
    }
    if (won && !wonSeen_) {
        wonSeen_ = true;
        wonAt_ = vehicle.transform().position();
        wonTime_ = world.time().time;
    } else if (wonSeen_) {
        wonMoved_ = std::max(wonMoved_, static_cast<double>(glm::length(vehicle.transform().position() - wonAt_)));
    }
}

void PlayerView::sightFrame(engine::World& world) {
    engine::Camera* camera = engine::Camera::main();
    engine::PhysicsWorld* physics = engine::PhysicsWorld::of(world);
    if (!camera || !physics) return;
    ++frames_;
    const engine::Vec3 eye = camera->transform().position();
    const engine::Vec3 aim = vehicle_->transform().position() + engine::Vec3(0, kAimAbove, 0);
    if (clearSight(*physics, eye, aim)) ++seen_;
}

void PlayerView::finish() {
    if (!watching_) return;
    watching_ = false;
    manager_ = nullptr;
    if (primary_) {
        std::string b = "view: boarding camera";
        for (size_t i = 0; i < boardings_.size(); ++i) b += (i ? ", " : " ") + boardings_[i];
        if (boardings_.empty()) b += " not needed";
        out_ << b << '\n';
        if (!hints_.empty()) {
            std::string h = "view: hints";
            for (size_t i = 0; i < hints_.size(); ++i) h += (i ? ", " : " ") + hints_[i];
            out_ << h << '\n';
        }
    }
    if (frames_ > 0)
        out_ << "view: line of sight " << fixed(100.0 * static_cast<double>(seen_) / static_cast<double>(frames_), 1)
             << "% of " << frames_ << " frames\n";
    if (wonSeen_)
        out_ << "view: won level held the vehicle, moved " << fixed(wonMoved_, 2) << " m in "
             << fixed(lastTime_ - wonTime_, 1) << " s\n";
}

} // namespace app::autoplay
