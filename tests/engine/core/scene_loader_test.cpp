// The scene loader: one clear message per kind of bad data, the current scene kept on failure,
// prefab instances with overrides and references relative to the prefab.

#include "core_fixture.h"

#include "engine/core/json.h"
#include "engine/core/json_file.h"

namespace coretest {
namespace {

// Gives each test a running world: home, prefab and build-list data go into temporary assets, the
// Home scene loads and one frame is stepped. Tests then add files of their own, try a load and
// compare the world with that starting point.
class SceneLoading : public CoreTest {
protected:
    void SetUp() override {
        assets.write("scenes/home.json", R"({"objects": [{"name": "Home", "components": [{"type": "Probe"}]}]})");
        // Paths in a prefab count from the prefab's root, not from the object that holds the
        // component. So the "." on Hinge means Crate itself, and "Lid/Hinge" on the root means the
        // grandchild.
        assets.write("resources/Crate.json", R"({
            "name": "Crate",
            "components": [{"type": "Probe", "speed": 1, "target": "Lid/Hinge", "buddy": ".",
                            "items": ["Lid", "Lid/Hinge"]}],
            "children": [{"name": "Lid", "children": [
                {"name": "Hinge", "components": [{"type": "Probe", "speed": 2, "target": "."}]}]}]})");
        assets.write("resources/Truck.json", R"({
            "name": "Truck",
            "components": [{"type": "Probe", "target": "Cargo/Lid"}],
            "children": [{"prefab": "Crate", "name": "Cargo", "position": [0, 1, 0]}]})");
        // Valid JSON with a valid root; the unknown field "wobble" sits on a child, so an error
        // has to give the path Broken/Part and not just the prefab's name.
        assets.write(
            "resources/Broken.json",
            R"({"name": "Broken", "children": [{"name": "Part", "components": [{"type": "Probe", "wobble": 1}]}]})");
        world->setAssetsRoot(assets.root());
        // Home is index 0 and Bad is index 1. No scenes/bad.json is written here; each test that
        // needs one writes its own.
        world->setBuildList({"test", {{"Home", "scenes/home.json"}, {"Bad", "scenes/bad.json"}}});
        world->loadSceneNow(0);
        // Uses up the frame in which Home's Start runs, so a later step journals only Fixed,
        // Update and Late.
        world->step(0.02f);
    }

    /// Loads `file` now and returns the LoadError's message ("" when it loaded).
    std::string loadError(const std::string& file) {
        // Only LoadError becomes a return value. An exception of another type leaves this helper
        // and fails the test.
        try {
            world->loadSceneFileNow(file);
        } catch (const engine::LoadError& e) {
            return e.what();
        }
        return "";
    }

    // `objectsBefore` has to be read before the failing load. The count shows up leftovers
    // anywhere in the world, while the single root shows that no new root was added beside Home.
    void expectHomeKept(size_t objectsBefore) {
        EXPECT_EQ(world->objectCount(), objectsBefore) << "a failed load leaves nothing behind";
        EXPECT_NE(world->findPath("Home"), nullptr);
        EXPECT_EQ(world->activeSceneName(), "Home");
        EXPECT_EQ(world->roots().size(), 1u);
    }

    TempAssets assets;
};

// One row of the table below. Every string in `mentions` must occur somewhere in the message;
// their order and the words between them are not checked.
struct BadScene {
    const char* name;
    const char* objects; // the "objects" array of scenes/bad.json
    std::vector<std::string> mentions;
};

