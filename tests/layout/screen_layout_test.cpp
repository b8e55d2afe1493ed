// Every shipped screen and panel of both flows, laid out at the screen shapes the game supports
// (desktop windows and phones at their pixel ratios, each with the safe area of its shape),
// checked the way a player would look at it: no two texts or controls on top of each other, no
// text spilling out of its rectangle, off the card it is on or onto a card or bar it is not on, nothing off the
// screen, no ad over a control or a text, texts big enough to read, every control a finger's size
// and a finger's gap from the next inside the safe area; and in an upright window only the
// turn-device card.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/input/touch_control.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/audience_network.h"
#include "engine/platform/banner_ad_network.h"
#include "engine/platform/overlays.h"
#include "engine/platform/platform.h"
#include "engine/platform/video_ad_network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/turn_device_screen.h"
#include "engine/ui/ui_system.h"
#include "game/session.h"
#include "menus/Garage.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "menus/LoadingScript.h"
#include "tests/common/test_context.h"
#include "tests/layout/text_metrics.h"
#include "tests/layout/touch_targets.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using layout_test::TextMetrics;

struct Shape {
    int w, h;                                     ///< pixels
    const layout_test::Viewport* phone = nullptr; ///< a phone's CSS size and ratio; null: a desktop window
};
// The landscape shapes from 4:3 to 21:9 as desktop windows, the phones and the tablet, and the
// phone held upright.
const Shape kLandscape[] = {{1280, 720},
                            {2400, 1080},
                            {1024, 768},
                            {2560, 1080},
                            {1480, 720, &layout_test::kPhoneViewports[0]},
                            {2532, 1170, &layout_test::kPhoneViewports[1]},
                            {2402, 1082, &layout_test::kPhoneViewports[2]},
                            {2048, 1536, &layout_test::kPhoneViewports[3]}};
const Shape kPortrait{1080, 2400};

std::string nameOf(const Shape& s) {
    return s.phone ? std::string(s.phone->name) : std::to_string(s.w) + "x" + std::to_string(s.h);
}
constexpr float kMinTextPixels = 14; // at 1280 x 720

/// A screen state to look at: objects switched on or off before the look.
struct Tweak {
    const char* path;
    bool active;
};
struct ExtraState {
    const char* flow;
    const char* scene;
    const char* name;
    std::vector<Tweak> tweaks;
};
const ExtraState kExtraStates[] = {
    {"primary",
     "scene1",
     "flying",
     {{"Canvas/Controls/CarButtons", false},
      {"Canvas/Controls/JoyStick", true},
      {"Canvas/Controls/CarButton", true},
      {"Canvas/Flight", true},
      {"Canvas/StartIns", false},
      {"Canvas/FlyIns", true}}},
    // level 1 just after take-off: the landing hint with its DRIVE button
    {"primary",
     "scene1",
     "landing hint",
     {{"Canvas/StartIns", false},
      {"Canvas/Controls/CarButtons", false},
      {"Canvas/Controls/JoyStick", true},
      {"Canvas/Controls/CarButton", true},
      {"Canvas/Flight", true},
      {"Canvas/BusIns", true}}},
    // level 1 as the nurses have boarded: the take-off hint with its FLY button
    {"primary",
     "scene1",
     "patient aboard",
     {{"Canvas/StartIns", false}, {"Canvas/Controls/FlyButton", true}, {"Canvas/FlyIns", true}}},
    // tilt chosen: GAS, BRAKE and R alone
    {"primary",
     "scene1",
     "tilt",
     {{"Canvas/Controls/CarButtons/Left", false}, {"Canvas/Controls/CarButtons/Right", false}}},
    {"primary", "scene1", "take-off button", {{"Canvas/Controls/FlyButton", true}}},
    {"primary",
     "scene1",
     "steering wheel",
     {{"Canvas/Controls/CarButtons/Left", false},
      {"Canvas/Controls/CarButtons/Right", false},
      {"Canvas/Controls/CarButtons/Wheel", true}}},
    {"alternate",
     "scene1",
     "flying",
     {{"Controls/CarButtons", false},
      {"Controls/JoyStick", true},
      {"Controls/CarButton", true},
      {"Controls/FlyButton", false},
      {"Controls/Throttle", true}}},
    {"alternate",
     "scene1",
     "settings over the pause panel",
     {{"Canvas/PausePanel", true}, {"Canvas/SettingsPanel", true}}},
    {"alternate", "Garage", "balance short", {{"Canvas/Buy2", true}, {"Canvas/NotEnough", true}}},
    {"primary",
     "VehicleSelection",
     "second bus for sale",
     {{"Canvas/SelectButton", false}, {"Canvas/BuyButton", true}}},
};

