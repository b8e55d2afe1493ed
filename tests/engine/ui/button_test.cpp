// Hit-testing and buttons: which object a pointer reaches, clicks and their bindings.

#include "engine/core/json.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

// Two overlapping 200 x 100 buttons, a child label on the first, a full-screen panel (inactive
// at first) and a text label over everything. Canvas units are pixels (scale 1).
//   A: (100,100)-(300,200)   B: (250,150)-(450,250), later sibling   A/Label: (100,100)-(160,130)
const char* kScene = R"({"objects":[
  {"name":"Target","components":[{"type":"UiProbe"}]},
  {"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],"children":[
    {"name":"A","components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[100,100],"sizeDelta":[200,100]},
        {"type":"Image"},
        {"type":"Button","onClick":[{"target":"Target","component":"UiProbe","method":"say","arg":"A"}]}],
      "children":[{"name":"Label","components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"sizeDelta":[60,30]},
        {"type":"Image"}]}]},
    {"name":"B","components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"anchoredPosition":[250,150],"sizeDelta":[200,100]},
        {"type":"Button","onClick":[{"target":"Target","component":"UiProbe","method":"say","arg":"B"}]}]},
    {"name":"Panel","active":false,"components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Image"}]},
    {"name":"Caption","components":[
        {"type":"UIRect","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"Text","text":"hello"}]}
  ]}]})";

// Each test starts from a fresh load of kScene that has already been through one frame. The
// accessors are public because the case tables below reach them through a Buttons reference in
// plain lambdas, where protected members of the base could not be used.
class Buttons : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        load(kScene);
        frame();
    }

public:
    // Looks the button up by path on each call and also finds it while it or its canvas is
    // inactive, which the undo steps of the tests rely on.
    Button& a() { return comp<Button>("C/A"); }
    Button& b() { return comp<Button>("C/B"); }
    // Canvas points with y growing upwards. (120,180) is in A above its label and left of B;
    // (275,175) is in both, as A ends at x 300 and B starts at x 250; (400,230) is past A;
    // (110,110) is on the label; (900,500) is on neither button, though the caption spans it.
    const Vec2 onlyA{120, 180}, overlap{275, 175}, onlyB{400, 230}, onLabel{110, 110}, nowhere{900, 500};
};

TEST_F(Buttons, TheTopmostTargetTakesThePointer) {
    EXPECT_EQ(ui().handlerAt(w, onlyA), &a());
    EXPECT_EQ(ui().handlerAt(w, onlyB), &b());
    EXPECT_EQ(ui().handlerAt(w, overlap), &b()) << "the later sibling is drawn on top";
    // topmostAt gives the object that is hit, while handlerAt climbs from it to the button that
    // will answer. The label has no Button of its own, so the two differ here.
    EXPECT_EQ(ui().topmostAt(w, onLabel), &obj("C/A/Label")) << "a child is drawn above its parent";
    EXPECT_EQ(ui().handlerAt(w, onLabel), &a()) << "a press on a child reaches the button above it";
    EXPECT_EQ(ui().handlerAt(w, nowhere), nullptr);

    // The caption's text is no hit target, but an active panel hides everything beneath it.
    obj("C/Panel").SetActive(true);
    // The panel comes after A and B and stretches over the canvas. It has an Image but no Button,
    // so it is the object hit and nothing handles the press: the search goes up to parents, not on
    // to what lies beneath.
    EXPECT_EQ(ui().topmostAt(w, onlyA), &obj("C/Panel"));
    EXPECT_EQ(ui().handlerAt(w, onlyA), nullptr);
    tap(onlyA);
    EXPECT_TRUE(UiProbe::calls.empty());
}

TEST_F(Buttons, CanvasesStackBySortOrderNotCreationOrder) {
    // This adds to the scene already loaded, so A is still there. The new canvas is created later
    // but has the lower sort order, which sets the two rules against each other.
    load(R"({"objects":[{"name":"Over","components":[{"type":"Canvas","sortOrder":-1}],"children":[
        {"name":"Cover","components":[{"type":"UIRect","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
                                      {"type":"Image"}]}]}]})");
    EXPECT_EQ(ui().handlerAt(w, onlyA), &a()) << "the later canvas sorts below";
    // No frame runs between the change and the next query, so the new order must count at once.
    comp<Canvas>("Over").sortOrder = 1;
    EXPECT_EQ(ui().topmostAt(w, onlyA), &obj("Over/Cover"));
}

