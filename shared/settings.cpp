#include "shared/settings.h"

#include "engine/store/prefs.h"
#include "shared/progress_keys.h"

namespace settings {

int storedControlMode() {
    if (!engine::Prefs::HasKey(keys::ControlMode)) return -1;
    return engine::Prefs::GetInt(keys::ControlMode) == 1 ? 1 : 0;
}

} // namespace settings