/// A screen state a player reaches by browsing: `tap` pressed `times` times, then `back` as often.
struct BrowseState {
    const char* flow;
    const char* scene;
    const char* tap;
    const char* back;
    int times;
};
// flow         screen              forward                  back                    taps
const BrowseState kBrowseStates[] = {
    {"primary", "VehicleSelection", "Canvas/NextButton", "Canvas/PrevButton", 1},
    {"alternate", "Garage", "Canvas/NextCarButton", "Canvas/PrevButton", 1},
    {"alternate", "Garage", "Canvas/NextCarButton", "Canvas/PrevButton", 2},
    {"alternate", "Garage", "Canvas/NextCarButton", "Canvas/PrevButton", 3},
    {"alternate", "Garage", "Canvas/NextCarButton", "Canvas/PrevButton", 4},
    {"alternate", "Garage", "Canvas/NextCarButton", "Canvas/PrevButton", 5},
};

/// One thing a player sees: a text (its ink, not its whole rectangle) or a control.
struct Item {
    std::string path;
    Rect box;
    bool control = false;
    const GameObject* object = nullptr;
    bool card = false; ///< an opaque backing (a card, a bar) that texts of other objects must keep off
};

bool overlaps(const Rect& a, const Rect& b) {
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > 1 && h > 1;
}
bool inside(const Rect& a, const Rect& outer) {
    return a.min.x >= outer.min.x - 1 && a.min.y >= outer.min.y - 1 && a.max.x <= outer.max.x + 1 &&
           a.max.y <= outer.max.y + 1;
}
/// `a` is a button or touch control and `b` its caption (a slider's label must stay off its track).
bool isCaptionOf(const GameObject& b, const GameObject& a) {
    if (!a.GetComponent<engine::Button>() && !a.GetComponent<engine::TouchControl>()) return false;
    for (const engine::Transform* t = b.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}
bool isAncestor(const GameObject& a, const GameObject& b) {
    for (const engine::Transform* t = b.transform().parent(); t; t = t->parent())
        if (&t->gameObject() == &a) return true;
    return false;
}
std::string str(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.min.x << "," << r.min.y << " .. " << r.max.x << "," << r.max.y << "]";
    return s.str();
}

class ScreenLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        if (!metrics_.load(error)) loadError_ = error;
    }
    void SetUp() override {
        if (!loadError_.empty()) GTEST_SKIP() << loadError_;
    }

    /// A fresh game of `flow` showing build index `index`, with ads that load at once.
    std::unique_ptr<game::Session> open(const std::string& flow, int index) {
        game::SessionOptions o = test::headlessOptions(flow);
        auto s = std::make_unique<game::Session>(o);
        engine::World& w = s->world();
        w.makeCurrent();
        test::adsLoadAtOnce(w);
        LevelSelection::Levels = 1;
        LevelSelections::CheckLevelStatus = 1;
        Garage::CarStatus = 1;
        // The loading screen's facade first: the screens ask it for their ads.
        if (index != 0) {
            LoadingScript::LeveltoLoad = index;
            s->start(0);
            w.step(0.02f);
        }
        s->start(index);
        return s;
    }

    static void resize(engine::World& w, const Shape& shape) {
        if (shape.phone) layout_test::applyViewport(w, *shape.phone);
        else layout_test::applyDesktop(w, shape.w, shape.h);
    }

    /// What is visible now: everything drawn after the last opaque full-screen cover.
    std::vector<Item> visibleItems(engine::World& w, std::vector<std::string>& problems, bool checkSize) {
        struct Node {
            GameObject* obj;
            engine::UiLayout layout;
        };
        std::vector<Node> nodes;
        w.service<engine::UiSystem>()->visit(w, [&](const engine::UiSystem::Node& n) {
            nodes.push_back({&n.object, n.layout});
        });
        const Rect safe = engine::safeRectOf(w);
        size_t first = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto* img = nodes[i].obj->GetComponent<engine::Image>();
            const Rect& r = nodes[i].layout.rect;
            if (img && img->enabled() && img->color.a >= 0.3f && r.min.x <= safe.min.x && r.min.y <= safe.min.y &&
                r.max.x >= safe.max.x && r.max.y >= safe.max.y)
                first = i;
        }
        std::vector<Item> items;
        for (size_t i = first; i < nodes.size(); ++i) {
            GameObject& o = *nodes[i].obj;
            const Rect& r = nodes[i].layout.rect;
            const bool control = (o.GetComponent<engine::Button>() && o.GetComponent<engine::Button>()->enabled()) ||
                                 o.GetComponent<engine::TouchControl>() || o.GetComponent<engine::Slider>();
            if (control) items.push_back({o.path(), r, true, &o});
            const auto* backing = o.GetComponent<engine::Image>();
            const bool fullScreen =
                r.min.x <= safe.min.x && r.min.y <= safe.min.y && r.max.x >= safe.max.x && r.max.y >= safe.max.y;
            if (!control && backing && backing->enabled() && backing->color.a >= 0.5f && !fullScreen &&
                r.max.x - r.min.x > 1 && r.max.y - r.min.y > 1)
                items.push_back({o.path(), r, false, &o, true});
            const auto* t = o.GetComponent<engine::Text>();
            if (!t || !t->enabled() || t->text.empty() || t->color.a < 0.05f) continue;
            const float px = std::max(4.0f, static_cast<float>(t->fontSize) * nodes[i].layout.scale);
            const bool bold = t->font.find("Bold") != std::string::npos;
            const float width = r.max.x - r.min.x, height = r.max.y - r.min.y;
            const auto block = metrics_.measure(t->text, px, bold, width);
            if (block.widestWord > width + 1 || block.height > height + 2)
                problems.push_back("text '" + o.path() + "' (\"" + t->text + "\") needs " +
                                   std::to_string(static_cast<int>(std::max(block.width, block.widestWord))) + " x " +
                                   std::to_string(static_cast<int>(block.height)) + " px in a " +
                                   std::to_string(static_cast<int>(width)) + " x " +
                                   std::to_string(static_cast<int>(height)) + " rectangle");
            if (checkSize && px < kMinTextPixels - 0.01f)
                problems.push_back("text '" + o.path() + "' is " + std::to_string(px) + " px high");
            const int col = static_cast<int>(t->alignment) % 3, row = static_cast<int>(t->alignment) / 3;
            const float bw = std::min(std::max(block.width, block.widestWord), width + 1000);
            Rect ink;
            ink.min.x = col == 0 ? r.min.x : col == 1 ? (r.min.x + r.max.x - bw) / 2 : r.max.x - bw;
            ink.max.x = ink.min.x + bw;
            ink.max.y = row == 0 ? r.max.y : row == 1 ? (r.min.y + r.max.y + block.height) / 2 : r.min.y + block.height;
            ink.min.y = ink.max.y - block.height;
            items.push_back({o.path(), ink, false, &o});
        }
        return items;
    }

    void check(engine::World& w, const Shape& shape, const std::string& what) {
        std::vector<std::string> problems;
        const bool reference = shape.w == 1280 && shape.h == 720 && !shape.phone;
        const std::vector<Item> items = visibleItems(w, problems, reference);
        const Vec2 screen(static_cast<float>(shape.w), static_cast<float>(shape.h));
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& a = items[i];
            if (a.box.min.x < -0.5f || a.box.min.y < -0.5f || a.box.max.x > screen.x + 0.5f ||
                a.box.max.y > screen.y + 0.5f)
                problems.push_back("'" + a.path + "' " + str(a.box) + " is off the screen");
            for (size_t j = i + 1; j < items.size(); ++j) {
                const Item& b = items[j];
                if (a.object == b.object || isCaptionOf(*b.object, *a.object) || isCaptionOf(*a.object, *b.object))
                    continue;
                // A card carries its own texts and controls; only what is not on it must keep off.
                if (a.card || b.card) {
                    if (a.card && b.card) continue;
                    const Item& card = a.card ? a : b;
                    const Item& other = a.card ? b : a;
                    // ... and a text it carries lies on it or clear of it (a caption beside it),
                    // never across its edge.
                    if (isAncestor(*card.object, *other.object) && !other.control && overlaps(other.box, card.box) &&
                        !inside(other.box, card.box))
                        problems.push_back("'" + other.path + "' " + str(other.box) +
                                           " runs across the edge of its card '" + card.path + "' " + str(card.box));
                    if (isAncestor(*card.object, *other.object) || isAncestor(*other.object, *card.object)) continue;
                }
                if (overlaps(a.box, b.box))
                    problems.push_back("'" + a.path + "' " + str(a.box) + " overlaps '" + b.path + "' " + str(b.box));
            }
        }
        for (const std::string& p : layout_test::touchProblems(w)) problems.push_back(p);
        if (const auto* overlays = w.service<engine::PlatformOverlays>()) {
            for (const engine::PlatformOverlay& o : overlays->items()) {
                if (o.fullScreen() || o.held) continue;
                const Rect ad{{o.rect.x, o.rect.y}, {o.rect.x + o.rect.w, o.rect.y + o.rect.h}};
                for (const Item& it : items)
                    if (!it.card && overlaps(ad, it.box))
                        problems.push_back("the ad '" + o.title + "' " + str(ad) + " covers '" + it.path + "'");
            }
        }
        std::string all;
        for (const auto& p : problems) all += "\n  " + p;
        EXPECT_TRUE(problems.empty()) << what << " at " << nameOf(shape) << ":" << all;
    }

    /// The panels of a screen: objects under a canvas named "...Panel" that start hidden.
    static std::vector<GameObject*> panels(engine::World& w) {
        std::vector<GameObject*> out;
        auto walk = [&](auto& self, GameObject& o) -> void {
            const std::string& n = o.name();
            if (n.size() > 5 && n.compare(n.size() - 5, 5, "Panel") == 0 && !o.activeSelf()) out.push_back(&o);
            for (engine::Transform* c : o.transform().children()) self(self, c->gameObject());
        };
        for (GameObject* root : w.roots()) walk(walk, *root);
        return out;
    }

    void lookAtEveryState(const std::string& flow, int index, const std::string& scene) {
        for (const Shape& shape : kLandscape) {
            auto session = open(flow, index);
            engine::World& w = session->world();
            resize(w, shape);
            for (int i = 0; i < 25; ++i) w.step(0.02f); // the HUD's controls show 0.1 s in
            check(w, shape, flow + " " + scene);
            bool settingsLooked = false;
            for (GameObject* p : panels(w)) {
                p->SetActive(true);
                w.step(0.02f);
                check(w, shape, flow + " " + scene + " with " + p->path());
                settingsLooked = settingsLooked || w.findPath(p->path() + "/Card/ShadowsOn");
                p->SetActive(false);
            }
            // The main menus and the levels' pause panels open the settings: their card is looked at.
            if (scene == "Mainmenu" || scene == "scene1") {
                EXPECT_TRUE(settingsLooked) << flow << " " << scene << ": no settings panel among the panels";
            }
            for (const ExtraState& e : kExtraStates) {
                if (flow != e.flow || scene != e.scene) continue;
                for (const Tweak& t : e.tweaks)
                    if (GameObject* o = w.findPath(t.path)) o->SetActive(t.active);
                    else ADD_FAILURE() << "no object " << t.path;
                w.step(0.02f);
                check(w, shape, flow + " " + scene + " " + e.name);
                for (const Tweak& t : e.tweaks)
                    if (GameObject* o = w.findPath(t.path)) o->SetActive(!t.active);
            }
            for (const BrowseState& b : kBrowseStates) {
                if (flow != b.flow || scene != b.scene) continue;
                auto tap = [&](const char* path) {
                    GameObject* o = w.findPath(path);
                    ASSERT_TRUE(o && o->GetComponent<engine::Button>()) << "no button " << path;
                    for (int i = 0; i < b.times; ++i) {
                        engine::UiSystem::click(*o->GetComponent<engine::Button>());
                        w.step(0.02f);
                    }
                };
                tap(b.tap);
                check(w, shape, flow + " " + scene + " after " + std::to_string(b.times) + " x " + b.tap);
                tap(b.back);
            }
        }
        // Upright: the turn-device card alone.
        auto session = open(flow, index);
        engine::World& w = session->world();
        resize(w, kPortrait);
        ASSERT_TRUE(w.service<engine::TurnDeviceScreen>()->showing()) << flow << " " << scene;
        std::vector<std::string> problems;
        const auto items = visibleItems(w, problems, false);
        for (const Item& it : items)
            EXPECT_NE(it.path.rfind(engine::TurnDeviceScreen::kObjectName, 0), std::string::npos)
                << flow << " " << scene << ": '" << it.path << "' shows in an upright window";
        check(w, kPortrait, flow + " " + scene + " upright");
    }

    static inline TextMetrics metrics_;
    static inline std::string loadError_;
};

