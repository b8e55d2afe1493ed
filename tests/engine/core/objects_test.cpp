// Objects: destruction, finds, handles, statics, objects kept across loads, spawned copies.

#include "core_fixture.h"
#include "engine/core/json.h"

namespace coretest {
namespace {

// Drives a live world and checks what objects, handles and statics do at exact points of a frame.
// Most tests load a small JSON scene, act on the world, then compare either its state or the
// journal that Probe components write. Awake and OnEnable are written while a scene loads, so
// tests that compare journals clear it just before the step they care about. destroy() only marks
// its target and a later step() removes it, which is why handles are held across the step to see
// when the target goes.
class Objects : public CoreTest {
protected:
    // Reduces a find result to names, so that content and order are compared in one check.
    Lines names(const std::vector<GameObject*>& objs) {
        Lines out;
        for (auto* o : objs) out.push_back(o->name());
        return out;
    }
};

// --- destruction -------------------------------------------------------------------------------

TEST_F(Objects, DestroyWithDelayOnScaledTime) {
    add(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
    world->step(0.02f);
    Ref<GameObject> a(&obj("A"));
    world->destroy(*a, 0.1f); // due at 0.12
    // The clock stood at 0.02 when destroy() was called, so four steps bring it to 0.10, one frame
    // short of the 0.12 at which the object is due.
    for (int i = 1; i <= 4; ++i) world->step(0.02f);
    ASSERT_TRUE(a);
    EXPECT_TRUE(world->findPath("A")->activeInHierarchy());
    world->time().timeScale = 0;
    // Fifty frames are a full second of unscaled time, ten times the delay, so a timer running on
    // real time would fail here.
    for (int i = 0; i < 50; ++i) world->step(0.02f);
    ASSERT_TRUE(a) << "a frozen clock holds the delay";
    world->time().timeScale = 1;
    journal.clear();
    world->step(0.02f);
    EXPECT_FALSE(a);
    // The delay runs out during this frame, so the object still gets its fixed, normal and late
    // updates, and is taken down after them.
    EXPECT_EQ(journal, (Lines{"A.Fixed", "A.Update", "A.Late", "A.OnDisable", "A.OnDestroy"}));
}

// Immediate destruction does all its work inside the call: callbacks, handles, object count, tag
// index and roots are checked before any step. Children go before their parent, so P can still
// rely on itself being whole while C shuts down.
TEST_F(Objects, DestroyImmediate) {
    add(R"({"objects": [{"name": "P", "tag": "T", "components": [{"type": "Probe"}],
                         "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})");
    size_t before = world->objectCount();
    Ref<GameObject> p(&obj("P"));
    Ref<Probe> c(&probe("P/C"));
    journal.clear();
    world->destroyImmediate(*p);
    EXPECT_EQ(journal, (Lines{"C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_EQ(world->objectCount(), before - 2);
    EXPECT_EQ(world->findWithTag("T"), nullptr);
    EXPECT_EQ(world->findPath("P"), nullptr);
    EXPECT_TRUE(world->roots().empty());
    // No frame has run since the load, so both probes were still waiting for Start when they were
    // destroyed. This step shows that the wait does not outlive them.
    world->step(0.02f); // nothing left over in the frame's lists
}

TEST_F(Objects, NeverActiveObjectsGoWithoutCallbacks) {
    add(R"({"objects": [{"name": "Off", "active": false, "components": [{"type": "Probe"}]},
                        {"name": "Dis", "components": [{"type": "Probe", "enabled": false}]}]})");
    // Dis wrote its Awake during the load; clearing here leaves only what destruction adds.
    journal.clear();
    world->destroy(obj("Off"));
    world->destroy(obj("Dis"));
    world->step(0.02f);
    // Off never woke: nothing. Dis woke but was never enabled: OnDestroy only.
    EXPECT_EQ(journal, (Lines{"Dis.OnDestroy"}));
}

TEST_F(Objects, DestructionStartedInOnDestroyFinishesThisFrame) {
    add(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]},
                        {"name": "B", "components": [{"type": "Probe"}]}]})");
    Ref<GameObject> b(&obj("B"));
    // The spy runs after every hook of every probe, so it filters on both the object and the hook.
    // It holds b by reference, and testing b first avoids dereferencing an empty handle.
    Probe::spy = [&](Probe& p, std::string_view hook) {
        if (p.who() == "A" && hook == "OnDestroy" && b) world->destroy(*b);
    };
    world->destroy(obj("A"));
    world->step(0.02f);
    // B was marked while A was already being removed. One step has to take both, so removal must
    // go on until no newly marked object is left.
    EXPECT_FALSE(b);
    EXPECT_EQ(world->objectCount(), 0u);
}

