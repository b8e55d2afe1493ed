// Fuzzes the scene loader with whole scene files: bytes in, a loaded scene (stepped a few
// frames, so its components wake with whatever values they were given) or one LoadError out.
// Anything else — a crash, a sanitizer report, another exception — is a bug.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world.h"
#include "game/session.h"

namespace {

struct Harness {
    std::filesystem::path file;
    game::Session session;

    static game::SessionOptions options() {
        game::SessionOptions o;
        o.memoryStore = true;
        return o;
    }
    Harness()
        : file(std::filesystem::temp_directory_path() / ("skybus-fuzz-scene-" + std::to_string(::getpid()) + ".json")),
          session(options()) {
        engine::Debug::setStderr(false);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    {
        std::ofstream out(h.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::World& world = h.session.world();
    try {
        world.loadSceneFileNow(h.file);
    } catch (const engine::LoadError&) {
        return 0; // the one clear message: what bad data must produce
    }
    for (int i = 0; i < 3; ++i) world.step(0.02f);
    return 0;
}
