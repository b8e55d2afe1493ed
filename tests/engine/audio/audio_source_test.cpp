// Audio sources: play, stop, one-shots, looping, enabling, and the listener's master volume and
// global pause, as the headless state and the mixer see them.

#include <atomic>
#include <thread>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"

namespace audiotest {
namespace {

class Sources : public AudioWorld {};

TEST_F(Sources, PlayRunsTheClipToItsEndOnUnscaledTime) {
    AudioSource& s = source("S");
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_TRUE(audio().isPlaying("tone"));
    w.step(0.1f); // the frame it started in does not count
    EXPECT_FLOAT_EQ(s.time(), 0);
    w.time().timeScale = 0; // a paused game still hears its sounds run on
    frames(5);
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
    frames(5);
    EXPECT_FALSE(s.isPlaying()) << "a 1 s clip has ended after 1 s";
    EXPECT_FALSE(audio().isPlaying("tone"));
    EXPECT_EQ(s.time(), 0);
}

TEST_F(Sources, PitchSpeedsThePositionAndLoopingWrapsIt) {
    AudioSource& s = source("S");
    s.loop = true;
    s.pitch = 2;
    s.Play();
    frames(1);
    frames(6); // 0.6 s at double speed: 1.2 s into a 1 s clip
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
    s.Play(); // restart
    EXPECT_EQ(s.time(), 0);
    s.setTime(0.75f);
    EXPECT_NEAR(s.time(), 0.75f, 1e-6f);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(Sources, OneShotsLayerOnTopAndEndByThemselves) {
    AudioSource& s = source("S");
    s.Play();
    s.PlayOneShot(blip, 0.5f);
    s.PlayOneShot(blip);
    EXPECT_EQ(s.oneShotCount(), 2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip, tone) << "a one-shot does not replace the clip";
    frames(1);
    frames(2);
    EXPECT_EQ(s.oneShotCount(), 0) << "0.1 s blips are gone after 0.2 s";
    EXPECT_TRUE(s.isPlaying());
    s.PlayOneShot(blip);
    s.PlayOneShot(nullptr); // nothing to play
    s.Stop();               // stops the one-shots too
    EXPECT_EQ(s.oneShotCount(), 0);
}

TEST_F(Sources, InactiveOrDisabledSourcesPlayNothing) {
    AudioSource& s = source("S");
    s.Play();
    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying()) << "deactivating stops the sound";
    s.Play();
    s.PlayOneShot(blip); // the coin pick-up case: a source switched off plays nothing
    EXPECT_TRUE(audio().voices().empty());
    s.gameObject().SetActive(true);
    s.setEnabled(false);
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    s.clip = nullptr;
    s.setEnabled(true);
    s.Play();
    EXPECT_FALSE(s.isPlaying()) << "no clip, nothing to play";
}

TEST_F(Sources, PlayOnAwakeStartsOnEveryEnableAndDisablingStops) {
    AudioSource& s = source("Music", true);
    EXPECT_TRUE(s.isPlaying());
    frames(3);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.setEnabled(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0) << "re-enabling starts from the top";
    s.setEnabled(true); // already enabled: no restart
    frames(2);
    EXPECT_GT(s.time(), 0);
}

TEST_F(Sources, SceneFieldsNameTheClip) {
    w.addSceneJson(Json::parse(R"({"objects":[{"name":"M","components":[
        {"type":"AudioSource","clip":"tone","volume":0.5,"loop":true,"playOnAwake":true}]}]})"));
    AudioSource* s = w.findPath("M")->GetComponent<AudioSource>();
    EXPECT_EQ(s->clip, tone);
    EXPECT_TRUE(s->isPlaying());
    // A clip whose file is gone: the scene still loads, with a silent stand-in and one line.
    s->Stop();
    {
        engine::LogCapture log;
        w.addSceneJson(Json::parse(R"({"objects":[{"name":"N","components":[{"type":"AudioSource","clip":"nosuch"}]},
                                       {"name":"O","components":[{"type":"AudioSource","clip":"nosuch"}]}]})"),
                       "level.json");
        AudioSource* n = w.findPath("N")->GetComponent<AudioSource>();
        ASSERT_TRUE(n->clip);
        EXPECT_EQ(n->clip, w.findPath("O")->GetComponent<AudioSource>()->clip);
        n->Play();
        frames(1);
        EXPECT_EQ(peak(), 0);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("no audio clip 'nosuch'"), std::string::npos) << log.lines()[0].text;
    }
    // A name that is no clip name at all is bad scene data.
    try {
        w.addSceneJson(Json::parse(R"({"objects":[{"name":"P","components":[{"type":"AudioSource","clip":"../x"}]}]})"),
                       "level.json");
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("level.json"), std::string::npos) << msg;
        EXPECT_NE(msg.find("field 'clip'"), std::string::npos) << msg;
    }
}

