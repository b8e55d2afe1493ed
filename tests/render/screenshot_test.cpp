// The windowed game's picture: the binary renders a scene under SDL's offscreen video driver
// (Mesa's software GL) and writes a PNG, which these tests read back and look at. Without any
// GL context on the machine the game exits with code 3 and the tests skip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/render/frame_stats_line.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    /// Distinct colours (quantised to 5 bits a channel) inside a rectangle given in fractions
    /// of the picture, top-left origin.
    size_t colours(float x0 = 0, float y0 = 0, float x1 = 1, float y1 = 1) const {
        std::set<unsigned> seen;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                seen.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return seen.size();
    }
    /// Share of pixels close to white inside the rectangle (text is drawn white here).
    double whiteShare(float x0, float y0, float x1, float y1) const {
        size_t n = 0, white = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++n) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++white;
            }
        return n ? static_cast<double>(white) / static_cast<double>(n) : 0;
    }
    /// Share of pixels burnt out to full white (every channel 250 or more) in the rectangle.
    double burntShare(float x0, float y0, float x1, float y1) const {
        size_t n = 0, burnt = 0;
        for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
            for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x, ++n) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                if (std::min({p[0], p[1], p[2]}) >= 250) ++burnt;
            }
        return n ? static_cast<double>(burnt) / static_cast<double>(n) : 0;
    }
};

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skybus-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// Runs the game for a screenshot (after 1 s unless `when` says otherwise); returns false
    /// (and skips the test) without GL. What the game printed is left in said_.
    bool shoot(const std::string& scene, const std::string& size, Picture& out, const std::string& flow = "primary",
               const std::string& when = "--seconds 1") {
        fs::path png = dir_ / ("shot-" + std::to_string(++n_) + ".png");
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SKYBUS_BINARY) +
                          "' --flow " + flow + " --scene '" + scene + "' --size " + size + " " + when +
                          " --data-dir '" + (dir_ / "data").string() + "' --screenshot '" + png.string() + "' > '" +
                          (dir_ / "log.txt").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream log(dir_ / "log.txt");
        said_.assign((std::istreambuf_iterator<char>(log)), {});
        const std::string& text = said_;
        if (code == 3) {
            ADD_FAILURE() << "no GL context although the probe made one:\n" << text;
            return false;
        }
        EXPECT_EQ(code, 0) << text;
        int comp = 0;
        unsigned char* px = stbi_load(png.string().c_str(), &out.w, &out.h, &comp, 3);
        EXPECT_NE(px, nullptr) << "no PNG written; game said:\n" << text;
        if (!px) return false;
        out.rgb.assign(px, px + static_cast<size_t>(out.w) * out.h * 3);
        stbi_image_free(px);
        return true;
    }

    /// Runs the game for five timed frames of `scene` at 160 x 90; its exit status (-1 when it
    /// did not exit) and everything it printed.
    int frameStats(const std::string& scene, std::string& text) {
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SKYBUS_BINARY) +
                          "' --scene '" + scene + "' --size 160x90 --frame-stats 5 --data-dir '" +
                          (dir_ / "data").string() + "' > '" + (dir_ / "log.txt").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream log(dir_ / "log.txt");
        text.assign((std::istreambuf_iterator<char>(log)), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    int n_ = 0;
    std::string said_;
};

bool hasGl() {
    // One cheap run decides for every test: exit code 3 means no window or GL context at all.
    static int state = -1;
    if (state < 0) {
        fs::path png = fs::temp_directory_path() / ("skybus-glprobe-" + std::to_string(::getpid()) + ".png");
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(SKYBUS_BINARY) +
                          "' --scene '" SKYBUS_TESTS_DIR "/render/scenes/street.json' --size 64x64 --seconds 0 "
                          "--data-dir '" +
                          fs::temp_directory_path().string() + "/skybus-glprobe-data' --screenshot '" + png.string() +
                          "' > /dev/null 2>&1";
        int status = std::system(cmd.c_str());
        state = WIFEXITED(status) && WEXITSTATUS(status) == 3 ? 0 : 1;
        std::error_code ec;
        fs::remove(png, ec);
    }
    return state == 1;
}

