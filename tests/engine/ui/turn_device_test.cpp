// The turn-device card: an upright window covers the game, stops its time and takes every tap;
// turning back gives all of it back as it was.

#include "engine/audio/audio_source.h"
#include "engine/ui/turn_device_screen.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

const char* kScene = R"({"objects":[
  {"name":"Target","components":[{"type":"UiProbe"}]},
  {"name":"C","components":[{"type":"Canvas","referenceResolution":[1280,720]}],"children":[
    {"name":"Play","components":[
        {"type":"UIRect","anchorMin":[0.5,0.5],"anchorMax":[0.5,0.5],"sizeDelta":[300,300]},{"type":"Image"},
        {"type":"Button","onClick":[{"target":"Target","component":"UiProbe","method":"hit"}]}]}]}]})";

class TurnDevice : public UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        load(kScene);
        frame();
    }

public:
    TurnDeviceScreen& screen() { return *w.service<TurnDeviceScreen>(); }
    GameObject* card() { return w.find(TurnDeviceScreen::kObjectName); }
};

TEST_F(TurnDevice, AnUprightWindowCoversTheGameStopsItsClockAndTakesTheTaps) {
    struct Shape {
        int w, h;
        bool portrait;
    };
    // width  height  card up
    const Shape shapes[] = {
        {1080, 2400, true}, {720, 1280, true}, {1024, 768, false}, {2560, 1080, false}, {1000, 1000, false}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        UiProbe::calls.clear();
        w.time().timeScale = 0.3f; // a slow-motion zone was running
        AudioListener::pause = false;
        in().setScreenSize(s.w, s.h);
        frame();
        EXPECT_EQ(screen().showing(), s.portrait);
        EXPECT_EQ(card() != nullptr, s.portrait);
        EXPECT_FLOAT_EQ(w.time().timeScale, s.portrait ? 0.0f : 0.3f);
        EXPECT_EQ(AudioListener::pause, s.portrait);

        const Vec2 middle(s.w / 2.0f, s.h / 2.0f);
        tap(middle);
        EXPECT_EQ(UiProbe::calls.size(), s.portrait ? 0u : 1u) << "the card takes the tap";

        in().setScreenSize(1280, 720);
        frame();
        EXPECT_FALSE(screen().showing());
        EXPECT_EQ(card(), nullptr);
        EXPECT_FLOAT_EQ(w.time().timeScale, 0.3f) << "the time scale comes back as it was";
        EXPECT_FALSE(AudioListener::pause);
    }
}

TEST_F(TurnDevice, TheCardKeepsTheGameStoppedWhenAScreenRestartsTheClock) {
    in().setScreenSize(1080, 2400);
    frame();
    ASSERT_TRUE(screen().showing());
    w.time().timeScale = 1; // a screen's start sets its time scale while the card is up
    frame();
    EXPECT_FLOAT_EQ(w.time().timeScale, 0.0f);
    in().setScreenSize(2400, 1080);
    frame();
    EXPECT_FLOAT_EQ(w.time().timeScale, 1.0f) << "the latest wish of the game, once turned back";
}

} // namespace
} // namespace uitest