TEST_F(Sources, MixIsHeardWhilePlayingAndSilentOtherwise) {
    EXPECT_EQ(peak(), 0) << "nothing playing";
    AudioSource& s = source("S");
    s.loop = true;
    s.Play();
    frames(1);
    const float full = peak();
    EXPECT_NEAR(full, 0.5f, 0.02f);

    struct Case {
        const char* name;
        float volume, master;
        bool mute, paused, overMaster;
        float expect; // peak relative to full
    };
    // clang-format off
    const Case cases[] = {
        // name                      volume master mute   paused overMaster -> level
        {"half volume",              0.5f,  1,     false, false, false,     0.5f},
        {"master quarter",           1,     0.25f, false, false, false,     0.25f},
        {"master zero",              1,     0,     false, false, false,     0},
        {"master zero, heard over",  1,     0,     false, false, true,      1},
        {"master quarter, over",     0.5f,  0.25f, false, false, true,      0.5f},
        {"muted, over",              1,     0,     true,  false, true,      0},
        {"paused, over",             1,     0,     false, true,  true,      0},
        {"muted",                    1,     1,     true,  false, false,     0},
        {"paused",                   1,     1,     false, true,  false,     0},
        {"back to full",             1,     1,     false, false, false,     1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.volume = c.volume;
        s.mute = c.mute;
        s.ignoreListenerVolume = c.overMaster;
        AudioListener::volume = c.master;
        AudioListener::pause = c.paused;
        frames(1);
        EXPECT_NEAR(peak(), full * c.expect, 0.02f);
    }
}

TEST_F(Sources, ThePlayersMusicAndEffectsVolumesEachScaleTheirOwnSources) {
    AudioSource& s = source("S");
    s.loop = true;
    s.Play();
    frames(1);
    const float full = peak();
    ASSERT_GT(full, 0.1f);
    struct Case {
        const char* group;
        float music, effects;
        float expect; // peak relative to full
    };
    // clang-format off
    const Case cases[] = {
        // group     music  effects -> level
        {"music",    0.5f,  1,      0.5f},
        {"music",    1,     0,      1},
        {"",         1,     0.25f,  0.25f},
        {"engine",   0,     1,      1},   // any group but music is an effect
        {"music",    0,     1,      0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.music) + " " + std::to_string(c.effects));
        s.mixGroup = c.group;
        AudioListener::musicVolume = c.music;
        AudioListener::effectsVolume = c.effects;
        frames(1);
        EXPECT_NEAR(peak(), full * c.expect, 0.02f);
    }
    AudioListener::musicVolume = AudioListener::effectsVolume = 1;
}

TEST_F(Sources, GlobalPauseHoldsEverySourceWhereItIs) {
    AudioSource& s = source("S");
    s.Play();
    frames(2);
    s.PlayOneShot(blip);
    frames(1);
    const float at = s.time();
    AudioListener::pause = true;
    frames(20);
    EXPECT_TRUE(s.isPlaying()) << "paused, not ended";
    EXPECT_EQ(s.oneShotCount(), 1);
    EXPECT_EQ(s.time(), at);
    EXPECT_EQ(peak(), 0);
    AudioListener::pause = false;
    frames(1);
    EXPECT_GT(s.time(), at);
    EXPECT_GT(peak(), 0);
}

