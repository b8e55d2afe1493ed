/*
 * Helpers that level components call to switch objects, hold the vehicle, check tags and talk to
 * the level manager. The Transform overload of chosenVehicle wraps its object in a temporary
 * reference, lets the GameObject overload decide, and writes back only if that reference moved.
 */
#include "level/mission_steps.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "level/GameManager.h"
#include "menus/LevelSelection.h"

namespace mission {

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* o = obj.get()) o->SetActive(on);
}

void setKinematic(const engine::Ref<engine::GameObject>& vehicle, bool on) {
    engine::GameObject* v = vehicle.get();
    if (!v) return;
    if (auto* body = v->GetComponent<engine::Rigidbody>()) body->setKinematic(on);
}

engine::Ref<engine::GameObject>& chosenVehicle(engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* named = ref.get();
    // Only a hidden player vehicle moves the reference: with A hidden and B active, both tagged
    // "Player", ref becomes B; with A still active it stays A. If the search finds nothing, ref
    // also stays.
    if (!named || named->activeInHierarchy() || !named->CompareTag("Player")) return ref;
    if (engine::World* w = engine::World::current())
        if (engine::GameObject* shown = w->findWithTag("Player")) ref = engine::Ref<engine::GameObject>(*shown);
    return ref;
}

engine::Ref<engine::Transform>& chosenVehicle(engine::Ref<engine::Transform>& ref) {
    engine::Transform* named = ref.get();
    if (!named) return ref;
    engine::Ref<engine::GameObject> vehicle(named->gameObject());
    if (chosenVehicle(vehicle).get() != &named->gameObject())
        ref = engine::Ref<engine::Transform>(vehicle->transform());
    return ref;
}

bool tagged(const engine::Collision& collision, std::string_view tag) {
    return collision.gameObject && collision.gameObject->CompareTag(tag);
}

void levelCommand(const char* call) {
    if (GameManager* gm = GameManager::Instance.get()) gm->clickCall(call);
}

bool levelWon() {
    const GameManager* gm = GameManager::Instance.get();
    // The countdown must have started as well: startTimer being false would not by itself tell a
    // win from a timer that never ran.
    return gm && gm->countdownStarted() && !GameManager::startTimer;
}

bool firstLevel() { return LevelSelection::Levels == 1; }

} // namespace mission