TEST_F(SceneLoading, EachKindOfBadDataNamesFileObjectAndField) {
    // Each row breaks one rule, and its fragments pin down the place as well as the reason. Nested
    // objects are named by full path ('A/B'), array elements by zero-based index ('items[1]' is
    // the 3 in ["A", 3]). 1099511627776 is 2^40, a whole number too large for 32 bits, so it needs
    // a different message from 2.9.
    const std::vector<BadScene> cases = {
        {"unknown component type",
         R"([{"name": "A", "components": [{"type": "Nope"}]}])",
         {"object 'A'", "unknown component type 'Nope'"}},
        {"unknown field",
         R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "bogus": 1}]}]}])",
         {"object 'A/B'", "component Probe", "field 'bogus'", "unknown field"}},
        {"unknown object key", R"([{"name": "A", "colour": "red"}])", {"object 'A'", "unknown object key 'colour'"}},
        {"string for a float",
         R"([{"name": "A", "components": [{"type": "Probe", "speed": "fast"}]}])",
         {"object 'A'", "component Probe", "field 'speed'", "expected a number, got a string"}},
        {"fraction for an int",
         R"([{"name": "A", "components": [{"type": "Probe", "count": 2.9}]}])",
         {"field 'count'", "expected a whole number, got 2.9"}},
        {"2^40 for an int",
         R"([{"name": "A", "components": [{"type": "Probe", "count": 1099511627776}]}])",
         {"field 'count'", "1099511627776", "outside the 32-bit range"}},
        {"bool for a string",
         R"([{"name": "A", "components": [{"type": "Probe", "text": true}]}])",
         {"field 'text'", "expected a string, got a bool"}},
        {"bad array element",
         R"([{"name": "A", "components": [{"type": "Probe", "items": ["A", 3]}]}])",
         {"field 'items[1]'", "expected an object path or null, got an integer"}},
        {"reference to a missing path",
         R"([{"name": "A", "components": [{"type": "Probe", "target": "Nowhere/X"}]}])",
         {"object 'A'", "component Probe", "field 'target'", "no object at path 'Nowhere/X'"}},
        {"reference to an object lacking the component",
         R"([{"name": "A", "components": [{"type": "Probe", "buddy": "B"}]}, {"name": "B"}])",
         {"object 'A'", "field 'buddy'", "object 'B' has no Probe"}},
        {"required field left out",
         R"([{"name": "A", "components": [{"type": "NeedsTarget"}]}])",
         {"object 'A'", "component NeedsTarget", "field 'target'", "required field is empty"}},
        {"required field null",
         R"([{"name": "B"}, {"name": "A", "components": [{"type": "NeedsTarget", "target": null}]}])",
         {"object 'A'", "component NeedsTarget", "field 'target'", "required field is empty"}},
        {"wrong vector",
         R"([{"name": "A", "position": "up"}])",
         {"object 'A'", "field 'position'", "expected [x, y, z]"}},
        {"layer out of range", R"([{"name": "A", "layer": 40}])", {"object 'A'", "field 'layer'", "0 to 31"}},
        {"object without a name",
         R"([{"name": "A", "children": [{"tag": "T"}]}])",
         {"object 'A'", "non-empty \"name\""}},
        {"missing prefab",
         R"([{"name": "Shelf", "children": [{"prefab": "Ghost", "name": "G"}]}])",
         {"object 'Shelf'", "no prefab 'Ghost'"}},
        {"override path not in the prefab",
         R"([{"prefab": "Crate", "overrides": {"Top": {"Probe": {"speed": 1}}}}])",
         {"object 'Crate'", "override path 'Top' is not in prefab 'Crate'"}},
        {"override of a component the prefab lacks",
         R"([{"prefab": "Crate", "name": "C", "overrides": {"Lid": {"Plain": {"value": 1}}}}])",
         {"object 'C/Lid'", "override names component Plain"}},
        {"bad override value",
         R"([{"prefab": "Crate", "name": "C", "overrides": {"Lid/Hinge": {"Probe": {"speed": []}}}}])",
         {"object 'C/Lid/Hinge'", "component Probe", "field 'speed'", "expected a number"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good root first, so a load that fails later must still clean up what it built.
        std::string text = std::string(R"({"objects": [{"name": "Fine", "children": [{"name": "Leaf"}]}] })");
        Json doc = Json::parse(text);
        // Appends the row's objects after Fine, so Fine and Leaf precede the bad entry. The parsed
        // temporary lives for the whole loop because it is itself the range expression; taking a
        // reference to a part of it there could leave that reference dangling.
        for (auto& o : Json::parse(c.objects)) doc["objects"].push_back(o);
        assets.write("scenes/bad.json", doc.dump());
        // Read again for every row, so a leak is reported against the row that caused it.
        size_t before = world->objectCount();
        std::string msg = loadError("scenes/bad.json");
        // Stops the whole test, not just this row: a bad scene that loaded would have taken Home's
        // place, and the remaining rows would fail for the wrong reason.
        ASSERT_FALSE(msg.empty());
        EXPECT_NE(msg.find("bad.json"), std::string::npos) << msg;
        for (const auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "want '" << m << "' in: " << msg;
        expectHomeKept(before);
    }
}

// The scene names its instance B1, yet the message must use the prefab's file and the prefab's own
// path, Broken/Part. A bad override is the opposite case: the table above expects the instance's
// name there, as in 'C/Lid/Hinge'.
TEST_F(SceneLoading, BadDataInsideAPrefabNamesThePrefabFile) {
    assets.write("scenes/bad.json", R"({"objects": [{"prefab": "Broken", "name": "B1"}]})");
    size_t before = world->objectCount();
    std::string msg = loadError("scenes/bad.json");
    EXPECT_NE(msg.find("Broken.json"), std::string::npos) << msg;
    EXPECT_NE(msg.find("object 'Broken/Part'"), std::string::npos) << msg;
    EXPECT_NE(msg.find("field 'wobble'"), std::string::npos) << msg;
    expectHomeKept(before);
}

TEST_F(SceneLoading, BadFiles) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        std::vector<std::string> mentions;
    };
    // Well-formed JSON that is only too deep: the 70 arrays sit inside five enclosing levels,
    // which makes 75 against a limit of 64.
    std::string deep = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "items": )" +
                       std::string(70, '[') + std::string(70, ']') + "}]}]}";
    // L0 is the innermost object and the loop wraps it 29 times, giving 30 nested objects. Each
    // wrap costs two JSON levels, so L0 lies at level 3 + 2 * 29 = 61. That stays within the 64 of
    // the parser, so the limit on objects is the one that trips; 32 objects would reach 65 and
    // trip the parser first.
    std::string tooManyLevels = R"({"name": "L0"})";
    for (int i = 1; i < 30; ++i)
        tooManyLevels = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + tooManyLevels + "]}";
    tooManyLevels = R"({"objects": [)" + tooManyLevels + "]}";
    // The rows hold raw pointers into `deep` and `tooManyLevels`, so both strings must stay alive
    // and unchanged until the loop ends.
    const std::vector<Case> cases = {
        {"file missing", nullptr, {"scenes/bad.json", "not found"}},
        {"not JSON", "{objects: [", {"bad.json", "not valid JSON"}},
        {"JSON nested deeper than 64", deep.c_str(), {"bad.json", "nesting deeper than 64"}},
        {"objects nested too deep", tooManyLevels.c_str(), {"bad.json", "nested deeper than"}},
        {"not an object", "[1, 2]", {"bad.json", "\"objects\""}},
        {"unknown top-level key", R"({"objects": [], "extra": 1})", {"bad.json", "unknown key 'extra'"}},
        {"no objects", R"({"name": "x"})", {"bad.json", "missing array \"objects\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's file, so a row with null text really finds none wherever it
        // stands in the table. Removing a file that does not exist is not an error.
        std::filesystem::remove(assets.root() / "scenes/bad.json");
        if (c.text) assets.write("scenes/bad.json", c.text);
        size_t before = world->objectCount();
        std::string msg = loadError("scenes/bad.json");
        // An empty message needs no check of its own: every row has at least one fragment, which
        // an empty string cannot contain.
        for (const auto& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << "want '" << m << "' in: " << msg;
        expectHomeKept(before);
    }
}

TEST_F(SceneLoading, JsonDepthLimitIsSixtyFourLevels) {
    auto nested = [](int n) {
        return std::string(static_cast<size_t>(n), '[') + std::string(static_cast<size_t>(n), ']');
    };
    // The limit is inclusive: 64 levels pass, and 65 fail below.
    EXPECT_NO_THROW(engine::parseJson(nested(64), "ok.json"));
    // Brackets inside strings, escaped quotes among them, are text, not nesting.
    const std::string inStrings = "[\"" + nested(70) + "\\\"" + nested(70) + "\"]";
    // 140 brackets, one quote and 140 brackets make 281 characters, since the escape becomes a
    // single quote. A depth count that took the escaped quote for the end of the string would see
    // the second 70 as nesting and throw.
    EXPECT_EQ(engine::parseJson(inStrings, "text.json")[0].get<std::string>().size(), 281u);
    try {
        engine::parseJson(nested(65), "deep.json");
        // Reached only if nothing was thrown; without it, an accepted document would pass the test
        // silently.
        ADD_FAILURE() << "65 levels were accepted";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("deep.json"), std::string::npos) << e.what();
    }
}

TEST_F(SceneLoading, AFailedRequestedLoadLogsOneLineAndKeepsTheScene) {
    // New is valid and comes first, so the failure in Worse must also discard an object that was
    // already described correctly.
    assets.write("scenes/bad.json", R"({"objects": [{"name": "New", "components": [{"type": "Probe"}]},
                                                    {"name": "Worse", "components": [{"type": "Probe", "count": "x"}]}]})");
    size_t before = world->objectCount();
    // Tracks this very object. Finding "Home" by path would also succeed if the scene had been
    // thrown away and loaded again.
    Ref<GameObject> home(&obj("Home"));
    log.clear();
    journal.clear();
    world->loadScene("Bad");
    world->step(0.02f);
    EXPECT_EQ(errorLines(), 1) << allLog();
    EXPECT_EQ(log.lines().size(), 1u) << allLog();
    EXPECT_NE(allLog().find("bad.json"), std::string::npos) << allLog();
    EXPECT_NE(allLog().find("object 'Worse'"), std::string::npos) << allLog();
    EXPECT_NE(allLog().find("field 'count'"), std::string::npos) << allLog();
    EXPECT_TRUE(home);
    EXPECT_EQ(world->findPath("New"), nullptr);
    expectHomeKept(before);
    // The old scene kept running through the frame, and nothing of the new one woke.
    EXPECT_EQ(journal, (Lines{"Home.Fixed", "Home.Update", "Home.Late"}));
    // A failed request is used up, not left waiting to be tried again in the next frame.
    EXPECT_FALSE(world->sceneLoadPending());
    EXPECT_NE(world->loadFailure().find("field 'count'"), std::string::npos) << "the failure is kept for callers";

    log.clear();
    // Index 7 is past the two entries of the build list and "Nowhere" is not among their names.
    // Both requests come before one step, and each must still log its own error.
    world->loadScene(7);
    world->loadScene("Nowhere");
    world->step(0.02f);
    EXPECT_EQ(errorLines(), 2) << allLog();
    expectHomeKept(before);

    // A load that arrives clears the failure.
    world->loadScene("Home");
    world->step(0.02f);
    EXPECT_EQ(world->loadFailure(), "");
}