struct SceneCase {
    const char* flow;
    int index;
    const char* name;
};
// flow         build index  screen
const SceneCase kScenes[] = {
    {"primary", 0, "Loading"},        {"primary", 1, "Mainmenu"}, {"primary", 2, "VehicleSelection"},
    {"primary", 3, "LevelSelection"}, {"primary", 4, "scene1"},   {"alternate", 0, "Loading"},
    {"alternate", 1, "Mainmenu"},     {"alternate", 2, "Garage"}, {"alternate", 3, "LevelSelection"},
    {"alternate", 4, "scene1"},       {"alternate", 6, "Story"},  {"primary", 6, "Story"},
};

// The level's three panels keep one order, so a thumb that learnt one does not leave the level by
// mistake on another: HOME on the left, the way on (resume, next, retry) on the right.
TEST_F(ScreenLayout, LevelPanelsPutHomeLeftAndTheWayOnRight) {
    struct PanelCase {
        const char* panel;
        const char* wayOn;
    };
    const PanelCase cases[] = {{"Canvas/PausePanel", "ResumeButton"},
                               {"Canvas/CompletePanel", "NextButton"},
                               {"Canvas/FailedPanel", "RestartButton"}};
    for (const Shape& shape : kLandscape) {
        for (const PanelCase& c : cases) {
            SCOPED_TRACE(std::string(c.panel) + " at " + nameOf(shape));
            auto session = open("primary", 4);
            engine::World& w = session->world();
            resize(w, shape);
            GameObject* panel = w.findPath(c.panel);
            ASSERT_TRUE(panel);
            panel->SetActive(true);
            w.step(0.02f);
            GameObject* card = w.findPath(std::string(c.panel) + "/Card");
            ASSERT_TRUE(card);
            std::string leftmost, rightmost;
            float minX = 1e9f, maxX = -1e9f;
            for (const engine::Transform* t : card->transform().children()) {
                GameObject& b = t->gameObject();
                const engine::UIRect* r = b.GetComponent<engine::UIRect>();
                if (!b.GetComponent<engine::Button>() || !r || !b.activeInHierarchy()) continue;
                const Rect box = r->screenRect();
                if (box.min.x < minX) minX = box.min.x, leftmost = b.name();
                if (box.max.x > maxX) maxX = box.max.x, rightmost = b.name();
            }
            EXPECT_EQ(leftmost, "HomeButton");
            EXPECT_EQ(rightmost, c.wayOn);
        }
    }
}

