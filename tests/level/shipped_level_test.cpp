// The shipped level scene of the primary flow (assets/scenes/primary/scene1.json) as a player
// meets it, level by level and with either bus: the boarding camera at the stops whatever the
// frame time, the painted stop box that starts the boarding, the level-1 hints, the chosen bus
// followed by every reference to "the player's vehicle", a won level that keeps its bus, and the
// check mode's finish in place of the hospital, and the sounds of the boarding and the rings.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/fx/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/session.h"
#include "level/ArrowDirection.h"
#include "level/DocOffScript.h"
#include "level/FirstBusCollider.h"
#include "level/GameManager.h"
#include "level/LevelComplete.h"
#include "level/NursesOffScript.h"
#include "level/PickUpDoctors.h"
#include "level/PlayerControls.h"
#include "level/SecondBusCollider.h"
#include "level/cam2OnScript.h"
#include "menus/LevelSelection.h"
#include "menus/ModeSelection.h"
#include "shared/progress_keys.h"
#include "tests/common/test_context.h"

namespace {

constexpr int kLevelScene = 4;

/// A frame-time pattern: the first frame (the one that loads the level) and the ones after it.
struct FrameTimes {
    const char* name;
    float loadFrame;
    float frame;
};

const FrameTimes kFrameTimes[] = {
    // name                  load frame  later frames
    {"60 fps", 1 / 60.0f, 1 / 60.0f},
    {"30 fps", 1 / 30.0f, 1 / 30.0f},
    {"hitch after load", 0.1f, 0.04f},
    {"slow device", 0.05f, 0.05f},
};

class ShippedLevel : public ::testing::Test {
protected:
    ShippedLevel() : session(test::headlessOptions()), world(session.world()) {
        ModeSelection::boxSelect = ModeSelection::checkSelect = false; // no mode left from another test
    }
    ~ShippedLevel() override { ModeSelection::boxSelect = ModeSelection::checkSelect = false; }

