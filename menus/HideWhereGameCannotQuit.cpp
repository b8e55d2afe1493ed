/*
 * Deactivates its own object in Awake when the platform cannot quit.
 */
#include "menus/HideWhereGameCannotQuit.h"

#include "engine/core/game_object.h"
#include "engine/platform/platform.h"

void HideWhereGameCannotQuit::Awake() {
    if (!engine::Platform::canQuit()) gameObject().SetActive(false);
}
