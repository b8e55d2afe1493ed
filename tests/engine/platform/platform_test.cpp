// Opening pages, quitting, screen size and orientation.

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tests/engine/platform/platform_test_util.h"

using namespace engine;
using platform_test::EventSink;
using platform_test::PlatformWorld;

namespace {

// Checks the platform service through its static calls: which addresses it accepts, what a refusal
// logs, how quitting reaches the world, and how a screen size turns into an orientation and
// listener calls. The URL table drives a filter check that needs no world, while the fixture tests
// run in a world whose input and platform services are already installed. Sizes are set on one
// service instance and read back through the static getters of both, because the two share one
// size.
struct UrlCase {
    const char* url;
    bool allowed;
};

// url                                                             allowed
const UrlCase kUrlCases[] = {
    {"http://example.com", true},
    {"https://example.com/privacy-policy.html", true},
    {"HTTPS://Example.com/Privacy", true}, // schemes are case-insensitive
    {"market://details?id=com.skybus.rescue", true},
    {"market://search?q=pub:Skybus%20Games", true},
    {"https://store.example.com/apps/dev?id=123&hl=en#top", true}, // query strings keep '&'
    {"https://example.com:8443/a/b", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"mailto:someone@example.com", false},
    {"ftp://example.com/file", false},
    {"intent://details#Intent;scheme=market;end", false},
    {"privacy.html", false}, // relative
    {"/privacy", false},
    {"//example.com/privacy", false},
    {"", false},
    {"https://", false},      // no host
    {"https://:80/x", false}, // no host
    {"market://", false},     // names nothing
    {"https://example.com/;rm -rf ~", false},
    {"https://example.com/$(reboot)", false},
    {"https://example.com/`id`", false},
    {"https://example.com/a|sh", false},
    {"https://example.com/a>out", false},
    {"https://example.com/'quoted'", false},
    {"https://example.com/\"q\"", false},
    {"https://example.com/a b", false},
    {"https://example.com/\nopen", false},
    {"https://example.com/a\\b", false},
    {"https://ex\xc3\xa4mple.com/", false}, // raw non-ASCII must be %-encoded
    {"https://example.com/%zz", false},
    {"https://example.com/%4", false},
    {"https://trusted.example.com@evil.example/", false},
};

} // namespace

TEST(UrlFilter, AllowsOnlyWebAndStoreLinksWithPlainCharacters) {
    for (const UrlCase& c : kUrlCases) {
        std::string reason;
        EXPECT_EQ(Platform::isAllowedUrl(c.url, &reason), c.allowed) << "url: " << c.url;
        // The reason must be filled exactly when the address is refused. A fresh string for each
        // row keeps an earlier reason from leaking into this check.
        EXPECT_EQ(reason.empty(), c.allowed) << "url: " << c.url << " reason: " << reason;
    }
    // Only the length can cause this refusal: 20 plain characters of prefix plus 3000 make 3020.
    EXPECT_FALSE(Platform::isAllowedUrl("https://example.com/" + std::string(3000, 'a')));
}

TEST_F(PlatformWorld, OpenUrlRecordsAcceptedAddressesAndRefusesOthersWithOneLine) {
    LogCapture log;
    EXPECT_TRUE(Platform::openURL("https://example.com/privacy"));
    EXPECT_TRUE(Platform::openURL("market://details?id=com.skybus.rescue"));
    // Accepted addresses log nothing, so the two lines counted later can come only from the
    // refusals.
    EXPECT_EQ(log.lines().size(), 0u);

    EXPECT_FALSE(Platform::openURL("javascript:alert(1)"));
    // The line break sits inside the refused address, so a log that echoed it raw would fail the
    // single-line check.
    EXPECT_FALSE(Platform::openURL("https://example.com/\n$(reboot)"));
    ASSERT_EQ(log.lines().size(), 2u);
    for (const LogLine& line : log.lines()) {
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << "a refused address stays on one line";
    }
    EXPECT_NE(log.lines()[0].text.find("javascript:alert(1)"), std::string::npos);

    EXPECT_EQ(Platform::openedUrls(),
              (std::vector<std::string>{"https://example.com/privacy", "market://details?id=com.skybus.rescue"}));
}

TEST(PlatformWithoutService, OpenUrlRefusesAndQuitStillReachesTheWorld) {
    World world;
    LogCapture log;
    // This world has no platform service, so even an address the filter accepts must be refused,
    // while quitting has to work without the service.
    EXPECT_FALSE(Platform::openURL("https://example.com"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(Platform::openedUrls().empty());
    Platform::quit();
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(PlatformWorld, QuitAsksTheCurrentWorldToQuit) {
    EXPECT_FALSE(world.quitRequested());
    Platform::quit();
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(PlatformWorld, OrientationFollowsTheScreenSizeSharedWithInput) {
    struct {
        int w, h;
        ScreenOrientation expected;
    } cases[] = {
        // w     h     orientation
        {1280, 720, ScreenOrientation::Landscape},
        {720, 1280, ScreenOrientation::Portrait},
        {800, 800, ScreenOrientation::Landscape},
        {0, -5, ScreenOrientation::Landscape}, // clamped to 1 x 1
    };
    for (const auto& c : cases) {
        platform->setScreenSize(c.w, c.h);
        // Portrait needs a height strictly above the width. The square is a tie and counts as
        // landscape, and 0 x -5 becomes 1 x 1, the same tie.
        EXPECT_EQ(Platform::orientation(), c.expected) << c.w << "x" << c.h;
        EXPECT_EQ(Platform::screenWidth(), std::max(1, c.w));
        EXPECT_EQ(Input::screenWidth(), Platform::screenWidth());
        EXPECT_EQ(Input::screenHeight(), Platform::screenHeight());
    }
    // A size the app gives the input service directly is the platform's size too.
    world.service<Input>()->setScreenSize(600, 900);
    EXPECT_EQ(Platform::orientation(), ScreenOrientation::Portrait);
}

TEST_F(PlatformWorld, ScreenListenersHearEachChangeOnceAndNotAfterTheirOwnerIsGone) {
    EventSink& sink = makeSink();
    std::vector<std::pair<int, int>> heard;
    // The callback is tied to the sink, whose destruction must end the subscription. The list
    // outlives the sink, so a late call would show as a second entry.
    platform->addScreenListener(Callback<int, int>(sink, [&](int w, int h) { heard.emplace_back(w, h); }));
    // The rig set 1280 x 720 before this listener was added, and that earlier size must not be
    // replayed to it.
    frame();
    EXPECT_TRUE(heard.empty()) << "no change yet";

    platform->setScreenSize(720, 1280);
    EXPECT_TRUE(heard.empty()) << "delivered from the frame, not from the setter";
    frame();
    // The second frame would expose a change that is delivered more than once.
    frame();
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{720, 1280}}));

    // This runs a frame itself, so the sink is gone before the size changes again.
    destroyNow(sink);
    platform->setScreenSize(1280, 720);
    frame();
    EXPECT_EQ(heard.size(), 1u);
}
