#pragma once
// Shared by both level screens: makes the first `count` level buttons pressable.

#include <string_view>
#include <vector>

#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace menus {

/// Makes the Button on each of the first `count` entries interactable (at most all of them,
/// none for a count below 1); never makes one not interactable. An empty entry or one without a
/// Button writes one error line naming `screen`, `field` and the entry, and is skipped. A child
/// named "Lock" of each button (what unlocks it) is shown while that button stays locked.
void unlockButtons(const std::vector<engine::Ref<engine::GameObject>>& buttons, int count, std::string_view screen,
                   std::string_view field);

} // namespace menus
