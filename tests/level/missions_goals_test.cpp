// Goals and hazards of a level: the finish trigger with its fade, the crash check, fail obstacles,
// moving hazards, coins and the stand-alone count-down display. The level around them is the
// mission level (a running level manager and a bus the tests drive).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "level/CompAndfail.h"
#include "level/LevelComplete.h"
#include "level/Timer.h"
#include "level/WayPoints.h"
#include "level/coinScript.h"
#include "level/failScript.h"
#include "menus/ModeSelection.h"
#include "missions_fixture.h"

namespace {

using level_test::MissionsFixture;
using level_test::RecordingAds;

// Tests load the mission level, add their own goals or hazards to it as scene JSON, and then
// either drive the bus into them or call a component's contact handler directly. Driving also
// tests the colliders and tags, while a direct call isolates the handler and allows repeated or
// artificial contacts. The outcome is read from the panels, the stored coins and unlock keys, the
// recorded ad calls and the log. Stored values and mode flags are set before the level loads, and
// a hazard's static counters are set around its first frame, because they live outside the scene
// objects.
class MissionGoalsTest : public MissionsFixture {
protected:
    /// A finish trigger behind the bus's start (z -10) with its fade animator and ship.
    void addFinish() {
        // The "*" transitions let either fade trigger act from whatever state the animator is in.
        // The ship starts inactive so that its later appearance can be observed.
        addObjects(R"({"objects": [
          {"name": "Fade", "components": [{"type": "Animator", "controller": {
             "states": [{"name": "Clear"}, {"name": "FadedOut"}, {"name": "FadedIn"}],
             "transitions": [{"from": "*", "to": "FadedOut", "trigger": "fadeOut"},
                             {"from": "*", "to": "FadedIn", "trigger": "fadeIn"}]}}]},
          {"name": "ComShip", "active": false},
          {"name": "Finish", "position": [0, 0, -10], "components": [
             {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 2]},
             {"type": "LevelComplete", "animator": "Fade", "comShip": "ComShip"}]}]})");
    }
    std::string fadeState() { return component<engine::Animator>("Fade").currentState(); }
};

TEST_F(MissionGoalsTest, FinishTriggerFadesPaysAndShowsTheWonPanelEightSecondsLater) {
    ModeSelection::boxSelect = true;
    // The stored level equals the level played, which is the condition for the finish to open the
    // next one.
    session.store().SetInt(keys::unlockBoxSelect, 2);
    session.store().SetInt(keys::coin, 7);
    addAds();
    enterLevel(2);
    addFinish();
    run(0.2f);
    // The countdown must be seen running first, or finding it stopped after the finish would prove
    // nothing.
    ASSERT_TRUE(GameManager::startTimer);
    // The finish lies at z -10, so the bus has to reverse. At 10 m/s it gets there in about a
    // second, within the 2 s limit below.
    drive(-10);
    ASSERT_TRUE(runUntil([&] { return fadeState() == "FadedOut"; }, 2));
    EXPECT_FALSE(GameManager::startTimer);
    EXPECT_EQ(coins(), 107);
    EXPECT_EQ(session.store().GetInt(keys::unlockBoxSelect, 0), 3);
    EXPECT_FALSE(active("ComShip"));
    EXPECT_TRUE(held()) << "the bus stays where it finished";
    run(2);
    EXPECT_EQ(fadeState(), "FadedIn");
    EXPECT_TRUE(active("ComShip"));
    // The waits add up from the moment of the fade: 2 + 5.9 = 7.9 s is still too early, and
    // another 0.15 s passes the 8 s mark.
    run(5.9f);
    EXPECT_FALSE(active("Canvas/CompletePanel"));
    run(0.15f);
    EXPECT_TRUE(active("Canvas/CompletePanel"));
    EXPECT_EQ(RecordingAds::count("CompletePanelAds"), 1);
    EXPECT_TRUE(held());
}