TEST_F(Objects, DestroyingAComponentKeepsTheObject) {
    add(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Plain"}]}]})");
    world->step(0.02f);
    journal.clear();
    world->destroy(probe("A"));
    world->destroy(obj("A").transform()); // refused with one error line
    EXPECT_EQ(errorLines(), 1);
    world->step(0.02f);
    // Unlike the delayed case, the probe was marked before the frame began, so no Fixed, Update or
    // Late appears.
    EXPECT_EQ(journal, (Lines{"A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(obj("A").GetComponent<Probe>(), nullptr);
    EXPECT_NE(obj("A").GetComponent<Plain>(), nullptr);
    EXPECT_EQ(world->findObjectOfType<Probe>(), nullptr);
}

// --- finds -------------------------------------------------------------------------------------

TEST_F(Objects, FindsSkipInactiveAndReturnCreationOrder) {
    add(R"({"objects": [{"name": "a", "tag": "T", "components": [{"type": "Probe", "label": "pa"}]},
                        {"name": "b", "tag": "T", "active": false, "components": [{"type": "Probe"}]},
                        {"name": "box", "active": false,
                         "children": [{"name": "d", "tag": "T", "components": [{"type": "Probe"}]}]},
                        {"name": "c", "tag": "T", "components": [{"type": "Probe", "label": "pc"}]},
                        {"name": "a", "tag": "Other"}]})");
    std::vector<GameObject*> all;
    world->findAllWithTag("T", all);
    // Of the four objects tagged T, b is switched off itself and d is hidden by its inactive
    // parent, which leaves a and c.
    EXPECT_EQ(names(all), (Lines{"a", "c"}));
    EXPECT_EQ(world->findWithTag("T")->name(), "a");
    EXPECT_EQ(world->findObjectOfType<Probe>()->who(), "pa");
    EXPECT_EQ(world->find("a")->tag(), "T");
    EXPECT_EQ(world->find("b"), nullptr);
    EXPECT_EQ(world->find("d"), nullptr);
    EXPECT_EQ(world->findWithTag("Nobody"), nullptr);

    // obj() looks up by path, which also reaches inactive objects, while find() does not. That is
    // how b and box can be switched on again below. With this a off, find("a") moves on to the
    // later object of the same name, the one tagged Other.
    obj("a").SetActive(false);
    EXPECT_EQ(world->findWithTag("T")->name(), "c");
    EXPECT_EQ(world->findObjectOfType<Probe>()->who(), "pc");
    EXPECT_EQ(world->find("a")->tag(), "Other");

    obj("box").SetActive(true);
    obj("b").SetActive(true);
    world->findAllWithTag("T", all);
    // The call replaces what the vector held, so the earlier a and c do not linger. d comes before
    // c because the children of box are created before the next root in the file.
    EXPECT_EQ(names(all), (Lines{"b", "d", "c"}));

    // Finds by type go by the object: a disabled component on an active object is found (a
    // controller that starts switched off must still be reachable), one on an inactive one is not.
    probe("b").setEnabled(false);
    std::vector<Component*> probes;
    world->findComponentsOfType(*engine::Registry::typeOf<Probe>(), probes);
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0]->gameObject().name(), "b");
    EXPECT_EQ(probes[1]->gameObject().name(), "d");
    EXPECT_EQ(probes[2]->gameObject().name(), "c");
    obj("b").SetActive(false);
    world->findComponentsOfType(*engine::Registry::typeOf<Probe>(), probes);
    // With b inactive only d and c remain; a has been off since earlier in the test.
    EXPECT_EQ(probes.size(), 2u);
}