TEST_F(Buttons, PressAndReleaseOverTheButtonClicksOnce) {
    press(overlap);
    EXPECT_TRUE(b().pressed());
    EXPECT_TRUE(UiProbe::calls.empty()) << "a click happens on release";
    // The pointer moves to (280,180), still inside both buttons, so a small movement while held
    // must not cancel the click.
    moveTo(overlap + Vec2(5, 5));
    release(overlap + Vec2(5, 5));
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"say(B)"});
    EXPECT_FALSE(b().pressed());
    // A further frame without input must not repeat the click.
    frame();
    EXPECT_EQ(UiProbe::calls.size(), 1u);

    // A tap that begins and ends between two frames is still a click.
    in().setPointer(onlyA);
    in().setPointerButton(0, true);
    in().setPointerButton(0, false);
    frame();
    EXPECT_EQ(UiProbe::calls.back(), "say(A)");
}

TEST_F(Buttons, ReleasingAwayFromThePressedButtonDoesNotClick) {
    // Three pairs that each break one condition: released off the button, pressed off the button,
    // and released on another button. A click needs press and release on the same one.
    press(onlyA);
    release(nowhere);
    press(nowhere);
    release(onlyA);
    press(onlyA);
    release(onlyB); // another button under the release point does not count either
    EXPECT_TRUE(UiProbe::calls.empty());
}

TEST_F(Buttons, InactiveDisabledOrNonInteractableButtonsIgnoreTapsAndClicks) {
    struct Case {
        const char* name;
        void (*make)(Buttons&); // puts button A out of action
        // Undoing the change and clicking again proves that the button was silent because of that
        // change and not because the case broke it.
        void (*undo)(Buttons&);
    };
    // clang-format off
    const Case cases[] = {
        {"not interactable", [](Buttons& t) { t.a().interactable = false; }, [](Buttons& t) { t.a().interactable = true; }},
        {"component disabled", [](Buttons& t) { t.a().setEnabled(false); }, [](Buttons& t) { t.a().setEnabled(true); }},
        {"object inactive", [](Buttons& t) { t.obj("C/A").SetActive(false); }, [](Buttons& t) { t.obj("C/A").SetActive(true); }},
        {"canvas inactive", [](Buttons& t) { t.obj("C").SetActive(false); }, [](Buttons& t) { t.obj("C").SetActive(true); }},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*this);
        tap(onlyA);
        // Taps go through the pointer, and the two calls go straight to the button. All three ways
        // must respect the same conditions, and UiSystem::click also tells the caller whether it
        // clicked.
        EXPECT_FALSE(UiSystem::click(a()));
        a().click();
        EXPECT_TRUE(UiProbe::calls.empty());
        c.undo(*this);
        EXPECT_TRUE(UiSystem::click(a()));
        EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"say(A)"});
        // The record is static and shared by all cases, so it has to be emptied before the next
        // one expects it to be empty.
        UiProbe::calls.clear();
    }
}

TEST_F(Buttons, AButtonSwitchedOffWhileHeldDoesNotClickOnRelease) {
    press(onlyA);
    // First way: the button is off at the moment of release. It is switched on again only
    // afterwards, for the second press.
    a().interactable = false;
    release(onlyA);
    a().interactable = true;
    press(onlyA);
    obj("C/A").SetActive(false);
    // Second way: this frame lets the UI see the inactive object. By the time of the release A is
    // active again under the pointer, so only a press dropped in between prevents a click.
    frame();
    obj("C/A").SetActive(true);
    release(onlyA);
    EXPECT_TRUE(UiProbe::calls.empty());
    EXPECT_FALSE(a().pressed());
}

TEST_F(Buttons, ReleaseAllCancelsAPressInsteadOfClicking) {
    press(onlyA);
    in().releaseAll(); // focus lost
    frame();
    // The real release arrives after the press was cancelled, with the pointer still over A. It
    // must not be taken as the end of a tap.
    in().setPointerButton(0, false);
    frame();
    EXPECT_TRUE(UiProbe::calls.empty());
    EXPECT_FALSE(a().pressed());
}

