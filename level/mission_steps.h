#pragma once
// Small steps shared by the mission stops, goals, hazards and camera moments. Each one skips
// what is not there (a reference that was never found, or whose object is gone): a scene with a
// missing camera or vehicle loses that one step, never the level.

#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"

namespace mission {

/// Activates or deactivates `obj` when it is there.
void setActive(const engine::Ref<engine::GameObject>& obj, bool on);

/// Holds (`on`) or releases the vehicle: the kinematic flag of the rigid body on `vehicle`.
void setKinematic(const engine::Ref<engine::GameObject>& vehicle, bool on);

/// The player's vehicle that `ref` should name. A scene names one of the selectable vehicles (tag
/// "Player"); once the level has shown another one (the named one hidden), `ref` is moved to the
/// active vehicle tagged "Player", so holds, releases and cameras follow the vehicle the player
/// chose. An empty `ref`, or one naming an object that is not a player vehicle, is left as it is.
engine::Ref<engine::GameObject>& chosenVehicle(engine::Ref<engine::GameObject>& ref);
/// The same for a reference to the vehicle's transform (a camera's target).
engine::Ref<engine::Transform>& chosenVehicle(engine::Ref<engine::Transform>& ref);

/// The collider's object carries `tag`.
inline bool tagged(const engine::Collider& other, std::string_view tag) { return other.gameObject().CompareTag(tag); }
inline bool isPlayer(const engine::Collider& other) { return tagged(other, "Player"); }

/// The other side's object of a collision carries `tag`.
bool tagged(const engine::Collision& collision, std::string_view tag);

/// Runs the level command `call` ("complete", "fail") on the running level manager; nothing
/// while there is none.
void levelCommand(const char* call);

/// True once the running level has been won: a level manager runs, it started the countdown and
/// the hospital stop or a finish trigger has stopped it.
bool levelWon();

/// True in level 1 (LevelSelection::Levels), which shows the driving and flying hints.
bool firstLevel();

} // namespace mission