// A marked object is still in memory until a step runs, so first stays a valid pointer to compare
// with, yet finds must already pass over it.
TEST_F(Objects, FindsSkipObjectsMarkedForDestruction) {
    add(R"({"objects": [{"name": "a", "tag": "T", "components": [{"type": "Probe"}]},
                        {"name": "a", "tag": "T", "components": [{"type": "Probe", "label": "second"}]}]})");
    GameObject* first = world->find("a");
    world->destroy(*first);
    EXPECT_NE(world->find("a"), first);
    EXPECT_NE(world->findWithTag("T"), first);
    EXPECT_EQ(world->findObjectOfType<Probe>()->who(), "second");
}

TEST_F(Objects, TagIndexFollowsSetTagInCreationOrder) {
    add(R"({"objects": [{"name": "first"}, {"name": "second", "tag": "Way"}, {"name": "third"}]})");
    // Tagged in the order second, third, first, but listed as first, second, third: a late tag
    // takes its place by the object's age, not at the end of the index.
    obj("third").setTag("Way");
    obj("first").setTag("Way");
    std::vector<GameObject*> all;
    world->findAllWithTag("Way", all);
    EXPECT_EQ(names(all), (Lines{"first", "second", "third"}));
    obj("second").setTag("Untagged");
    world->findAllWithTag("Way", all);
    EXPECT_EQ(names(all), (Lines{"first", "third"}));
    EXPECT_TRUE(obj("second").CompareTag("Untagged"));
    // A spawned copy keeps the tag and joins the index after the originals.
    GameObject* copy = world->instantiate(obj("first"));
    world->findAllWithTag("Way", all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back(), copy);
}

// --- handles ------------------------------------------------------------------------------------

TEST_F(Objects, RefsReadEmptyOnceTheTargetIsGone) {
    GameObject& a = world->createObject("A");
    Probe* pa = a.AddComponent<Probe>();
    Ref<GameObject> objRef(&a);
    Ref<Probe> compRef(pa);
    Ref<Component> baseRef = compRef;
    Ref<engine::Transform> tRef(&a.transform());
    // A cast to a type the target does not have gives an empty handle, while casting the base
    // handle back to Probe yields the same component.
    EXPECT_FALSE(compRef.as<Plain>());
    EXPECT_EQ(baseRef.as<Probe>().get(), pa);

    world->destroy(a);
    EXPECT_TRUE(objRef) << "marked objects live until the end of the frame";
    world->step(0.02f);
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(baseRef);
    EXPECT_FALSE(tRef);
    EXPECT_EQ(objRef.get(), nullptr);

    // The freed slot goes to the next object; the old handle still reads empty.
    GameObject& b = world->createObject("B");
    // Both handles now have the same index, so the index alone cannot tell them apart. A handle
    // must compare more than its slot, or old references would silently point at B.
    EXPECT_EQ(Ref<GameObject>(&b).index(), objRef.index());
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(objRef == Ref<GameObject>(&b));
    EXPECT_TRUE(Ref<GameObject>() == nullptr);
}

TEST_F(Objects, FieldReferencesToDestroyedObjectsReadEmpty) {
    // A names B, which comes later in the file, so references can only be resolved once the
    // objects of the scene exist.
    add(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "B", "buddy": "B",
                                                       "items": ["B", "A"]}]},
                        {"name": "B", "components": [{"type": "Probe"}]}]})");
    Probe& a = probe("A");
    ASSERT_TRUE(a.target);
    ASSERT_TRUE(a.buddy);
    world->destroyImmediate(obj("B"));
    EXPECT_FALSE(a.target);
    EXPECT_FALSE(a.buddy);
    // The list keeps its length and order when a target dies. The dead entry reads empty in place,
    // so code that walks such a list has to test each entry.
    EXPECT_FALSE(a.items[0]);
    EXPECT_TRUE(a.items[1]);
}

// --- statics ------------------------------------------------------------------------------------

TEST_F(Objects, StaticsResetToTheirRegisteredDefault) {
    // Statics are looked up by type name and field name joined with a dot.
    const engine::StaticInfo* counter = engine::Registry::get().findStatic("Probe.Counter");
    ASSERT_NE(counter, nullptr);
    Probe::Counter = 99;
    Probe::Motto = "stop";
    EXPECT_EQ(engine::staticValue(*counter), Json(99));
    counter->set(Json(5));
    EXPECT_EQ(Probe::Counter, 5);
    // A value of the wrong kind throws instead of being converted.
    EXPECT_THROW(counter->set(Json("five")), engine::LoadError);
    engine::Registry::get().resetStatics();
    EXPECT_EQ(Probe::Counter, 7);
    EXPECT_EQ(Probe::Motto, "go");
}

