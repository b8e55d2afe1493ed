// Every shipped scene, prefab and build list loads cleanly through the real loader.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/build_list.h"
#include "engine/core/scene_loader.h"
#include "game/session.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    if (!fs::exists(dir)) return out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class SceneLint : public ::testing::Test {
protected:
    game::SessionOptions opts() {
        game::SessionOptions o;
        o.memoryStore = true;
        o.assets = SKYBUS_ASSETS_DIR;
        return o;
    }
};

} // namespace

TEST_F(SceneLint, EveryScenePrefabAndBuildListLoads) {
    game::Session session(opts());
    engine::World& w = session.world();
    int checked = 0;
    for (const auto& f : filesUnder(fs::path(SKYBUS_ASSETS_DIR) / "scenes")) {
        SCOPED_TRACE(f.string());
        EXPECT_NO_THROW(engine::SceneLoader(w).checkScene(f));
        ++checked;
    }
    fs::path res = fs::path(SKYBUS_ASSETS_DIR) / "resources";
    for (const auto& f : filesUnder(res)) {
        std::string name = fs::relative(f, res).replace_extension().string();
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(engine::SceneLoader(w).checkPrefab(name));
    }
    EXPECT_GT(checked, 0);
    for (const char* flow : {"primary", "alternate"}) {
        SCOPED_TRACE(flow);
        engine::BuildList list = engine::BuildList::load(SKYBUS_ASSETS_DIR, flow);
        ASSERT_FALSE(list.scenes.empty());
        EXPECT_EQ(list.scenes[0].name, "Loading");
        for (const auto& s : list.scenes) EXPECT_TRUE(fs::exists(fs::path(SKYBUS_ASSETS_DIR) / s.file)) << s.file;
    }
}
