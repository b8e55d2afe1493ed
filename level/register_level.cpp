/*
 * Ties the level's component classes to the name strings under which the engine's registry knows
 * them. One function makes all the entries, and the includes above it supply the full class
 * definitions that the template calls need.
 */
#include "game/register_game.h"

#include "engine/core/registry.h"
#include "level/AutoLoad.h"
#include "level/CameraFollow.h"
#include "level/GameManager.h"
#include "level/LevelRecords.h"
#include "level/LostPanelCause.h"
#include "level/PlayerControls.h"
#include "level/RunBumps.h"
#include "level/RunRecorder.h"
#include "level/SaveReplayButton.h"
#include "level/WonPanelReward.h"
#include "level/loadingRotator.h"
// mission stops, goals, hazards, coins and camera moments
#include "level/ArrowDirection.h"
#include "level/CompAndfail.h"
#include "level/DestroyNursesOnCollision.h"
#include "level/DocOffScript.h"
#include "level/DropOnHospitalScript.h"
#include "level/FirstBusCollider.h"
#include "level/InstructionHint.h"
#include "level/LevelComplete.h"
#include "level/NursesOffScript.h"
#include "level/PatientOnBusScript.h"
#include "level/PickUpDoctors.h"
#include "level/SecondBusCollider.h"
#include "level/Timer.h"
#include "level/WayPoints.h"
#include "level/cam2OnScript.h"
#include "level/coinScript.h"
#include "level/doctorTriggerPlus.h"
#include "level/failScript.h"
#include "level/hospitalTriggerPlusScript.h"
#include "level/lowTimeScale.h"
#include "level/playerTriggerScript.h"
#include "level/staticCamera.h"
// alternate level flow and story scene
#include "level/AltLevelCrash.h"
#include "level/AltLevelFinish.h"
#include "level/GameManagers.h"

namespace game {

// The class and its string are two separate arguments, and nothing here checks that they agree. In
// each entry the string repeats the class name exactly, including a lower-case first letter as in
// "coinScript". Renaming a class therefore means deciding about its string as well: anything that
// looks the type up by the old name depends on it. A new component needs both its include and its
// own line here.
void registerLevelTypes() {
    // Held by reference, so the entries go into the registry that get() hands out.
    engine::Registry& r = engine::Registry::get();
    r.add<PlayerControls>("PlayerControls");
    r.add<CameraFollow>("CameraFollow");
    // This class declares reflect as a NoFields constant instead of a function; the same call
    // accepts both forms.
    r.add<loadingRotator>("loadingRotator");
    r.add<AutoLoad>("AutoLoad");
    r.add<GameManager>("GameManager");
    r.add<PickUpDoctors>("PickUpDoctors");
    r.add<DocOffScript>("DocOffScript");
    r.add<cam2OnScript>("cam2OnScript");
    r.add<NursesOffScript>("NursesOffScript");
    r.add<doctorTriggerPlus>("doctorTriggerPlus");
    r.add<playerTriggerScript>("playerTriggerScript");
    r.add<DestroyNursesOnCollision>("DestroyNursesOnCollision");
    r.add<PatientOnBusScript>("PatientOnBusScript");
    r.add<hospitalTriggerPlusScript>("hospitalTriggerPlusScript");
    r.add<DropOnHospitalScript>("DropOnHospitalScript");
    r.add<LevelComplete>("LevelComplete");
    r.add<CompAndfail>("CompAndfail");
    r.add<failScript>("failScript");
    r.add<WayPoints>("WayPoints");
    r.add<coinScript>("coinScript");
    r.add<LostPanelCause>("LostPanelCause");
    r.add<WonPanelReward>("WonPanelReward");
    r.add<RunRecorder>("RunRecorder");
    r.add<SaveReplayButton>("SaveReplayButton");
    r.add<RunBumps>("RunBumps");
    r.add<LevelRecords>("LevelRecords");
    // Timer's reflect also describes two static fields, so those values belong to the class and
    // not to one component.
    r.add<Timer>("Timer");
    r.add<FirstBusCollider>("FirstBusCollider");
    r.add<SecondBusCollider>("SecondBusCollider");
    r.add<lowTimeScale>("lowTimeScale");
    r.add<staticCamera>("staticCamera");
    r.add<ArrowDirection>("ArrowDirection");
    r.add<InstructionHint>("InstructionHint");
    r.add<GameManagers>("GameManagers");
    r.add<AltLevelFinish>("AltLevelFinish");
    r.add<AltLevelCrash>("AltLevelCrash");
}

} // namespace game