// --- the platform's ads and screens over the UI --------------------------------------------------

/// Puts overlays up the way an ad network would and hears what the player did to them.
struct OverlayProbe : OverlayOwner {
    int clicks = 0, ends = 0;
    void overlayEnded(uint32_t, OverlayEnd) override { ++ends; }
    void overlayClicked(uint32_t) override { ++clicks; }
};

// Closable, so that the test below has a close box to tap.
PlatformOverlay fullScreenAd() {
    PlatformOverlay o;
    o.kind = OverlayKind::Interstitial;
    o.closable = true;
    return o;
}

TEST_F(Buttons, AFullScreenAdTakesEveryTapUntilItCloses) {
    // A button under the ad's close box: the tap that closes the ad must not reach it either.
    load(R"({"objects":[{"name":"Top","components":[{"type":"Canvas","referenceResolution":[1280,720]}],"children":[
        {"name":"Corner","components":[
            {"type":"UIRect","anchorMin":[1,1],"anchorMax":[1,1],"pivot":[1,1],"sizeDelta":[200,200]},{"type":"Image"},
            {"type":"Button","onClick":[{"target":"Target","component":"UiProbe","method":"say","arg":"corner"}]}]}]}]})");
    frame();
    PlatformOverlays& overlays = *w.service<PlatformOverlays>();
    OverlayProbe owner;
    const uint32_t id = overlays.add(fullScreenAd(), owner);
    // The box is asked for rather than written down as numbers, so the test follows the place
    // where the overlay code puts it. Its centre is the point tapped.
    const OverlayRect box = PlatformOverlays::closeBox(*overlays.find(id));
    const Vec2 onBox{box.x + box.w / 2, box.y + box.h / 2};
    // Guards the test's premise. The corner button covers x 1080 to 1280 and y 520 to 720, and if
    // the close box lay elsewhere, the later check that nothing was clicked would pass without
    // proving anything. The ad is already up here, so handlerAt looks only at the UI and not at
    // overlays.
    ASSERT_EQ(ui().handlerAt(w, onBox), &comp<Button>("Top/Corner")) << "the fixture puts a button under the box";

    tap(onlyA);
    tap(overlap);
    EXPECT_TRUE(UiProbe::calls.empty()) << "nothing under the ad is clicked";
    EXPECT_FALSE(a().pressed());
    // A tap on the ad counts as one click for its owner, so taps on A and on the overlap make two.
    EXPECT_EQ(owner.clicks, 2) << "the ad took both taps";
    ASSERT_NE(overlays.find(id), nullptr) << "a tap on the ad does not close it";

    tap(onBox);
    EXPECT_EQ(overlays.find(id), nullptr) << "the close box closes it";
    EXPECT_TRUE(UiProbe::calls.empty()) << "the closing tap reaches nothing under the ad";

    tap(onlyA);
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"say(A)"}) << "with the ad gone, taps reach the UI again";
}

