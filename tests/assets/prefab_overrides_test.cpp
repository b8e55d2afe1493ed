// A scene's override of a prefab's component changes the fields it names and nothing else: every
// override in the shipped scenes keeps the rest of what the prefab set (its links above all), and
// the police cars of both flows keep the light bar that stays dark while they patrol.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/build_list.h"
#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/session.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "tests/common/test_context.h"
#include "traffic/ISMART.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

game::SessionOptions options() { return test::headlessOptions(); }

/// A prefab use of a scene file: where it stands, which prefab, and its overrides.
struct PrefabUse {
    std::string path, prefab;
    json overrides;
};

void prefabUses(const json& o, const std::string& parent, std::vector<PrefabUse>& out) {
    const std::string name = o.value("name", o.value("prefab", ""));
    const std::string here = parent.empty() ? name : parent + "/" + name;
    if (o.contains("prefab") && o.contains("overrides")) out.push_back({here, o["prefab"], o["overrides"]});
    for (const json& child : o.value("children", json::array())) prefabUses(child, here, out);
}

/// References print as paths from the scene root; inside one prefab copy they are made relative
/// to that copy's root so an instance and the bare prefab compare.
json relativeTo(json v, const std::string& root) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == root) return ".";
        if (s.rfind(root + "/", 0) == 0) return s.substr(root.size() + 1);
    } else if (v.is_array() || v.is_object()) {
        for (auto& e : v) e = relativeTo(e, root);
    }
    return v;
}

/// What the override left of the field, as prefab and instance must agree on it: a record's
/// keys it did not name, or the whole field when it named none of it.
void expectKept(const json& fromPrefab, const json& inInstance, const json* named, const std::string& where) {
    if (!named) {
        EXPECT_EQ(inInstance, fromPrefab) << where << " lost what the prefab set";
        return;
    }
    if (!named->is_object() || !fromPrefab.is_object()) return; // replaced whole, as written
    for (auto& [key, value] : fromPrefab.items()) {
        const json* sub = named->contains(key) ? &(*named)[key] : nullptr;
        expectKept(value, inInstance.value(key, json()), sub, where + "." + key);
    }
}

} // namespace

TEST(PrefabOverrides, EveryShippedOverrideKeepsThePrefabFieldsItDoesNotName) {
    game::Session session(options());
    engine::World& w = session.world();
    for (const char* flow : {"primary", "alternate"})
        for (const auto& scene : engine::BuildList::load(SKYBUS_ASSETS_DIR, flow).scenes) {
            SCOPED_TRACE(scene.file);
            std::ifstream in(fs::path(SKYBUS_ASSETS_DIR) / scene.file);
            const json doc = json::parse(in);
            std::vector<PrefabUse> uses;
            for (const json& o : doc.value("objects", json::array())) prefabUses(o, "", uses);
            if (uses.empty()) continue;
            // Built dormant and left to the session: nothing of it runs or is found.
            std::vector<engine::GameObject*> roots =
                engine::SceneLoader(w).buildScene(fs::path(SKYBUS_ASSETS_DIR) / scene.file);
            auto find = [&](const std::string& path) -> engine::GameObject* {
                const size_t slash = path.find('/');
                for (engine::GameObject* r : roots) {
                    if (r->name() != path.substr(0, slash)) continue;
                    if (slash == std::string::npos) return r;
                    if (engine::Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
                }
                return nullptr;
            };
            for (const PrefabUse& use : uses) {
                engine::GameObject* instance = find(use.path);
                ASSERT_NE(instance, nullptr) << use.path;
                engine::GameObject* bare = engine::SceneLoader(w).buildPrefab(use.prefab);
                for (auto& [at, comps] : use.overrides.items()) {
                    engine::GameObject* mine = at == "." ? instance : &instance->transform().Find(at)->gameObject();
                    engine::GameObject* theirs = at == "." ? bare : &bare->transform().Find(at)->gameObject();
                    for (auto& [type, fields] : comps.items()) {
                        engine::Component* c = mine->GetComponent(type);
                        engine::Component* p = theirs->GetComponent(type);
                        ASSERT_TRUE(c && p) << use.path << " " << type;
                        for (const auto& f : c->type().fields) {
                            const json* named = fields.contains(f.name) ? &fields[f.name] : nullptr;
                            expectKept(relativeTo(engine::fieldValue(f, *p), bare->path()),
                                       relativeTo(engine::fieldValue(f, *c), instance->path()), named,
                                       use.path + ":" + type + "." + f.name);
                        }
                    }
                }
            }
        }
}

// On patrol, far from any getaway car, a police car's light bar is dark and its siren silent; the
// bar it would show in a chase is its own.
TEST(PrefabOverrides, PoliceCarsPatrolWithTheirLightBarOff) {
    struct Flow {
        const char* name;
        int levelScene;
    };
    for (const Flow& flow : {Flow{"primary", 4}, Flow{"alternate", 4}}) {
        SCOPED_TRACE(flow.name);
        game::SessionOptions o = options();
        o.flow = flow.name;
        game::Session session(o);
        engine::World& w = session.world();
        LevelSelection::Levels = 1;
        LevelSelections::CheckLevelStatus = 1;
        Garage::CarStatus = 1;
        w.loadScene(flow.levelScene);
        w.step(1 / 60.0f);
        for (int i = 0; i < 30; ++i) w.step(1 / 60.0f);
        std::vector<engine::Component*> cars;
        w.findComponentsOfType(*engine::Registry::typeOf<ISMART>(), cars);
        std::vector<ISMART*> police;
        for (engine::Component* c : cars)
            if (auto* car = static_cast<ISMART*>(c); car->CarType == ISMART::CType::Police) police.push_back(car);
        ASSERT_FALSE(police.empty());
        for (ISMART* car : police) {
            SCOPED_TRACE(car->gameObject().path());
            engine::GameObject* bar = car->policeAddons.PoliceLights.get();
            ASSERT_NE(bar, nullptr) << "no light bar linked";
            EXPECT_EQ(bar->path().rfind(car->gameObject().path() + "/", 0), 0u) << bar->path() << " is not the car's";
            if (!car->policeAddons.Chase) {
                EXPECT_FALSE(bar->activeInHierarchy()) << "flashing on patrol";
            }
        }
    }
}
