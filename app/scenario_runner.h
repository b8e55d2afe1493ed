#pragma once
// Scripted headless sessions: a JSON list of steps (load, frames, inputs, calls, sets, dumps,
// expectations) run against the real game. docs/scenarios.md has the format.

#include <iosfwd>
#include <string>

namespace app {

struct ScenarioResult {
    int passed = 0;
    int failed = 0;
    bool malformed = false;
    int exitCode() const { return malformed ? 2 : (failed ? 1 : 0); }
};

/// Frames one scenario may run in all: ten simulated hours at 60 Hz.
inline constexpr long kDefaultFrameBudget = 60L * 60 * 60 * 10;

/// Runs the scenario in `file`, writing one JSON line per dump/expect and a summary line to `out`,
/// and a malformed-scenario message to `err`.
ScenarioResult runScenario(const std::string& file, const std::string& dataDir, std::ostream& out, std::ostream& err,
                           long frameBudget = kDefaultFrameBudget);

} // namespace app