TEST_F(MissionGoalsTest, FinishUnlocksTheSelectedModesKeyOnceAndPaysOnEveryEntry) {
    struct Case {
        bool box, check;
        int boxAfter, checkAfter; // both keys start at 2, the level is 2
    };
    // box   check  boxAfter checkAfter
    const Case cases[] = {
        {true, false, 3, 2},
        {false, true, 2, 3},
        {false, false, 2, 2}, // no mode chosen: coins only
        {true, true, 3, 3},
    };
    // The mode flags are static and the store outlives a level load, so each case sets all of them
    // again before entering.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box ? "box" : "") + (c.check ? "check" : ""));
        ModeSelection::boxSelect = c.box;
        ModeSelection::checkSelect = c.check;
        session.store().SetInt(keys::unlockBoxSelect, 2);
        session.store().SetInt(keys::unlockCheckSelect, 2);
        session.store().SetInt(keys::coin, 0);
        RecordingAds::calls.clear();
        addAds();
        enterLevel(2);
        addFinish();
        run(0.1f);
        auto& finish = component<LevelComplete>("Finish");
        finish.OnTriggerEnter(busCollider());
        run(1);
        finish.OnTriggerEnter(busCollider()); // a second entry repeats every step
        // The first entry raises a key from 2 to 3. A second unlock would show here as 4.
        EXPECT_EQ(session.store().GetInt(keys::unlockBoxSelect, 0), c.boxAfter);
        EXPECT_EQ(session.store().GetInt(keys::unlockCheckSelect, 0), c.checkAfter);
        EXPECT_EQ(coins(), 200);
        // The second entry came 1 s after the first, so its own 8 s wait ends 9 s after the first
        // entry. This run has to cover both waits, and each one reports its ad.
        run(8);
        EXPECT_EQ(RecordingAds::count("CompletePanelAds"), 2);
    }
}

TEST_F(MissionGoalsTest, CrashCheckIgnoresNotFailAndFailsTwoSecondsAfterAnyOtherCollision) {
    addAds();
    enterLevel(2);
    // A wall ahead of the bus carrying the crash check; it sees the bus, tagged "Player".
    addObjects(R"({"objects": [
      {"name": "Fire"},
      {"name": "Wall", "position": [0, 0, 12], "components": [
         {"type": "BoxCollider", "size": [8, 4, 1]}, {"type": "CompAndfail", "FireEffect": "Fire"}]}]})");
    run(0.1f);
    EXPECT_FALSE(active("Fire")) << "hidden on start";
    // The counter is static. A non-zero value here makes the reset by the next crash check visible
    // at the end of the test.
    CompAndfail::CompCounter = 4;

    // Direct contacts: "NotFail" is ignored, anything else starts the sequence.
    auto& check = component<CompAndfail>("Wall");
    engine::GameObject& harmless = world.createObject("Kerb");
    harmless.setTag("NotFail");
    // A hand-made contact carries just the object that was hit, which is enough for the tag check
    // and needs no collider on the kerb.
    engine::Collision touch;
    touch.gameObject = &harmless;
    check.OnCollisionEnter(touch);
    // Three seconds outlast the 2 s delay, so a sequence started by mistake would have reached the
    // fail panel by now.
    run(3);
    EXPECT_FALSE(active("Fire"));
    EXPECT_FALSE(active("Canvas/FailPanel"));

    // Through the physics: the bus drives into the wall.
    drive(10);
    // The fire comes on at the moment of contact and so marks the start of the 2 s delay that the
    // next two waits bracket.
    ASSERT_TRUE(runUntil([&] { return active("Fire"); }, 2));
    run(1.9f);
    EXPECT_FALSE(active("Canvas/FailPanel"));
    ASSERT_TRUE(runUntil([&] { return active("Canvas/FailPanel"); }, 0.2f));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);

    // A new crash check resets the alternate flow's counters.
    enterLevel(2);
    // This check has no collider because only its start matters here.
    addObjects(R"({"objects": [{"name": "Fire2"}, {"name": "Check", "components": [
      {"type": "CompAndfail", "FireEffect": "Fire2"}]}]})");
    world.step(0.02f);
    EXPECT_EQ(CompAndfail::CompCounter, 0);
    EXPECT_EQ(CompAndfail::FailCounter, 0);
}

TEST_F(MissionGoalsTest, FailObstacleFailsOnlyOnTheVehicle) {
    addAds();
    enterLevel(2);
    addObjects(R"({"objects": [{"name": "Barrier", "position": [0, 0, 8], "components": [
      {"type": "BoxCollider", "size": [8, 4, 1]}, {"type": "failScript"}]}]})");
    run(0.1f);
    // The crate has no vehicle tag, so a contact with it must leave the level running.
    engine::GameObject& crate = world.createObject("Crate");
    engine::Collision hit;
    hit.gameObject = &crate;
    component<failScript>("Barrier").OnCollisionEnter(hit);
    EXPECT_FALSE(active("Canvas/FailPanel"));
    drive(10);
    ASSERT_TRUE(runUntil([&] { return active("Canvas/FailPanel"); }, 2));
    EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);
}

