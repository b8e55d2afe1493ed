// The player's shadows setting as the renderer honours it: the game started on a save whose
// settings say "no shadows" draws nothing into the shadow map, whichever screen it opens on
// (the loading screen has no settings panel; the session applies the stored setting itself).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/store/store.h"
#include "tests/render/frame_stats_line.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* scene;
    std::optional<int> stored; ///< "Shadows" in the save; none: a fresh install
    bool shadowsDrawn;
};
// scene        stored        shadow triangles drawn
const Case kCases[] = {
    {"Loading", std::nullopt, true}, {"Loading", 0, false}, {"Mainmenu", 0, false},
    {"Mainmenu", 1, true},           {"scene1", 0, false},
};

TEST(ShadowSetting, TheStoredChoiceDecidesWhetherTheShadowMapIsDrawn) {
    const fs::path dir = fs::temp_directory_path() / ("skybus-shadows-" + std::to_string(::getpid()));
    int n = 0;
    for (const Case& c : kCases) {
        const fs::path data = dir / ("data" + std::to_string(++n));
        fs::create_directories(data);
        if (c.stored) engine::Store::openFolder(data.string())->SetInt("Shadows", *c.stored);
        const fs::path log = dir / "log.txt";
        std::ostringstream cmd;
        cmd << "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" << SKYBUS_BINARY << "' --scene " << c.scene
            << " --level 1 --size 160x90 --frame-stats 3 --data-dir '" << data.string() << "' > '" << log.string()
            << "' 2>&1";
        const int status = std::system(cmd.str().c_str());
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "no GL context: " << text;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.scene << ": " << text;
        render_test::LastFrame last;
        ASSERT_TRUE(render_test::parseLastFrame(text, last)) << text;
        EXPECT_GT(last.draws, 0) << c.scene;
        if (c.shadowsDrawn) EXPECT_GT(last.shadowTriangles, 0) << c.scene << ": " << text;
        else EXPECT_EQ(last.shadowTriangles + last.shadowDraws, 0) << c.scene << " with shadows off: " << text;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