// Both flows' won panels carry SAVE REPLAY, a finger's size and clear of the rest at every shape,
// and the note that says where the replay went fits on one line with the longest name a run has.
TEST_F(ScreenLayout, TheWonPanelsSaveReplayIsTappableAndItsNoteFits) {
    const char* notes[] = {"Saved replays/alternate-career-level10-car6-20271231-235959.txt",
                           "Downloaded alternate-career-level10-car6-20271231-235959.txt",
                           "This session ran too long to keep a replay of it"};
    for (const char* flow : {"primary", "alternate"}) {
        for (const Shape& shape : kLandscape) {
            SCOPED_TRACE(std::string(flow) + " at " + nameOf(shape));
            auto session = open(flow, 4);
            engine::World& w = session->world();
            resize(w, shape);
            GameObject* panel = w.findPath("Canvas/CompletePanel");
            ASSERT_TRUE(panel);
            panel->SetActive(true);
            w.step(0.02f);
            const auto tappable = layout_test::tappableControls(w);
            EXPECT_TRUE(std::any_of(tappable.begin(), tappable.end(), [](const layout_test::Tappable& t) {
                return t.path == "Canvas/CompletePanel/Card/SaveReplayButton";
            }));
            GameObject* note = w.findPath("Canvas/CompletePanel/Card/ReplayNote");
            ASSERT_TRUE(note && note->GetComponent<engine::Text>());
            for (const char* n : notes) {
                note->GetComponent<engine::Text>()->text = n;
                w.step(0.02f);
                check(w, shape, std::string(flow) + " won panel noting \"" + n + "\"");
            }
        }
    }
}