TEST_F(MissionGoalsTest, MovingHazardLoopsItsRouteAndFailsOnContact) {
    addAds();
    enterLevel(2);
    // The route runs at x 20 to 30, well away from the bus at x 0, so the hazard can lap without
    // touching it. The legs are 10, 10 and about 14.1 m.
    addObjects(R"({"objects": [
      {"name": "Route", "children": [
        {"name": "A", "position": [20, 0, 0]}, {"name": "B", "position": [20, 0, 10]},
        {"name": "C", "position": [30, 0, 10]}]},
      {"name": "Hazard", "position": [20, 0, 0], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1},
        {"type": "WayPoints", "wayPoints": ["Route/A", "Route/B", "Route/C"], "movingSpeed": 5}]}]})");
    auto& hazard = component<WayPoints>("Hazard");
    // The list records the index whenever it changes. Six entries are the starting index plus five
    // changes, which shows the wrap from 2 back to 0. The loop gives up after 1000 frames, or 20
    // s.
    std::vector<int> visited{hazard.currentIndex};
    for (int i = 0; i < 1000 && visited.size() < 6; ++i) { // a lap of about 34 m at 5 m/s: 7 s
        world.step(0.02f);
        if (hazard.currentIndex != visited.back()) visited.push_back(hazard.currentIndex);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // It faces where it goes: on B -> C it looks along +X (from within 1 m of B).
    ASSERT_TRUE(runUntil([&] { return hazard.currentIndex == 2; }, 10));
    // One more frame lets the hazard turn towards its new target. Starting up to 1 m off B with
    // about 10 m to go, the X part of its direction is still about 0.995.
    world.step(0.02f);
    EXPECT_GT(obj("Hazard").transform().forward().x, 0.99f);
    EXPECT_FALSE(active("Canvas/FailPanel"));

    // The bus crosses its path.
    body().setPosition(obj("Hazard").transform().position());
    ASSERT_TRUE(runUntil([&] { return active("Canvas/FailPanel"); }, 0.2f));
    EXPECT_TRUE(gone("Hazard"));
    EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);
}

TEST_F(MissionGoalsTest, HazardRoutesThatCannotBeFollowed) {
    enterLevel(2);
    // At 10 m/s "One" has about 27.3 m to cover and "Past" about 47.2 m, so both arrive within the
    // 6 s run.
    addObjects(R"({"objects": [
      {"name": "P", "position": [3, 0, 4]},
      {"name": "One", "position": [30, 0, 0], "components": [
        {"type": "WayPoints", "wayPoints": ["P"], "movingSpeed": 10}]},
      {"name": "None", "position": [40, 0, 0], "components": [{"type": "WayPoints", "movingSpeed": 10}]},
      {"name": "Past", "position": [50, 0, 0], "components": [
        {"type": "WayPoints", "wayPoints": ["P"], "currentIndex": 3, "movingSpeed": 10}]}]})");
    // Capturing starts before the hazards' first frame, so a message logged there is counted.
    engine::LogCapture log;
    run(6);
    // One waypoint: it reaches it and stays there (within the arrival radius), index 0 again.
    EXPECT_LE(engine::math::distance(obj("One").transform().position(), {3, 0, 4}), 1.0f);
    EXPECT_EQ(component<WayPoints>("One").currentIndex, 0);
    // No waypoints: it stands still.
    EXPECT_EQ(obj("None").transform().position(), engine::Vec3(40, 0, 0));
    // An index past the route starts it again at 0, with one message naming the hazard.
    EXPECT_LE(engine::math::distance(obj("Past").transform().position(), {3, 0, 4}), 1.0f);
    // Only errors that name "Past" count, so unrelated log lines cannot change the result.
    int lines = 0;
    for (const auto& l : log.lines())
        lines += l.level == engine::LogLevel::Error && l.text.find("Past") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // A waypoint that is gone holds the hazard where it is.
    world.destroy(obj("P"));
    // The position is read after a frame without the waypoint, so the exact comparison below
    // covers only frames in which it is gone.
    world.step(0.02f);
    const engine::Vec3 at = obj("One").transform().position();
    run(0.5f);
    EXPECT_EQ(obj("One").transform().position(), at);
}

