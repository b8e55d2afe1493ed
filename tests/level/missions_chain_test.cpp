// The passenger stops of a level through the real physics: the bus is driven into the zones, the
// walking groups walk into the triggers that end their walks, and the level is won at the
// hospital. Plus the watchers' rules that only the counters decide.

#include <gtest/gtest.h>

#include "level/DropOnHospitalScript.h"
#include "level/NursesOffScript.h"
#include "level/PatientOnBusScript.h"
#include "level/PickUpDoctors.h"
#include "missions_fixture.h"

namespace {

using level_test::MissionsFixture;
using level_test::RecordingAds;

class MissionChainTest : public MissionsFixture {};

constexpr float kSpeed = 10; // m/s

TEST_F(MissionChainTest, WholePassengerChainFromDoctorsToTheWonPanel) {
    struct Case {
        int level;
        bool doctorFigureHiddenAtStart; // outside level 1 it is found by tag and hidden at 0.1 s
        bool flyHint;                   // the take-off hint after the nurses' boarding
    };
    for (const Case c : {Case{1, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        session.store().SetInt(keys::unlockBoxSelect, c.level);
        session.store().SetInt(keys::coin, 40);
        RecordingAds::calls.clear();
        addAds();
        enterLevel(c.level);
        run(0.2f);
        EXPECT_FALSE(active("BoardingCam")) << "the level manager turns the boarding camera off at 0.05 s";
        EXPECT_EQ(!active("DoctorsStop/DoctorFigure"), c.doctorFigureHiddenAtStart);
        EXPECT_FALSE(active("HospitalStop/Marker")) << "hidden 0.1 s after start";

        // 1. Doctors: the zone and the one-shot volume bring the counter to 2; the bus is held.
        drive(kSpeed);
        ASSERT_TRUE(runUntil([&] { return GameManager::doctorsTriggerCounter == 2; }, 5));
        world.step(0.02f);
        EXPECT_TRUE(held());
        EXPECT_TRUE(active("BoardingCam"));
        EXPECT_TRUE(active("DoctorsStop/Doctors"));
        EXPECT_TRUE(active("DoctorsStop/Effect"));
        EXPECT_FALSE(active("DoctorsStop/Marker"));
        EXPECT_TRUE(gone("DoctorsStop/Plus")) << "the one-shot volume counts once";
        const float heldAt = busZ();
        // The doctors walk to the door, which lets the bus go.
        ASSERT_TRUE(runUntil([&] { return !held(); }, 3));
        EXPECT_NEAR(busZ(), heldAt, 0.01f) << "the bus stood still while the doctors boarded";
        EXPECT_FALSE(active("BoardingCam"));
        EXPECT_FALSE(active("DoctorsStop/DoctorFigure"));

        // 2. Patient: held again, the first nurse group walks, the take-off button is hidden.
        drive(kSpeed);
        ASSERT_TRUE(runUntil([&] { return GameManager::triggerCounter == 2; }, 5));
        world.step(0.02f);
        EXPECT_TRUE(held());
        EXPECT_TRUE(active("PatientStop/Nurses1"));
        EXPECT_TRUE(active("BoardingCam"));
        EXPECT_FALSE(active("PatientStop/Park"));
        EXPECT_FALSE(active("Canvas/FlyButton"));
        EXPECT_TRUE(active("HospitalStop/Marker"));
        EXPECT_TRUE(gone("PatientStop/Plus"));

        // 3. The first group reaches the camera cut: second camera for 3 s, then the second group.
        ASSERT_TRUE(runUntil([&] { return active("NurseCam"); }, 3));
        EXPECT_FALSE(active("BoardingCam"));
        run(2.9f);
        EXPECT_TRUE(active("NurseCam"));
        ASSERT_TRUE(runUntil([&] { return active("PatientStop/Nurses2"); }, 0.2f));
        EXPECT_FALSE(active("PatientStop/Nurses1"));
        EXPECT_TRUE(active("BoardingCam"));
        EXPECT_FALSE(active("NurseCam"));
        EXPECT_TRUE(held());

        // 4. The second group reaches the bus door: everything off, the bus goes, take-off shown.
        ASSERT_TRUE(runUntil([&] { return !held(); }, 3));
        EXPECT_FALSE(active("PatientStop/Nurses2"));
        EXPECT_FALSE(active("BoardingCam"));
        EXPECT_FALSE(active("NurseCam"));
        EXPECT_TRUE(active("Canvas/FlyButton"));
        EXPECT_EQ(active("Canvas/FlyIns"), c.flyHint);

        // 5. Hospital: the countdown stops, 250 coins, the next level, "complete" 3 s later.
        drive(kSpeed);
        ASSERT_TRUE(runUntil([&] { return GameManager::dropTriggerCounter == 2; }, 5));
        world.step(0.02f);
        EXPECT_FALSE(GameManager::startTimer);
        EXPECT_TRUE(held());
        EXPECT_TRUE(active("HospitalStop/Nurses"));
        EXPECT_TRUE(active("BoardingCam"));
        EXPECT_FALSE(active("HospitalStop/ZoneMarker"));
        EXPECT_FALSE(active("Canvas/FlyButton"));
        EXPECT_EQ(coins(), 40 + 250);
        EXPECT_EQ(session.store().GetInt(keys::unlockBoxSelect, 0), c.level + 1);
        const float countdown = obj("GameManager").GetComponent<GameManager>()->timer;
        run(2.9f);
        EXPECT_FALSE(active("Canvas/CompletePanel"));
        EXPECT_EQ(obj("GameManager").GetComponent<GameManager>()->timer, countdown) << "the countdown stopped";
        run(0.12f);
        EXPECT_TRUE(active("Canvas/CompletePanel"));
        EXPECT_EQ(RecordingAds::count("CompletePanelAds"), 1);
        EXPECT_FALSE(active("Canvas/FailPanel"));
        // The watcher fired once: the bus stays held under the boarding camera.
        run(1);
        EXPECT_TRUE(held());
        EXPECT_EQ(coins(), 40 + 250);
        EXPECT_EQ(RecordingAds::count("CompletePanelAds"), 1);
    }
}

TEST_F(MissionChainTest, TouchingTheWalkingNursesLosesTheLevelOnce) {
    addAds();
    enterLevel(2);
    run(0.2f);
    drive(kSpeed);
    ASSERT_TRUE(runUntil([&] { return active("DoctorsStop/Doctors"); }, 5));
    ASSERT_TRUE(runUntil([&] { return !held(); }, 3)); // the doctors' stop is behind
    drive(kSpeed);
    ASSERT_TRUE(runUntil([&] { return active("PatientStop/Nurses1"); }, 5));
    // The held bus is moved into the walking nurses.
    body().setPosition(obj("PatientStop/Nurses1").transform().position());
    ASSERT_TRUE(runUntil([&] { return active("Canvas/FailPanel"); }, 0.2f));
    EXPECT_EQ(timeScale(), 0);
    EXPECT_TRUE(gone("PatientStop/Nurses1/Touch"));
    EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1);
    world.time().timeScale = 1;
    body().setPosition({0, 0, 50});
    run(0.1f);
    body().setPosition(obj("PatientStop/Nurses1").transform().position());
    run(0.1f);
    EXPECT_EQ(RecordingAds::count("FailPanelAds"), 1) << "the trigger is gone";
}

TEST_F(MissionChainTest, ReenteringTheDoctorsZoneFiresWithoutTheOneShotVolume) {
    enterLevel(2);
    run(0.2f);
    drive(kSpeed);
    ASSERT_TRUE(runUntil([&] { return GameManager::doctorsTriggerCounter == 1; }, 5));
    drive(-kSpeed); // back out of the zone, short of the one-shot volume
    run(1);
    EXPECT_LT(busZ(), 15.0f);
    EXPECT_EQ(GameManager::doctorsTriggerCounter, 1);
    drive(kSpeed);
    ASSERT_TRUE(runUntil([&] { return GameManager::doctorsTriggerCounter == 2; }, 2));
    world.step(0.02f);
    EXPECT_TRUE(held());
    EXPECT_TRUE(active("DoctorsStop/Doctors"));
    EXPECT_FALSE(gone("DoctorsStop/Plus"));
}

// Each watcher acts only in a frame that sees its counter at exactly 2.
TEST_F(MissionChainTest, ACounterPassingTwoBetweenFramesNeverFiresAndAFiredWatcherStaysFired) {
    struct Watcher {
        const char* zone;
        int* counter;
        const char* firedShows; // activated when the watcher fires
    };
    const Watcher watchers[] = {
        {"DoctorsStop/Zone", &GameManager::doctorsTriggerCounter, "DoctorsStop/Doctors"},
        {"PatientStop/Zone", &GameManager::triggerCounter, "PatientStop/Nurses1"},
        {"HospitalStop/Zone", &GameManager::dropTriggerCounter, "HospitalStop/Nurses"},
    };
    for (const Watcher& w : watchers) {
        SCOPED_TRACE(w.zone);
        enterLevel(2);
        run(0.2f);
        engine::Component* zone = obj(w.zone).components().back().get();
        // Two entries between two frames: 1 -> 3.
        zone->OnTriggerEnter(busCollider());
        world.step(0.02f);
        zone->OnTriggerEnter(busCollider());
        zone->OnTriggerEnter(busCollider());
        run(0.1f);
        EXPECT_EQ(*w.counter, 3);
        EXPECT_FALSE(active(w.firedShows));
        EXPECT_FALSE(held());
        // Even back at 2 (nothing in the game lowers it; only a test can) it would fire once.
        *w.counter = 2;
        world.step(0.02f);
        EXPECT_TRUE(active(w.firedShows));
        obj(w.firedShows).SetActive(false);
        body().setKinematic(false);
        run(0.1f);
        EXPECT_FALSE(active(w.firedShows)) << "a fired watcher never fires again";
        EXPECT_FALSE(held());
    }
}

TEST_F(MissionChainTest, HospitalUnlocksOncePerLevelAndAlwaysPays) {
    struct Case {
        int level;
        int stored; // "unlockBoxSelect" before; -1: no key yet
        int after;
    };
    // level stored after
    const Case cases[] = {
        {2, 2, 3},  // the highest unlocked level: the next one opens
        {2, 3, 3},  // replaying a passed level unlocks nothing
        {1, -1, 2}, // no key yet reads 1, which is level 1
        {3, 1, 1},  // (not reachable from the menus) a level above the count unlocks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " stored " + std::to_string(c.stored));
        session.store().SetInt(keys::coin, 5);
        if (c.stored >= 0) session.store().SetInt(keys::unlockBoxSelect, c.stored);
        else session.store().DeleteKey(keys::unlockBoxSelect);
        enterLevel(c.level);
        run(0.2f);
        // Entering the hospital zone twice, without its second volume, also wins.
        auto& zone = component<DropOnHospitalScript>("HospitalStop/Zone");
        zone.OnTriggerEnter(busCollider());
        world.step(0.02f);
        zone.OnTriggerEnter(busCollider());
        world.step(0.02f);
        EXPECT_EQ(session.store().GetInt(keys::unlockBoxSelect, -1), c.after);
        EXPECT_EQ(coins(), 5 + 250);
        EXPECT_TRUE(held());
        run(3.1f);
        EXPECT_TRUE(active("Canvas/CompletePanel"));
    }
}

TEST_F(MissionChainTest, AFailDuringTheWaitForCompleteHoldsItUntilTimeResumes) {
    enterLevel(2);
    run(0.2f);
    GameManager::dropTriggerCounter = 2;
    world.step(0.02f);
    run(1);
    GameManager::Instance->clickCall("fail");
    run(5);
    EXPECT_TRUE(active("Canvas/FailPanel"));
    EXPECT_FALSE(active("Canvas/CompletePanel")) << "the pending complete waits while time stands";
    GameManager::Instance->clickCall("resume");
    run(1.9f);
    EXPECT_FALSE(active("Canvas/CompletePanel"));
    run(0.2f);
    EXPECT_TRUE(active("Canvas/CompletePanel"));
}

TEST_F(MissionChainTest, NursesEndAndDrivingHintDependOnTheirTagAndOnLevelOne) {
    struct Case {
        int level;
        const char* tag;
        bool released, flyButton, flyHint, busHint;
    };
    // level tag       released flyButton flyHint busHint
    const Case cases[] = {
        {1, "nurse2", true, true, true, false},    {3, "nurse2", true, true, false, false},
        {1, "asdf", false, false, false, true},    {3, "asdf", false, false, false, false},
        {1, "nurse1", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.tag);
        enterLevel(c.level);
        run(0.2f);
        body().setKinematic(true);
        engine::GameObject& walker = world.createObject("Walker");
        walker.setTag(c.tag);
        auto* collider = walker.AddComponent<engine::BoxCollider>();
        component<NursesOffScript>("PatientStop/BusDoor").OnTriggerEnter(*collider);
        EXPECT_EQ(!held(), c.released);
        EXPECT_EQ(active("Canvas/FlyButton"), c.flyButton);
        EXPECT_EQ(active("Canvas/FlyIns"), c.flyHint);
        EXPECT_EQ(active("Canvas/BusIns"), c.busHint);
    }
}

TEST_F(MissionChainTest, StopsWithoutAVehicleOrLevelManagerSkipThoseSteps) {
    enterLevel(2);
    run(0.2f);
    // The vehicle goes away before any stop fires; the stops still do everything else.
    world.destroy(bus());
    GameManager::Instance = nullptr;
    world.step(0.02f);
    GameManager::doctorsTriggerCounter = 2;
    GameManager::triggerCounter = 2;
    GameManager::dropTriggerCounter = 2;
    world.step(0.02f);
    EXPECT_TRUE(active("DoctorsStop/Doctors"));
    EXPECT_TRUE(active("PatientStop/Nurses1"));
    EXPECT_TRUE(active("HospitalStop/Nurses"));
    run(3.1f); // "complete" finds no level manager and does nothing
    EXPECT_FALSE(active("Canvas/CompletePanel"));
}

} // namespace