TEST_F(SceneLoading, TheLintBuildsAndDiscards) {
    size_t before = world->objectCount();
    journal.clear();
    // Truck contains a Crate, so the check has to build a prefab inside a prefab as well.
    assets.write("scenes/good.json", R"({"objects": [{"prefab": "Truck"}, {"name": "Other"}]})");
    engine::SceneLoader(*world).checkScene(assets.root() / "scenes/good.json");
    engine::SceneLoader(*world).checkPrefab("Crate");
    EXPECT_EQ(world->objectCount(), before);
    // Here the error reaches the caller as an exception, whereas instantiatePrefab logs it and
    // returns null.
    EXPECT_THROW(engine::SceneLoader(*world).checkPrefab("Broken"), engine::LoadError);
    EXPECT_EQ(world->objectCount(), before);
    EXPECT_TRUE(journal.empty()) << "dormant objects get no callbacks";
}

// --- prefab instances ---------------------------------------------------------------------------

TEST_F(SceneLoading, PrefabInstancesWithOverridesAndRelativeReferences) {
    // Override keys such as "Lid/Hinge" and "." count from the instance's root, but the references
    // inside an override are scene paths: "Shelf", "A/Lid", "B". B is listed after A, so
    // references can resolve only once the later objects exist. The Truck entry gives no name and
    // takes the prefab's.
    assets.write("scenes/crates.json", R"({"objects": [
        {"name": "Shelf"},
        {"prefab": "Crate", "name": "A", "position": [1, 0, 0], "tag": "Box",
         "overrides": {"Lid/Hinge": {"Probe": {"speed": 5}},
                       ".": {"Probe": {"text": "a", "target": null, "items": ["Shelf", "A/Lid", "B"]}}}},
        {"prefab": "Crate", "name": "B", "children": [{"name": "Extra"}]},
        {"prefab": "Truck"}]})");
    world->loadSceneFileNow("scenes/crates.json");
    GameObject& a = obj("A");
    GameObject& b = obj("B");
    Probe& pa = *a.GetComponent<Probe>();
    Probe& pb = *b.GetComponent<Probe>();

    EXPECT_EQ(a.transform().position(), engine::Vec3(1, 0, 0));
    EXPECT_EQ(a.tag(), "Box");
    EXPECT_EQ(b.tag(), "Untagged");
    EXPECT_FLOAT_EQ(probe("A/Lid/Hinge").speed, 5);
    EXPECT_FLOAT_EQ(probe("B/Lid/Hinge").speed, 2);
    // The override for "." does not mention speed, so the prefab's 1 stays: overrides apply field
    // by field, not to the whole component.
    EXPECT_FLOAT_EQ(pa.speed, 1);

    // Overrides replace what the prefab set, references included.
    EXPECT_EQ(pa.text, "a");
    EXPECT_FALSE(pa.target);
    // An overridden array replaces the prefab's array; appending would give 2 + 3 = 5 items.
    ASSERT_EQ(pa.items.size(), 3u);
    EXPECT_EQ(pa.items[0].get(), &obj("Shelf"));
    EXPECT_EQ(pa.items[1].get(), &obj("A/Lid"));
    EXPECT_EQ(pa.items[2].get(), &b);
    EXPECT_EQ(pa.buddy.get(), &pa);

    // Each instance's references point into that instance.
    EXPECT_EQ(pb.target.get(), &obj("B/Lid/Hinge"));
    EXPECT_EQ(pb.buddy.get(), &pb);
    ASSERT_EQ(pb.items.size(), 2u);
    EXPECT_EQ(pb.items[0].get(), &obj("B/Lid"));
    EXPECT_EQ(pb.items[1].get(), &obj("B/Lid/Hinge"));
    EXPECT_EQ(probe("B/Lid/Hinge").target.get(), &b);
    EXPECT_EQ(probe("A/Lid/Hinge").target.get(), &a);
    EXPECT_NE(world->findPath("B/Extra"), nullptr);

    // A prefab inside a prefab: both resolve against their own root.
    EXPECT_EQ(probe("Truck").target.get(), &obj("Truck/Cargo/Lid"));
    // Cargo is the Crate instance under another name, so Crate's "Lid/Hinge" starts at Cargo while
    // Truck's own "Cargo/Lid" starts at Truck.
    EXPECT_EQ(probe("Truck/Cargo").target.get(), &obj("Truck/Cargo/Lid/Hinge"));
    EXPECT_EQ(probe("Truck/Cargo/Lid/Hinge").target.get(), &obj("Truck/Cargo"));
    EXPECT_EQ(obj("Truck/Cargo").transform().localPosition(), engine::Vec3(0, 1, 0));
}