TEST_F(Sources, AMutedClipStillEndsOnTimeInTheMixer) {
    AudioSource& s = source("S");
    s.clip = blip; // 800 frames at 8 kHz
    s.mute = true;
    s.Play();
    frames(1);
    peak(400);
    s.mute = false;
    frames(1, 0.01f); // the game clock is behind the mixer's: the mixer goes on from where it was
    const float rest = peak(400);
    EXPECT_GT(rest, 0);
    EXPECT_EQ(peak(400), 0) << "the blip's 800 frames are used up";
}

TEST_F(Sources, ManySoundsAtOnceStayWithinTheVoiceLimit) {
    AudioSource& music = source("Music");
    music.Play();
    AudioSource& fx = source("Fx");
    for (int i = 0; i < AudioSystem::kMaxVoices + 20; ++i) fx.PlayOneShot(blip);
    EXPECT_EQ(static_cast<int>(audio().voices().size()), AudioSystem::kMaxVoices);
    EXPECT_TRUE(music.isPlaying()) << "one-shots make room among themselves";
}

TEST_F(Sources, TheListenerPlacesSpatialSources) {
    GameObject& ears = w.createObject("Ears");
    ears.AddComponent<AudioListener>();
    AudioSource& s = source("S");
    s.loop = true;
    s.spatialBlend = 1;
    s.minDistance = 1;
    s.transform().setPosition({10, 0, 0}); // to the right, 10 m away
    s.Play();
    frames(1);
    buf.assign(1600, 0);
    audio().mix(buf.data(), 800, 2, 8000);
    float left = 0, right = 0;
    for (size_t i = 0; i < buf.size(); i += 2) {
        left = std::max(left, std::abs(buf[i]));
        right = std::max(right, std::abs(buf[i + 1]));
    }
    EXPECT_NEAR(right, 0.05f, 0.005f) << "a tenth of the volume at ten times the minimum distance";
    EXPECT_LT(left, right * 0.1f);
}

TEST_F(Sources, TheMixerRunsOnAnotherThreadWhileTheGamePlays) {
    // The device thread mixes while the game starts and stops sounds; run under ThreadSanitizer
    // (SKYBUS_TSAN) this is the check that the two sides share nothing unguarded.
    AudioSource& s = source("S");
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, loudBlocks{0};
    std::thread device([&] {
        std::vector<float> out(512);
        while (!stop) {
            audio().mix(out.data(), 256, 2, 8000);
            float p = 0;
            for (float v : out) p = std::max(p, std::abs(v));
            if (p > 0) ++loudBlocks;
            ++blocks;
        }
    });
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) s.Play();
        if (i % 5 == 0) s.PlayOneShot(blip);
        if (i % 7 == 0) s.Stop();
        w.step(0.01f);
    }
    // Waits until the device thread has mixed `n` more blocks, or `done` holds.
    auto mixed = [&](int n, const auto& done) {
        for (const int until = blocks + n; blocks < until && !done();) std::this_thread::yield();
    };
    // Playing on: the device thread must be heard picking the sound up.
    s.Play();
    w.step(0.01f);
    mixed(100000, [&] { return loudBlocks > 0 && blocks >= 10; });
    EXPECT_GT(loudBlocks.load(), 0) << "the mixer thread never heard the game's sound";
    // Stopped, the snapshots the mixer takes from then on are silent.
    s.Stop();
    w.step(0.01f);
    mixed(5, [] { return false; });
    stop = true;
    device.join();
    EXPECT_EQ(peak(), 0) << "a stopped source still sounds";
}

} // namespace
} // namespace audiotest
