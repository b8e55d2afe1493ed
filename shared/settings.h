#pragma once
// The player's settings as the store keeps them (keys in shared/progress_keys.h), read by
// whoever they change: the settings panel shows and writes them, a vehicle reads its controls.

namespace settings {

/// The driving controls the player chose: 0 the steer buttons, 1 the steering wheel, 2 tilt; -1
/// while the player never chose (the vehicle keeps its own setting).
int storedControlMode();

} // namespace settings
