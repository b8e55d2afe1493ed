#pragma once

#include "app/options.h"

namespace app {

/// Runs the game without a window at a fixed frame time, as fast as it can. Returns the exit code.
int runHeadless(const Options& options);

} // namespace app