// --- scene loads: statics and kept objects --------------------------------------------------------

class SceneSwitch : public Objects {
protected:
    // The files must be written and the assets root and build list set before the load, since
    // index 0 is resolved through the list to a path below that root. Scene two refers to
    // Keeper/Kid, which it does not contain, so it loads properly only if Keeper was kept.
    void SetUp() override {
        assets.write("scenes/one.json", R"({"objects": [
            {"name": "Keeper", "components": [{"type": "Probe"}], "children": [{"name": "Kid"}]},
            {"name": "Local", "tag": "T", "components": [{"type": "Probe"}]}]})");
        assets.write("scenes/two.json", R"({"objects": [
            {"name": "New", "components": [{"type": "Probe", "target": "Keeper/Kid"}]}]})");
        world->setAssetsRoot(assets.root());
        world->setBuildList({"test", {{"One", "scenes/one.json"}, {"Two", "scenes/two.json"}}});
        world->loadSceneNow(0);
    }
    // As a member of the derived fixture it is destroyed before the world in CoreTest, so the
    // folder is already gone when the last objects shut down.
    TempAssets assets;
};

TEST_F(SceneSwitch, KeptObjectsAndStaticsSurviveALoad) {
    world->step(0.02f);
    Ref<GameObject> keeper(&obj("Keeper"));
    Ref<GameObject> local(&obj("Local"));
    world->dontDestroyOnLoad(obj("Keeper/Kid")); // marks the whole root
    EXPECT_TRUE(keeper->keptAcrossLoads());
    Probe::Counter = 42;
    probe("Keeper").Invoke("ping", 0.1f);
    world->destroy(*keeper, 0.2f); // a kept object still goes when its delay ends

    // The request only sets the load pending; the switch happens in the next step. Clearing the
    // journal after it leaves exactly that one frame to compare, in which Keeper neither wakes nor
    // starts again and runs ahead of the newer object in each phase.
    world->loadScene("Two");
    EXPECT_TRUE(world->sceneLoadPending());
    journal.clear();
    world->step(0.02f);
    EXPECT_EQ(world->activeSceneName(), "Two");
    EXPECT_EQ(world->activeSceneIndex(), 1);
    EXPECT_FALSE(local);
    ASSERT_TRUE(keeper);
    EXPECT_NE(world->findPath("Keeper/Kid"), nullptr);
    EXPECT_EQ(Probe::Counter, 42);
    EXPECT_EQ(world->findWithTag("T"), nullptr);
    // The new scene may refer to kept objects.
    EXPECT_EQ(probe("New").target.get(), world->findPath("Keeper/Kid"));
    // Old scene out first, then the new one wakes and starts in the same frame.
    EXPECT_EQ(journal, (Lines{"Local.OnDisable", "Local.OnDestroy", "New.Awake", "New.OnEnable", "New.Start",
                              "Keeper.Fixed", "New.Fixed", "Keeper.Update", "New.Update", "Keeper.Late", "New.Late"}));
    journal.clear();
    // With the loading frame this makes six steps, 0.12 s since the calls, so the 0.1 s Invoke has
    // fired in spite of the scene change. Five more make 0.22 s, past the 0.2 s delay of the
    // destruction.
    for (int i = 0; i < 5; ++i) world->step(0.02f);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Keeper.ping"), journal.end());
    for (int i = 0; i < 5; ++i) world->step(0.02f);
    EXPECT_FALSE(keeper);
}

TEST_F(SceneSwitch, ASceneDoesNotBindToObjectsOfTheSceneItReplaces) {
    // "Local" exists only in the scene being left; a new scene that names it is bad data.
    assets.write("scenes/three.json",
                 R"({"objects": [{"name": "N", "components": [{"type": "Probe", "target": "Local"}]}]})");
    log.clear();
    world->loadSceneFile("scenes/three.json");
    world->step(0.02f);
    // The failed load is reported as one logged error and no exception leaves the step. The checks
    // below show that it is all or nothing: the old scene stays and no part of the new one
    // remains.
    EXPECT_EQ(errorLines(), 1) << allLog();
    EXPECT_NE(allLog().find("no object at path 'Local'"), std::string::npos) << allLog();
    EXPECT_NE(world->findPath("Local"), nullptr);
    EXPECT_EQ(world->findPath("N"), nullptr);
}

