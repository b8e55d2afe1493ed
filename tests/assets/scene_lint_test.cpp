// Every shipped scene, prefab and build list loads cleanly through the real loader; what rides on
// a camera of the primary flow's scenes throws no shadow into the world.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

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

bool hasComponent(const nlohmann::json& o, const std::string& type) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

/// Paths of the shadow-casting renderers under `o` (inclusive), which is a camera or rides on one.
void shadowCastersOnACamera(const nlohmann::json& o, const std::string& path, bool onCamera,
                            std::vector<std::string>& out) {
    const std::string here = path + "/" + o.value("name", "?");
    onCamera = onCamera || hasComponent(o, "Camera");
    if (onCamera)
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "MeshRenderer" && c.value("castShadows", true)) out.push_back(here);
    for (const auto& child : o.value("children", nlohmann::json::array()))
        shadowCastersOnACamera(child, here, onCamera, out);
}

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

// A shadow thrown by something that moves with the view (the guide arrow in front of the chase
// camera) wanders over the road as a dark shape the player cannot place.
TEST(SceneContent, NothingRidingOnACameraThrowsAShadow) {
    for (const char* flow : {"primary", "alternate"})
        for (const auto& scene : engine::BuildList::load(SKYBUS_ASSETS_DIR, flow).scenes) {
            SCOPED_TRACE(scene.file);
            std::ifstream in(fs::path(SKYBUS_ASSETS_DIR) / scene.file);
            const nlohmann::json doc = nlohmann::json::parse(in);
            std::vector<std::string> casters;
            for (const auto& o : doc.value("objects", nlohmann::json::array()))
                shadowCastersOnACamera(o, "", false, casters);
            std::string named;
            for (const std::string& c : casters) named += " " + c;
            EXPECT_TRUE(casters.empty()) << "shadow casters on a camera:" << named;
        }
}