TEST_F(Buttons, APressHeldWhenAnAdOpensIsCancelledAndABannerTakesOnlyItsOwnArea) {
    PlatformOverlays& overlays = *w.service<PlatformOverlays>();
    OverlayProbe owner;
    press(onlyA);
    const uint32_t id = overlays.add(fullScreenAd(), owner);
    // The press is dropped in the frame that first sees the ad, not at the release.
    frame();
    EXPECT_FALSE(a().pressed()) << "the ad took the pointer";
    overlays.remove(id);
    // The ad is gone and the pointer is still over A, so only the earlier cancelling keeps this
    // from being a click.
    release(onlyA);
    EXPECT_TRUE(UiProbe::calls.empty()) << "a release after the ad went is no click";

    // A banner strip clear of the buttons (x 500..900, y 100..150) takes the taps on it (the
    // screen-wide caption goes first: a banner keeps off texts too).
    obj("C/Caption").SetActive(false);
    PlatformOverlay banner;
    banner.kind = OverlayKind::Banner;
    // This placement counts y down from the top, while canvas points count it up from the bottom.
    // With a height of 720, y 570 and a strip 50 high cover 570 to 620 from the top, which is 150
    // down to 100 in canvas units.
    banner.placement.mode = OverlayPlacement::Mode::FromTopLeft;
    banner.placement.width = 400;
    banner.placement.height = 50;
    banner.placement.x = 500;
    banner.placement.y = 720 - 150;
    const uint32_t strip = overlays.add(banner, owner);
    tap({600, 120});
    EXPECT_TRUE(UiProbe::calls.empty()) << "a tap on the banner is the banner's";
    // The same owner served the full-screen ad, but that ad was never tapped, so this one click is
    // the banner's.
    EXPECT_EQ(owner.clicks, 1);

    // Moved across the lower part of button A (y 100..150), it would cover a control: it is held
    // back, and the whole button answers.
    banner.placement.x = 0;
    overlays.place(strip, banner.placement);
    // The frame after the move is where the overlap must have been noticed. The overlay still
    // exists and is only marked as held.
    frame();
    EXPECT_TRUE(overlays.find(strip)->held);
    // This point is inside the requested strip and the next one is above it. Both must reach A,
    // and the owner's count stays at 1.
    tap({120, 120});
    EXPECT_EQ(owner.clicks, 1);
    tap({120, 180});
    EXPECT_EQ(UiProbe::calls, (std::vector<std::string>{"say(A)", "say(A)"})) << "the button answers under it";
}

TEST_F(Buttons, BindingsPassTheirArgumentAndRunInOrder) {
    struct Case {
        const char* method;
        MethodArg arg;
        const char* expect;
    };
    // clang-format off
    const Case cases[] = {
        // method  argument                 recorded call
        {"hit",    {},                      "hit()"},
        {"say",    std::string("pause"),    "say(pause)"},
        {"num",    3,                       "num(3)"},
        {"num",    4.0f,                    "num(4)"},
        {"real",   2,                       "real(2.000000)"},
        {"real",   0.5f,                    "real(0.500000)"},
        {"flag",   true,                    "flag(true)"},
    };
    // clang-format on
    Button& btn = a();
    // Removes the binding that came with the scene, so the record holds just the calls listed
    // above.
    btn.onClick.clear();
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // All the cases go into one list and a single click runs them, which checks the order as
        // well as the arguments. The numbers cross over both ways: 4.0f reaches the int method as
        // 4, and 2 reaches the float method as 2.000000.
        btn.onClick.push_back({Ref<GameObject>(&obj("Target")), "UiProbe", c.method, c.arg});
        expected.push_back(c.expect);
    }
    EXPECT_TRUE(UiSystem::click(btn));
    EXPECT_EQ(UiProbe::calls, expected);
}

TEST_F(Buttons, ABadBindingLogsOneErrorAndTheOthersStillRun) {
    Button& btn = a();
    Ref<GameObject> target(&obj("Target"));
    // Set from code, these bindings do not pass through the checks made on scene data, so the
    // faults come to light only at the click. The good one stands last to show that the others do
    // not stop the run.
    btn.onClick = {{target, "UiProbe", "noSuchMethod", {}},
                   {Ref<GameObject>(&obj("C/B")), "UiProbe", "hit", {}}, // B has no UiProbe
                   {target, "UiProbe", "hit", {}}};
    LogCapture log;
    // The click counts as done even though two of its bindings failed.
    EXPECT_TRUE(UiSystem::click(btn));
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"hit()"});
    // One error for each of the two bad bindings and none for the good one.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(linesWith(log, "noSuchMethod"), 1);
    EXPECT_EQ(linesWith(log, "'C/B' has no component 'UiProbe'"), 1);
    for (const auto& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Error);

    // A destroyed target is skipped without a word.
    log.clear();
    UiProbe::calls.clear();
    // Two of the three bindings point at this object. The one on B still has a living target and
    // may log again, so the check below counts only lines about the missing method.
    w.destroy(obj("Target"));
    frame();
    EXPECT_TRUE(UiSystem::click(btn));
    EXPECT_TRUE(UiProbe::calls.empty());
    EXPECT_EQ(linesWith(log, "noSuchMethod"), 0);
}