    /// Opens level `level` with bus `bus` chosen; the load happens inside a frame of `loadFrame`.
    void open(int level, int bus, float loadFrame = 1 / 60.0f) {
        session.store().SetInt("vehicles", bus);
        LevelSelection::Levels = level;
        world.loadScene(kLevelScene);
        world.step(loadFrame);
        ASSERT_EQ(world.activeSceneName(), "scene1");
    }
    void run(double seconds, float frame = 1 / 60.0f) {
        for (double t = 0; t < seconds; t += frame) world.step(frame);
    }
    engine::GameObject& obj(const std::string& path) {
        engine::GameObject* o = world.findPath(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    template <class T>
    T& comp(const std::string& path) {
        T* c = obj(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << "no component on " << path;
        return *c;
    }
    std::string lvl(int level) { return "Levels/Level" + std::to_string(level) + "/"; }
    engine::GameObject& bus(int index) { return obj("Vehicles/Bus" + std::to_string(index)); }
    bool held(int index) { return bus(index).GetComponent<engine::Rigidbody>()->isKinematic(); }
    bool boardingCameraShows() {
        engine::Camera* shown = engine::Camera::main();
        return shown && shown->gameObject().CompareTag("cam1");
    }

    game::Session session;
    engine::World& world;
};

class ShippedLevelAtFrameTime : public ShippedLevel, public ::testing::WithParamInterface<FrameTimes> {};

TEST_P(ShippedLevelAtFrameTime, BoardingCameraIsFoundAndShowsAtEachStop) {
    const FrameTimes& ft = GetParam();
    for (int level = 1; level <= LevelSelection::kLevelCount; ++level)
        for (int chosen = 0; chosen < 2; ++chosen) {
            SCOPED_TRACE(std::string(ft.name) + ", level " + std::to_string(level) + ", bus " + std::to_string(chosen));
            open(level, chosen, ft.loadFrame);
            run(0.5, ft.frame);
            engine::GameObject* boardingCam = world.findPath("Cameras/BoardingCam");
            ASSERT_NE(boardingCam, nullptr);
            EXPECT_FALSE(boardingCam->activeSelf()) << "switched off by the level manager";
            EXPECT_EQ(comp<PickUpDoctors>(lvl(level) + "DoctorsStop/Zone").cam.get(), boardingCam);
            EXPECT_EQ(comp<cam2OnScript>(lvl(level) + "PatientStop/CutToCam2").cam1.get(), boardingCam);
            if (level != 1) {
                EXPECT_EQ(comp<DocOffScript>(lvl(level) + "DoctorsStop/DoorEnd").cam.get(), boardingCam);
            }

            // The doctors' stop fires: the chosen bus is held under the boarding camera.
            GameManager::doctorsTriggerCounter = 2;
            world.step(ft.frame);
            EXPECT_TRUE(boardingCameraShows());
            EXPECT_TRUE(held(chosen));
            // The doctors reach the door: the camera goes, the chosen bus drives again.
            run(6, ft.frame);
            EXPECT_FALSE(boardingCameraShows());
            EXPECT_FALSE(held(chosen)) << "the bus the player chose is released";

            // The patient's stop: held under the boarding camera, then the nurses' walk ends
            // with the chosen bus released and the take-off button shown.
            GameManager::triggerCounter = 2;
            world.step(ft.frame);
            EXPECT_TRUE(boardingCameraShows());
            EXPECT_TRUE(held(chosen));
            run(12, ft.frame);
            EXPECT_FALSE(held(chosen)) << "the bus the player chose is released";
            EXPECT_TRUE(obj("Canvas/Controls/FlyButton").activeInHierarchy());
            if (level == 1) {
                GameManager& gm = comp<GameManager>("GameManager");
                EXPECT_TRUE(gm.flyIns->activeSelf()) << "take-off hint";
                EXPECT_TRUE(gm.busIns->activeSelf()) << "back-to-driving hint";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ShippedLevelAtFrameTime, ::testing::ValuesIn(kFrameTimes),
                         [](const ::testing::TestParamInfo<FrameTimes>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

// The box painted on the lane is the stop's second volume, and the zone reaches into it: a bus
// driving onto the blue (or red) box has entered both volumes, so the boarding starts there.
TEST_F(ShippedLevel, ThePaintedStopBoxIsWhereTheBoardingStarts) {
    open(1, 0);
    for (int level = 1; level <= LevelSelection::kLevelCount; ++level)
        for (const char* stop : {"DoctorsStop", "PatientStop"}) {
            SCOPED_TRACE(lvl(level) + stop);
            const std::string base = lvl(level) + stop + "/";
            engine::GameObject& plus = obj(base + "PlusVolume");
            engine::GameObject& zone = obj(base + "Zone");
            auto* plusBox = plus.GetComponent<engine::BoxCollider>();
            auto* zoneBox = zone.GetComponent<engine::BoxCollider>();
            ASSERT_TRUE(plusBox && zoneBox);
            // the painted box covers the volume's footprint exactly
            engine::GameObject* paint = world.findPath(base + "PlusVolume/Marker");
            ASSERT_NE(paint, nullptr) << "the stop box is painted";
            const engine::Vec3 paintAt = paint->transform().position();
            const engine::Vec3 paintSize = paint->transform().localScale();
            const engine::Vec3 plusAt = plus.transform().position();
            EXPECT_NEAR(paintAt.x, plusAt.x, 1e-3);
            EXPECT_NEAR(paintAt.z, plusAt.z, 1e-3);
            EXPECT_NEAR(paintSize.x, plusBox->size().x, 1e-3);
            EXPECT_NEAR(paintSize.z, plusBox->size().z, 1e-3);
            EXPECT_EQ(world.findPath(base + "Zone/Marker"), nullptr) << "only the box that counts is painted";
            // the zone reaches into the box along the lane
            const float zoneFar = zone.transform().position().z + zoneBox->size().z / 2;
            const float boxNear = plusAt.z - plusBox->size().z / 2;
            EXPECT_GT(zoneFar, boxNear);
        }
}

// Bus 1 chosen: the slow-motion camera turns to the bus the player drives, not the hidden bus 0,
// and stands where nothing of the city is between it and the zone.
TEST_F(ShippedLevel, SlowMotionCameraWatchesTheChosenBus) {
    for (int level : {2, 5}) {
        SCOPED_TRACE(level);
        open(level, 1);
        run(0.2);
        engine::GameObject& cam = obj(lvl(level) + "SlowMotionCam");
        cam.SetActive(true);
        world.step(1 / 60.0f);
        const engine::Vec3 toBus = glm::normalize(bus(1).transform().position() - cam.transform().position());
        EXPECT_GT(glm::dot(cam.transform().forward(), toBus), 0.999f);
        cam.SetActive(false);
    }
}

// Levels 3 and 5: the hospital's gate is also the second ring, whose shot ends 15 s after the
// win; the won level keeps the bus where it stopped until the scene is left.
TEST_F(ShippedLevel, AWonLevelKeepsTheBusHeldAfterTheLastRingShot) {
    for (int level : {3, 5})
        for (int chosen = 0; chosen < 2; ++chosen) {
            SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(chosen));
            open(level, chosen);
            run(0.5);
            engine::Collider* busCollider = bus(chosen).GetComponentInChildren<engine::Collider>();
            ASSERT_NE(busCollider, nullptr);
            comp<SecondBusCollider>(lvl(level) + "HospitalStop/SecondRingGate").OnTriggerEnter(*busCollider);
            GameManager::dropTriggerCounter = 2;
            world.step(1 / 60.0f);
            EXPECT_FALSE(GameManager::startTimer) << "won";
            const engine::Vec3 at = bus(chosen).transform().position();
            run(20);
            EXPECT_TRUE(obj("Canvas/CompletePanel").activeSelf());
            EXPECT_TRUE(held(chosen));
            EXPECT_LT(glm::length(bus(chosen).transform().position() - at), 0.01f);
        }
}

// Check mode: each level ends at its finish pad instead of the hospital. The guide arrow points
// at the pad; reaching it fades the screen, holds the chosen bus, raises "unlockCheckSelect",
// brings the airship in as the screen clears and shows the won panel 8 s after the finish.
TEST_F(ShippedLevel, CheckModeEndsAtTheFinishPadWithTheFadeAndTheWonPanel) {
    const float frame = 1 / 30.0f;
    for (int level = 1; level <= LevelSelection::kLevelCount; ++level)
        for (int chosen = 0; chosen < 2; ++chosen) {
            SCOPED_TRACE("level " + std::to_string(level) + ", bus " + std::to_string(chosen));
            session.store().SetInt(keys::unlockCheckSelect, level);
            session.store().SetInt(keys::coin, 0);
            ModeSelection::checkSelect = true;
            open(level, chosen, frame);
            run(0.5, frame);
            ASSERT_TRUE(obj(lvl(level) + "CheckMode").activeInHierarchy());
            EXPECT_FALSE(obj(lvl(level) + "HospitalStop").activeInHierarchy()) << "no drop-off in check mode";
            engine::GameObject& finish = obj(lvl(level) + "CheckMode/Finish/FinishZone");
            EXPECT_EQ(comp<ArrowDirection>("Cameras/ChaseCam/Arrow").target.get(), &finish);
            EXPECT_EQ(comp<engine::Animator>("FadeCanvas/Fade").currentState(), "Clear");

            engine::Collider* busCollider = bus(chosen).GetComponentInChildren<engine::Collider>();
            ASSERT_NE(busCollider, nullptr);
            comp<LevelComplete>(lvl(level) + "CheckMode/Finish/FinishZone").OnTriggerEnter(*busCollider);
            world.step(frame);
            EXPECT_FALSE(GameManager::startTimer) << "the countdown stops";
            EXPECT_TRUE(held(chosen));
            EXPECT_EQ(session.store().GetInt(keys::unlockCheckSelect), level + 1);
            EXPECT_EQ(session.store().GetInt(keys::coin), 100);
            EXPECT_EQ(comp<engine::Animator>("FadeCanvas/Fade").currentState(), "FadeOut");
            const engine::Vec3 at = bus(chosen).transform().position();
            run(2.2, frame);
            EXPECT_EQ(comp<engine::Animator>("FadeCanvas/Fade").currentState(), "FadeIn");
            EXPECT_TRUE(obj(lvl(level) + "CheckMode/AirAmbulance").activeInHierarchy());
            EXPECT_FALSE(obj("Canvas/CompletePanel").activeSelf());
            run(6.2, frame);
            EXPECT_TRUE(obj("Canvas/CompletePanel").activeSelf());
            EXPECT_TRUE(held(chosen));
            // Landing and taking off again does not let the won bus go either.
            auto& controls = comp<PlayerControls>("PlayerController");
            controls.CarCuttonFn();
            controls.FlyButton();
            run(2, frame);
            EXPECT_TRUE(held(chosen));
            EXPECT_LT(glm::length(bus(chosen).transform().position() - at), 0.01f);
        }
    // Box mode keeps the hospital and leaves the finish out.
    ModeSelection::checkSelect = false;
    ModeSelection::boxSelect = true;
    open(2, 0);
    run(0.2);
    EXPECT_FALSE(obj(lvl(2) + "CheckMode").activeInHierarchy());
    EXPECT_TRUE(obj(lvl(2) + "HospitalStop").activeInHierarchy());
}

// The boarding chime sounds as each stop's passengers set off, and a whoosh as each ring is
// flown through: on the effects volume, heard wherever the camera stands, and only then.
TEST_F(ShippedLevel, BoardingAndRingsAreHeardAsTheyHappen) {
    const auto voiceOf = [&](const std::string& path, const char* clip) -> const engine::AudioSystem::Voice* {
        auto* source = obj(path).GetComponent<engine::AudioSource>();
        if (!source) {
            ADD_FAILURE() << "no sound on " << path;
            return nullptr;
        }
        EXPECT_TRUE(source->clip && source->clip->name() == clip) << path;
        EXPECT_EQ(source->mixGroup, "") << "effects volume: " << path;
        EXPECT_EQ(source->spatialBlend, 0.0f) << path;
        engine::AudioSystem* audio = engine::AudioSystem::get();
        return audio ? audio->mainVoice(*source) : nullptr;
    };
    const float frame = 1 / 30.0f;
    for (int level = 1; level <= LevelSelection::kLevelCount; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int chosen = level % 2;
        open(level, chosen, frame);
        run(0.5, frame);
        const std::string doctors = lvl(level) + "DoctorsStop/Doctors";
        const std::string nurses = lvl(level) + "PatientStop/Nurses1";
        EXPECT_EQ(voiceOf(doctors, "board_chime"), nullptr) << "silent until the bus stops";
        GameManager::doctorsTriggerCounter = 2;
        world.step(frame);
        EXPECT_NE(voiceOf(doctors, "board_chime"), nullptr);
        run(6, frame);
        EXPECT_EQ(voiceOf(nurses, "board_chime"), nullptr);
        GameManager::triggerCounter = 2;
        world.step(frame);
        EXPECT_NE(voiceOf(nurses, "board_chime"), nullptr);
        if (level != 3 && level != 5) continue;
        engine::Collider* busCollider = bus(chosen).GetComponentInChildren<engine::Collider>();
        ASSERT_NE(busCollider, nullptr);
        run(12, frame);
        EXPECT_EQ(voiceOf(lvl(level) + "RingCam", "ring_pass"), nullptr);
        comp<FirstBusCollider>(lvl(level) + "FirstRingGate").OnTriggerEnter(*busCollider);
        world.step(frame);
        EXPECT_NE(voiceOf(lvl(level) + "RingCam", "ring_pass"), nullptr);
        run(16, frame); // the shot ends; the second ring leads to the hospital
        const std::string finale = lvl(level) + "HospitalStop/FinaleCam";
        EXPECT_EQ(voiceOf(finale, "ring_pass"), nullptr);
        comp<SecondBusCollider>(lvl(level) + "HospitalStop/SecondRingGate").OnTriggerEnter(*busCollider);
        world.step(frame);
        EXPECT_NE(voiceOf(finale, "ring_pass"), nullptr);
    }
}

// The tyre-shop sign by the start of level 1: the tyre turns flat against the board's face, its
// axle pointing along the board's normal at the oncoming traffic, with no gap to the board.
TEST_F(ShippedLevel, TheSignsTyreTurnsFlatAgainstItsBoard) {
    open(1, 0);
    const engine::Transform& board = obj("Props/TyreSign/Board").transform();
    const engine::Transform& rubber = obj("Props/TyreSign/Tyre/Rubber").transform();
    const engine::Quat before = rubber.rotation();
    for (float seconds : {0.5f, 2.0f}) {
        run(seconds, 1 / 30.0f);
        SCOPED_TRACE(seconds);
        // The cylinder's axis is its local up: the axle.
        EXPECT_GT(std::abs(glm::dot(rubber.up(), board.forward())), 0.999f);
        // Half the board's thickness plus half the tyre's width, along the board's normal.
        const float gap = std::abs(glm::dot(rubber.position() - board.position(), board.forward()));
        EXPECT_NEAR(gap, board.lossyScale().z / 2 + rubber.lossyScale().y, 0.02f);
    }
    EXPECT_GT(engine::math::angle(rubber.rotation(), before), 1.0f) << "the tyre stands still";
}

} // namespace
