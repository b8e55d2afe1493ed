#include "level/mission_steps.h"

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

bool tagged(const engine::Collision& collision, std::string_view tag) {
    return collision.gameObject && collision.gameObject->CompareTag(tag);
}

void levelCommand(const char* call) {
    if (GameManager* gm = GameManager::Instance.get()) gm->clickCall(call);
}

bool firstLevel() { return LevelSelection::Levels == 1; }

} // namespace mission