// --- spawned copies -----------------------------------------------------------------------------

TEST_F(Objects, InstantiateCopiesFieldsAndRemapsReferencesInsideTheCopy) {
    add(R"({"objects": [
        {"name": "Outside"},
        {"name": "Car", "tag": "Player", "layer": 3, "position": [1, 2, 3], "euler": [0, 90, 0],
         "components": [{"type": "Probe", "speed": 4.5, "count": 3, "text": "hi", "target": "Car/Wheel",
                         "buddy": "Car/Wheel", "items": ["Outside", "Car", "Car/Wheel"]},
                        {"type": "Plain", "enabled": false, "value": 2}],
         "children": [{"name": "Wheel", "position": [0, 0, 1],
                       "components": [{"type": "Probe", "target": "Outside"}]}]}]})");
    // Lets the originals have their Start now, so that only the copies' Starts can show up in the
    // later frame.
    world->step(0.02f);
    GameObject& car = obj("Car");
    journal.clear();
    GameObject* copy = world->instantiate(car, engine::Vec3(10, 0, 0), engine::math::euler(0, 0, 0));
    ASSERT_NE(copy, nullptr);
    // Awake and OnEnable run inside instantiate(), parent before child, while Start waits for the
    // next step. Only the root of the copy gets the name suffix.
    EXPECT_EQ(journal, (Lines{"Car(Clone).Awake", "Car(Clone).OnEnable", "Wheel.Awake", "Wheel.OnEnable"}));
    EXPECT_EQ(copy->name(), "Car(Clone)");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 3);

    auto* p = copy->GetComponent<Probe>();
    GameObject* wheel = &copy->transform().Find("Wheel")->gameObject();
    ASSERT_NE(wheel, &obj("Car/Wheel"));
    EXPECT_FLOAT_EQ(p->speed, 4.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->text, "hi");
    // References to objects inside the copied tree are redirected to their counterparts in the
    // copy, and those to objects outside, such as Outside, keep their target. The list holds both
    // kinds.
    EXPECT_EQ(p->target.get(), wheel);
    EXPECT_EQ(p->buddy.get(), wheel->GetComponent<Probe>());
    ASSERT_EQ(p->items.size(), 3u);
    EXPECT_EQ(p->items[0].get(), &obj("Outside"));
    EXPECT_EQ(p->items[1].get(), copy);
    EXPECT_EQ(p->items[2].get(), wheel);
    EXPECT_EQ(wheel->GetComponent<Probe>()->target.get(), &obj("Outside"));
    EXPECT_FALSE(copy->GetComponent<Plain>()->enabled());
    EXPECT_FLOAT_EQ(copy->GetComponent<Plain>()->value, 2);
    // The given pose replaces the original's: the wheel's local offset (0, 0, 1) lands at (10, 0,
    // 1). Had the car's own 90 degree turn been kept, the offset would lie along x.
    EXPECT_NEAR(glm::distance(wheel->transform().position(), engine::Vec3(10, 0, 1)), 0, 1e-5f);

    journal.clear();
    world->step(0.02f);
    // The original car and wheel write their updates in this frame too, so only the Start lines
    // are picked out.
    Lines starts;
    for (auto& l : journal)
        if (l.ends_with(".Start")) starts.push_back(l);
    EXPECT_EQ(starts, (Lines{"Car(Clone).Start", "Wheel.Start"}));
    // The original is untouched.
    EXPECT_EQ(car.GetComponent<Probe>()->target.get(), &obj("Car/Wheel"));
}

TEST_F(Objects, InstantiateOfAnInactiveOriginalStaysAsleep) {
    add(R"({"objects": [{"name": "Coin", "active": false, "components": [{"type": "Probe"}]}]})");
    journal.clear();
    GameObject* copy = world->instantiate(obj("Coin"));
    EXPECT_TRUE(journal.empty());
    // A copy of a sleeping object wakes at its first activation, inside SetActive and without a
    // step.
    copy->SetActive(true);
    EXPECT_EQ(journal, (Lines{"Coin(Clone).Awake", "Coin(Clone).OnEnable"}));
}

} // namespace
} // namespace coretest