TEST_F(SceneLoading, SpawningAPrefabAtRunTime) {
    journal.clear();
    GameObject* crate = world->instantiatePrefab("Crate");
    ASSERT_NE(crate, nullptr);
    // Awake and OnEnable have run by the time the call returns, parent before child, and Start has
    // not. Lid has no Probe and so leaves no lines.
    EXPECT_EQ(journal, (Lines{"Crate.Awake", "Crate.OnEnable", "Hinge.Awake", "Hinge.OnEnable"}));
    EXPECT_EQ(crate->GetComponent<Probe>()->target.get(), &crate->transform().Find("Lid/Hinge")->gameObject());
    GameObject* second = world->instantiatePrefab("Crate");
    ASSERT_NE(second, nullptr);
    // Both roots are called Crate, so the expected object is looked up from the returned pointer
    // and not by a world path.
    EXPECT_EQ(second->GetComponent<Probe>()->target.get(), &second->transform().Find("Lid/Hinge")->gameObject());

    size_t before = world->objectCount();
    log.clear();
    // Three failures with the same result, null and one error each: a prefab with no file, one
    // with bad content, and a name that leads out of the resources folder to a file that does
    // exist.
    EXPECT_EQ(world->instantiatePrefab("Ghost"), nullptr);
    EXPECT_EQ(world->instantiatePrefab("Broken"), nullptr);
    EXPECT_EQ(world->instantiatePrefab("../scenes/home"), nullptr);
    EXPECT_EQ(errorLines(), 3) << allLog();
    EXPECT_EQ(world->objectCount(), before);
}

} // namespace
} // namespace coretest