class EveryScreen : public ScreenLayout, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(EveryScreen, ReadsCleanlyAtEverySupportedShape) {
    const SceneCase& c = GetParam();
    lookAtEveryState(c.flow, c.index, c.name);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryScreen, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<SceneCase>& i) {
                             return std::string(i.param.flow) + "_" + i.param.name;
                         });

/// A showroom screen: the vehicles a player browses with `next`, on the turntable the camera
/// circles.
struct ShowroomCase {
    const char* flow;
    int index;
    const char* name;
    const char* next;
    int vehicles;
};
// flow         build index  screen              browse button            vehicles
const ShowroomCase kShowrooms[] = {
    {"primary", 2, "VehicleSelection", "Canvas/NextButton", 2},
    {"alternate", 2, "Garage", "Canvas/NextCarButton", 6},
};

/// The screen rectangle of the meshes of the vehicle shown under "Showroom", as the camera sees it.
Rect shownVehicle(engine::World& w) {
    Rect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    const engine::Camera* cam = engine::Camera::main();
    GameObject* room = w.findPath("Showroom");
    if (!cam || !room) return box;
    std::vector<engine::MeshRenderer*> meshes;
    room->GetComponentsInChildren<engine::MeshRenderer>(meshes, false);
    for (const engine::MeshRenderer* m : meshes)
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                     (corner & 4) ? 0.5f : -0.5f);
            const engine::Vec3 p = cam->WorldToScreenPoint(m->gameObject().transform().TransformPoint(local));
            box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y);
            box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y);
        }
    return box;
}