#define REQUIRE_GL()                                                                                                   \
    do {                                                                                                               \
        if (!hasGl()) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (offscreen driver)";                     \
    } while (0)

const std::string kStreet = SKYBUS_TESTS_DIR "/render/scenes/street.json";

TEST_F(Screenshot, StreetSceneShowsSkyGroundModelsAndHudAtThreeSizes) {
    REQUIRE_GL();
    // 2400 x 1080 (a wide phone) also covers a 3D view drawn smaller and scaled up to the window.
    for (const char* size : {"1280x720", "800x600", "2400x1080"}) {
        SCOPED_TRACE(size);
        Picture p;
        ASSERT_TRUE(shoot(kStreet, size, p));
        std::string want(size);
        EXPECT_EQ(std::to_string(p.w) + "x" + std::to_string(p.h), want);
        // A lit, textured, shadowed 3D view has hundreds of colours; a blank or flat one a few.
        EXPECT_GT(p.colours(), 400u);
        // The sky is above the middle of the view, bluish and bright.
        const unsigned char* sky = &p.rgb[(static_cast<size_t>(p.h * 0.18) * p.w + p.w * 3 / 4) * 3];
        EXPECT_GT(sky[2], sky[0]) << "sky pixel is not blue";
        EXPECT_GT(sky[2], 150);
        // The title text of the HUD bar: white glyph pixels in the top-left strip.
        EXPECT_GT(p.whiteShare(0.0f, 0.0f, 0.5f, 0.09f), 0.03);
        // The "GAS" control at the bottom right: its green face and the label on it.
        EXPECT_GT(p.colours(0.8f, 0.7f, 1.0f, 1.0f), 8u);
    }
}

TEST_F(Screenshot, WhiteSurfacesInFullSunKeepTheirShading) {
    REQUIRE_GL();
    // A white box on a white floor under the selection screens' sun: lit well past what the
    // screen shows, each face still reads as its own shade, and nothing burns out to flat white.
    Picture p;
    ASSERT_TRUE(shoot(SKYBUS_TESTS_DIR "/render/scenes/white_in_sun.json", "1280x720", p));
    auto grey = [&p](float x, float y) {
        const unsigned char* px = &p.rgb[(static_cast<size_t>(y * p.h) * p.w + static_cast<size_t>(x * p.w)) * 3];
        return (px[0] + px[1] + px[2]) / 3;
    };
    const int top = grey(0.5f, 0.37f), sunSide = grey(0.57f, 0.5f), shadeSide = grey(0.45f, 0.5f);
    EXPECT_LT(top, 250);
    EXPECT_GT(top, sunSide + 6) << "the top and the sunlit side read as one";
    EXPECT_GT(sunSide, shadeSide + 20);
    EXPECT_LT(p.burntShare(0, 0.45f, 1, 1), 0.01) << "the floor";
    EXPECT_GT(grey(0.2f, 0.8f), 200) << "the floor is still white";
    // The shipped selection screens: the vehicle on its turntable and the pale floor beside it
    // (in the garage under its lamps too). Only headlamps, lights themselves, are full white.
    for (const char* flow : {"primary", "alternate"}) {
        SCOPED_TRACE(flow);
        Picture shown;
        ASSERT_TRUE(shoot(std::string(flow) == "primary" ? "VehicleSelection" : "Garage", "1280x720", shown, flow));
        EXPECT_LT(shown.burntShare(0.3f, 0.3f, 0.75f, 0.7f), 0.02) << "the vehicle";
        EXPECT_LT(shown.burntShare(0.0f, 0.5f, 0.18f, 0.8f), 0.01) << "the floor";
    }
}

TEST_F(Screenshot, LoadingSceneOfBothFlowsRenders) {
    REQUIRE_GL();
    for (const char* flow : {"primary", "alternate"}) {
        SCOPED_TRACE(flow);
        Picture p;
        ASSERT_TRUE(shoot("0", "960x540", p, flow));
        EXPECT_EQ(p.w, 960);
        EXPECT_EQ(p.h, 540);
        // Judge the content only once the scene draws something (a camera or a canvas).
        std::ifstream in(std::string(SKYBUS_ASSETS_DIR) + "/scenes/" + flow + "/loading.json");
        std::string scene((std::istreambuf_iterator<char>(in)), {});
        if (scene.find("\"type\": \"Camera\"") != std::string::npos ||
            scene.find("\"type\": \"Canvas\"") != std::string::npos) {
            EXPECT_GT(p.colours(), 4u) << "the loading scene renders blank";
        }
    }
}

TEST_F(Screenshot, BadSceneFileIsOneClearErrorNotACrash) {
    REQUIRE_GL();
    fs::path bad = dir_ / "bad.json";
    std::ofstream(bad) << R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
    std::string cmd = "SDL_VIDEODRIVER=offscreen '" + std::string(SKYBUS_BINARY) + "' --scene '" + bad.string() +
                      "' --data-dir '" + (dir_ / "data").string() + "' --screenshot '" + (dir_ / "x.png").string() +
                      "' > '" + (dir_ / "log.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream log(dir_ / "log.txt");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("NoSuchThing"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

TEST_F(Screenshot, FrameStatsTimeEveryDrawnFrameAndQuit) {
    REQUIRE_GL();
    std::string text;
    EXPECT_EQ(frameStats(kStreet, text), 0) << text;
    const size_t at = text.find("frame-stats: 5 frames at 160 x 90");
    ASSERT_NE(at, std::string::npos) << text;
    double p50 = 0, p99 = 0, mean = 0;
    const size_t tail = text.find("\": p50 ", at);
    ASSERT_NE(tail, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + tail, "\": p50 %lf ms, p99 %lf ms, mean %lf ms", &p50, &p99, &mean), 3)
        << text;
    // Drawn frames take time; the order of the figures holds.
    EXPECT_GT(p50, 0.0);
    EXPECT_LE(p50, p99);
    EXPECT_GT(mean, 0.0);
    // The game's CPU work is a part of every frame: more than nothing, never more than the frame.
    const size_t cpuAt = text.find("; game CPU p50 ", at);
    ASSERT_NE(cpuAt, std::string::npos) << text;
    double cpu50 = 0, cpu99 = 0, cpuMean = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str() + cpuAt, "; game CPU p50 %lf ms, p99 %lf ms, mean %lf ms", &cpu50, &cpu99, &cpuMean),
        3)
        << text;
    EXPECT_GT(cpu50, 0.0) << text;
    EXPECT_LE(cpu50, cpu99) << text;
    EXPECT_LE(cpu50, p50) << text;
    EXPECT_LE(cpuMean, mean) << text;
}