TEST_F(Buttons, ABindingMayHideItsOwnButtonAndTheRestStillRuns) {
    Button& btn = a();
    // The first binding makes the button inactive in the middle of its own click. Whether it may
    // be clicked is settled before the list starts, so the second binding must still run.
    btn.onClick = {{Ref<GameObject>(&obj("C/A")), "GameObject", "SetActive", false},
                   {Ref<GameObject>(&obj("Target")), "UiProbe", "hit", {}}};
    tap(onlyA);
    EXPECT_FALSE(obj("C/A").activeSelf());
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"hit()"});
}

// --- scene data --------------------------------------------------------------------------------

struct BadBinding {
    const char* name;
    const char* binding; // the onClick entry
    const char* expect;  // part of the one load message
};

// Starts without kScene, since each test brings its own small scene.
class BindingData : public UiWorld {};

TEST_F(BindingData, BadBindingsStopTheLoadWithAMessageNamingTheField) {
    // clang-format off
    const BadBinding cases[] = {
        {"unknown type", R"({"target":"T","component":"NoSuchType","method":"hit"})", "unknown component type 'NoSuchType'"},
        {"unknown method", R"({"target":"T","component":"UiProbe","method":"nope"})", "UiProbe has no method 'nope'"},
        {"wrong argument", R"({"target":"T","component":"UiProbe","method":"num","arg":"x"})", "UiProbe.num takes an int"},
        {"argument to none", R"({"target":"T","component":"UiProbe","method":"hit","arg":1})", "UiProbe.hit takes no argument"},
        {"missing target", R"({"target":"Nope","component":"UiProbe","method":"hit"})", "no object at path 'Nope'"},
        {"target lacks it", R"({"target":"C","component":"UiProbe","method":"hit"})", "binding target 'C' has no UiProbe"},
        {"no method key", R"({"target":"T","component":"UiProbe"})", "non-empty string \"method\""},
        {"stray key", R"({"target":"T","component":"UiProbe","method":"hit","args":1})", "unknown key 'args'"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The binding becomes the only entry of the button on C, so each message must name 'C' and
        // onClick[0]. T has the probe and C has none, which lets one scene serve both the wrong
        // target and the missing component.
        std::string scene = R"({"objects":[{"name":"T","components":[{"type":"UiProbe"}]},
            {"name":"C","components":[{"type":"Canvas"},{"type":"Button","onClick":[)" +
                            std::string(c.binding) + "]}]}]}";
        try {
            // The name given here stands for the scene's file and must come back in the message.
            w.addSceneJson(Json::parse(scene), "menu.json");
            // Reached only when nothing was thrown, which means that a bad binding was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.expect), std::string::npos) << msg;
            EXPECT_NE(msg.find("menu.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find("'C'"), std::string::npos) << msg;
            EXPECT_NE(msg.find("onClick[0]"), std::string::npos) << msg;
        }
    }
    // All cases load into the same world, so an object left by any of the failed loads would be
    // found here.
    EXPECT_EQ(w.findPath("C"), nullptr) << "a failed load leaves nothing behind";
}

TEST_F(BindingData, ASceneBindingSurvivesACopyAndPointsIntoTheCopy) {
    load(R"({"objects":[{"name":"Menu","children":[
        {"name":"T","components":[{"type":"UiProbe"}]},
        {"name":"Btn","components":[{"type":"Button","onClick":[{"target":"Menu/T","component":"UiProbe","method":"num","arg":7}]}]}]}]})");
    // The scene names the target by the path "Menu/T", which belongs to the original. The copy has
    // its own T, and its binding must lead there.
    GameObject* copy = w.instantiate(obj("Menu"));
    ASSERT_NE(copy, nullptr);
    Button* btn = copy->transform().Find("Btn")->gameObject().GetComponent<Button>();
    ASSERT_EQ(btn->onClick.size(), 1u);
    // Compared by identity, because the recorded calls are shared by all probes: "num(7)" alone
    // would not tell which T was called.
    EXPECT_EQ(btn->onClick[0].target.get(), &copy->transform().Find("T")->gameObject());
    EXPECT_TRUE(UiSystem::click(*btn));
    EXPECT_EQ(UiProbe::calls, std::vector<std::string>{"num(7)"});
}

} // namespace
} // namespace uitest