class ShowroomView : public ScreenLayout, public ::testing::WithParamInterface<ShowroomCase> {};

// The camera circles the turntable (slowly by itself, or as the player drags), so the vehicle is
// looked at from every side: no control may lie over it from any side, at any screen shape.
TEST_P(ShowroomView, NoControlLiesOverTheVehicleFromAnySide) {
    const ShowroomCase& c = GetParam();
    for (const Shape& shape : kLandscape) {
        auto session = open(c.flow, c.index);
        engine::World& w = session->world();
        resize(w, shape);
        GameObject* rig = w.findPath("Showcase");
        GameObject* next = w.findPath(c.next);
        ASSERT_TRUE(rig && next && next->GetComponent<engine::Button>()) << c.name;
        for (int vehicle = 1; vehicle <= c.vehicles; ++vehicle) {
            std::vector<std::string> ignored;
            const std::vector<Item> items = visibleItems(w, ignored, false);
            for (int yaw = 0; yaw < 360; yaw += 15) {
                rig->transform().setLocalEulerAngles({0, static_cast<float>(yaw), 0});
                const Rect car = shownVehicle(w);
                ASSERT_LT(car.min.x, car.max.x) << c.name << ": no vehicle in view";
                for (const Item& it : items)
                    EXPECT_FALSE(it.control && overlaps(it.box, car))
                        << c.name << " at " << nameOf(shape) << ", vehicle " << vehicle << " seen from " << yaw
                        << " degrees: '" << it.path << "' " << str(it.box) << " lies over the vehicle " << str(car);
            }
            engine::UiSystem::click(*next->GetComponent<engine::Button>());
            w.step(0.02f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShowroomView, ::testing::ValuesIn(kShowrooms),
                         [](const ::testing::TestParamInfo<ShowroomCase>& i) {
                             return std::string(i.param.flow) + "_" + i.param.name;
                         });

} // namespace

namespace {

/// The screen rectangle of the player's vehicle (its meshes' boxes) as the main camera sees it.
Rect shownPlayer(engine::World& w) {
    Rect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    const engine::Camera* cam = engine::Camera::main();
    GameObject* bus = w.findWithTag("Player");
    if (!cam || !bus) return box;
    std::vector<engine::MeshRenderer*> meshes;
    bus->GetComponentsInChildren<engine::MeshRenderer>(meshes, false);
    for (const engine::MeshRenderer* m : meshes)
        for (int corner = 0; corner < 8; ++corner) {
            const engine::Vec3 local((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                     (corner & 4) ? 0.5f : -0.5f);
            const engine::Vec3 p = cam->WorldToScreenPoint(m->gameObject().transform().TransformPoint(local));
            if (p.z <= 0) continue;
            box.min.x = std::min(box.min.x, p.x), box.min.y = std::min(box.min.y, p.y);
            box.max.x = std::max(box.max.x, p.x), box.max.y = std::max(box.max.y, p.y);
        }
    return box;
}

struct FlightCase {
    const char* flow;
    const char* flyButton;
};

// In the air the player looks at the bus and the sky ahead: no flight control lies over the bus
// at 4:3, 16:9, 19.5:9 or 20:9, through the first seconds of the take-off, in either flow.
TEST_F(ScreenLayout, FlightControlsKeepClearOfTheBusAtEveryShape) {
    const FlightCase flows[] = {{"primary", "Canvas/Controls/FlyButton"}, {"alternate", "Controls/FlyButton"}};
    const Shape shapes[] = {{1024, 768},
                            {1280, 720},
                            {2532, 1170, &layout_test::kPhoneViewports[1]},
                            {2402, 1082, &layout_test::kPhoneViewports[2]}};
    for (const FlightCase& f : flows) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(f.flow) + " at " + nameOf(shape));
            auto session = open(f.flow, 4);
            engine::World& w = session->world();
            resize(w, shape);
            for (int i = 0; i < 30; ++i) w.step(1.0f / 60); // the HUD's controls show 0.1 s in
            GameObject* fly = w.findPath(f.flyButton);
            ASSERT_TRUE(fly && fly->GetComponent<engine::Button>());
            fly->SetActive(true);
            ASSERT_TRUE(engine::UiSystem::click(*fly->GetComponent<engine::Button>()));
            for (int frame = 0; frame < 180; ++frame) {
                w.step(1.0f / 60);
                if (frame % 30 != 29) continue;
                const Rect bus = shownPlayer(w);
                ASSERT_LT(bus.min.x, bus.max.x) << "no bus in view";
                int controls = 0;
                for (const layout_test::Tappable& c : layout_test::tappableControls(w)) {
                    // back from CSS px (top-left) to screen pixels (bottom-left)
                    const float r = engine::pixelRatioOf(w), h = engine::screenSizeOf(w).y;
                    const Rect px{{c.css.min.x * r, h - c.css.max.y * r}, {c.css.max.x * r, h - c.css.min.y * r}};
                    ++controls;
                    EXPECT_FALSE(overlaps(px, bus)) << "'" << c.path << "' " << str(px) << " lies over the bus "
                                                    << str(bus) << " " << (frame + 1) / 60.0f << " s into the flight";
                }
                EXPECT_GT(controls, 0);
            }
        }
    }
}

} // namespace
