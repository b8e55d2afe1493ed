/*
 * Reads the stored control choice, keeping an absent key apart from a stored 0.
 */
#include "shared/settings.h"

#include "engine/store/prefs.h"
#include "shared/progress_keys.h"

namespace settings {

int storedControlMode() {
    if (!engine::Prefs::HasKey(keys::ControlMode)) return -1;
    const int mode = engine::Prefs::GetInt(keys::ControlMode);
    // A stored 3 or -1 becomes 0, so -1 is returned only for an absent key.
    return mode == 1 || mode == 2 ? mode : 0;
}

} // namespace settings
