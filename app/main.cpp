// skybus: the game. Windowed by default; --headless runs the same simulation without a window.

#include <cstdio>
#include <iostream>

#include "app/autoplay/autoplay.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/replay.h"
#ifndef __EMSCRIPTEN__
#include "app/scenario_runner.h"
#endif
#include "app/window.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "skybus: %s\n%s", error.c_str(), app::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }
    if (!options->scenario.empty()) {
#ifdef __EMSCRIPTEN__
        // The page never asks for one; every player downloads the code, so it stays out.
        std::fputs("skybus: scenarios run in the desktop build\n", stderr);
        return 2;
#else
        auto r = app::runScenario(options->scenario, options->dataDir, std::cout, std::cerr);
        return r.exitCode();
#endif
    }
    // --replay FILE watches a recording in the window; with --headless it only says how it ended.
    if (!options->replay.empty()) return options->headless ? app::runReplay(*options) : app::runWindowed(*options);
    if (options->autoplay) return app::runAutoplay(*options);
    if (!options->headless) return app::runWindowed(*options);
    return app::runHeadless(*options);
}