TEST_F(MissionGoalsTest, CoinPaysTenAndPlaysItsSoundFromAnObjectThatStaysOn) {
    // The clip is generated under the name the coin asks for, and lasts 0.5 s so that it is still
    // playing when the pickup is checked.
    engine::AudioClip::generate("testCoinClick", 0.5f, [](float t) { return std::sin(t * 3000); });
    session.store().SetInt(keys::coin, 3);
    enterLevel(2);
    // The sound source sits on its own object because the coin switches itself off when taken.
    addObjects(R"({"objects": [
      {"name": "CoinSound", "components": [{"type": "AudioSource", "playOnAwake": false}]},
      {"name": "Coin", "position": [0, 0, 6], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.5},
        {"type": "coinScript", "coinSound": "CoinSound", "coinClick": "testCoinClick"}]}]})");
    // It spins 4 degrees a frame, whatever the frame time.
    for (float dt : {0.01f, 0.05f, 0.02f, 0.1f, 0.02f}) world.step(dt);
    // Five frames of 4 degrees make 20, although their lengths differ and add up to 0.2 s.
    EXPECT_NEAR(obj("Coin").transform().eulerAngles().y, 20, 1e-3f);
    drive(10);
    ASSERT_TRUE(runUntil([&] { return !active("Coin"); }, 2));
    EXPECT_EQ(coins(), 13);
    ASSERT_NE(engine::AudioSystem::get(), nullptr);
    EXPECT_TRUE(engine::AudioSystem::get()->isPlaying("testCoinClick"));
    run(1);
    EXPECT_EQ(coins(), 13) << "a coin is taken once";
}

TEST_F(MissionGoalsTest, CoinBalanceAtTheTopOfTheRangeDoesNotWrap) {
    engine::AudioClip::generate("testCoinClick", 0.1f, [](float) { return 0.0f; });
    // Ten more coins would pass the largest int by 6, so the balance must stop at INT_MAX.
    session.store().SetInt(keys::coin, INT_MAX - 4);
    enterLevel(2);
    addObjects(R"({"objects": [{"name": "Sound", "components": [{"type": "AudioSource"}]},
      {"name": "Coin", "components": [{"type": "coinScript", "coinSound": "Sound", "coinClick": "testCoinClick"}]}]})");
    component<coinScript>("Coin").OnTriggerEnter(busCollider());
    EXPECT_EQ(coins(), INT_MAX);
}

TEST_F(MissionGoalsTest, CountdownDisplayShowsTwoDecimalsAndRunsOutEveryFrame) {
    enterLevel(2);
    addObjects(R"({"objects": [
      {"name": "Shown", "tag": "MyTimer"},
      {"name": "Clock", "components": [{"type": "Text"}, {"type": "Timer", "timertext": "Clock"}]}]})");
    // The remaining time is static and is set before the display's first frame, which already
    // shows it.
    Timer::timerr = 1.5f;
    engine::AudioListener::volume = 1;
    world.time().timeScale = 0.5f; // the display sets time scale 1 on start
    // A frame of zero length runs the start and the first display without using up any time.
    world.step(0);
    EXPECT_EQ(timeScale(), 1);
    EXPECT_EQ(component<engine::Text>("Clock").text, "1.50");
    world.step(0.25f);
    EXPECT_EQ(component<engine::Text>("Clock").text, "1.50") << "shown, then counted down";
    world.step(0.25f);
    EXPECT_EQ(component<engine::Text>("Clock").text, "1.25");
    Timer::timestart = true; // freezes the display, not the count
    // The count goes from 1.00 to 0.75 here, while the text keeps the 1.25 of the previous frame.
    world.step(0.25f);
    EXPECT_EQ(component<engine::Text>("Clock").text, "1.25");
    EXPECT_FLOAT_EQ(Timer::timerr, 0.75f);
    EXPECT_TRUE(active("Shown"));
    Timer::timestart = false;

    engine::LogCapture log;
    // Four frames take the count from 0.75 through 0.5 and 0.25 to 0 and -0.25. Steps of 0.25 are
    // exact in binary, so 0 is hit precisely.
    run(1, 0.25f);
    EXPECT_EQ(log.count("You Lost"), 2) << "0.0 and -0.25: every frame at or below 0";
    EXPECT_EQ(engine::AudioListener::volume, 0);
    // Running out also hides the object tagged "MyTimer", which was still visible above.
    EXPECT_FALSE(active("Shown"));
}

TEST_F(MissionGoalsTest, CountdownDisplayStartingAtZeroIsLostInItsFirstFrame) {
    enterLevel(2);
    Timer::timerr = 0;
    engine::LogCapture log;
    addObjects(R"({"objects": [
      {"name": "Clock", "components": [{"type": "Text"}, {"type": "Timer", "timertext": "Clock"}]}]})");
    world.step(0.02f);
    // The text is written before the count drops by 0.02, so it reads zero and not a negative
    // time, while the loss is found after the drop in the same frame.
    EXPECT_EQ(component<engine::Text>("Clock").text, "0.00");
    EXPECT_EQ(log.count("You Lost"), 1);
}

} // namespace