TEST_F(Screenshot, AFrameDrawnAfterOthersIsTheFrameDrawnAlone) {
    REQUIRE_GL();
    // Level 1 in motion (its traffic, the marksman's fire) at 0.1 s steps, so that a shadow one
    // frame behind would show. In play every frame is drawn, and the GL may still be drawing one
    // while the next is prepared and its shadow map drawn; the 90th frame drawn so must be, pixel
    // for pixel, the 90th frame drawn alone.
    const std::string level = "--level 1 --frame-time 0.1 ";
    Picture alone, played;
    ASSERT_TRUE(shoot("scene1", "320x180", alone, "primary", level + "--seconds 9"));
    const std::string aloneSaid = said_;
    ASSERT_TRUE(shoot("scene1", "320x180", played, "primary", level + "--frame-stats 30"));
    for (const std::string& said : {aloneSaid, said_})
        ASSERT_NE(said.find("(320 x 180) after 90 frames, 9.00 s"), std::string::npos) << said;
    ASSERT_EQ(alone.rgb.size(), played.rgb.size());
    size_t differ = 0;
    for (size_t i = 0; i < alone.rgb.size(); i += 3)
        differ += !std::equal(&alone.rgb[i], &alone.rgb[i] + 3, &played.rgb[i]);
    EXPECT_EQ(differ, 0u) << "pixels that differ";
    EXPECT_GT(played.colours(), 400u) << "a lit, shadowed view";
}

TEST_F(Screenshot, StillMenuKeepsItsShadowMapInsteadOfRedrawingIt) {
    REQUIRE_GL();
    // Nothing in the main menu moves: after its first frame the shadow map is reused, while its
    // casters are still found (and drawn again the moment one moves).
    std::string text;
    EXPECT_EQ(frameStats("Mainmenu", text), 0) << text;
    render_test::LastFrame last;
    ASSERT_TRUE(render_test::parseLastFrame(text, last)) << text;
    EXPECT_GT(last.draws, 0) << text;
    EXPECT_GT(last.shadowTriangles, 0) << text;
    EXPECT_EQ(last.shadowDraws, 0) << text;
}

} // namespace
