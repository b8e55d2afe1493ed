// The leaderboard screen against the game service stand-in: sign-in on start with its log line,
// the stored score submitted as a 64-bit value, and the leaderboard's screen.

#include <cstdint>
#include <limits>

#include "engine/core/json.h"
#include "shared/progress_keys.h"
#include "tests/services/services_fixture.h"

namespace services_test {
namespace {

class LeaderboardTest : public ServicesFixture {
protected:
    // Parses a scene holding one object and hands back the component the world owns. No frame runs
    // here, so a test must call frames() before it checks anything the sign-in brings about.
    LeaderboardManager& makeScreen() {
        world.addSceneJson(engine::Json::parse(R"({"objects": [{"name": "Board", "components": [{
            "type": "LeaderboardManager", "leaderboardId": "board-test"}]}]})"));
        return *world.find("Board")->GetComponent<LeaderboardManager>();
    }
};

TEST_F(LeaderboardTest, SignsInOnStartAndLogsEachEventAsNameMarkerData) {
    games->setPlayerName("Ana");
    engine::LogCapture log;
    LeaderboardManager& board = makeScreen();
    // Checked before the first frame: the static id is already filled from the scene's
    // leaderboardId once the object is added.
    EXPECT_EQ(LeaderboardManager::leaderboard, "board-test");
    frames(40);
    ASSERT_NE(board.googleService, nullptr);
    EXPECT_TRUE(board.googleService->isSignedIn());
    EXPECT_TRUE(log.contains("onSignInSucceeded----***-------Ana"));

    board.onGoogleEvent("A", "B");
    EXPECT_TRUE(log.contains("A----***-------B"));
}

TEST_F(LeaderboardTest, AFailedSignInIsOnlyLogged) {
    // Set before the screen exists, because the sign-in begins when the screen starts.
    games->setSignInOutcome(engine::GameService::SignInOutcome::Fail);
    engine::LogCapture log;
    LeaderboardManager& board = makeScreen();
    frames(40);
    EXPECT_TRUE(log.contains("onSignInFailed----***-------Sign-in failed"));
    EXPECT_FALSE(board.googleService->isSignedIn());
}

TEST_F(LeaderboardTest, SubmitsTheStoredScoreWidenedAndShowsTheBoard) {
    LeaderboardManager& board = makeScreen();
    frames(40);
    board.OnAddScoreToLeaderBorad(); // "ScoreToPost" absent: 0
    EXPECT_EQ(games->bestScore("board-test"), std::optional<int64_t>(0));

    // The largest 32-bit score, 2147483647, must come back as the same number in 64 bits. It also
    // beats the 0 submitted above, so the best score has to change.
    engine::Prefs::SetInt(keys::ScoreToPost, std::numeric_limits<int32_t>::max());
    board.OnAddScoreToLeaderBorad();
    EXPECT_EQ(games->bestScore("board-test"), std::optional<int64_t>(std::numeric_limits<int32_t>::max()));

    board.OnShowLeaderBoard();
    frames(1);
    const engine::PlatformOverlay* shown = first(engine::OverlayKind::Leaderboard);
    ASSERT_NE(shown, nullptr);
    // Stops the test here when there are no rows, since front() on an empty list is undefined.
    ASSERT_FALSE(shown->rows.empty());
    EXPECT_EQ(shown->rows.front().score, std::numeric_limits<int32_t>::max());
}

TEST_F(LeaderboardTest, ButtonsBeforeTheSignInEndsLeaveTheOutcomeToTheService) {
    games->setSignInDelay(5);
    LeaderboardManager& board = makeScreen();
    frames(1);
    engine::Prefs::SetInt(keys::ScoreToPost, 40);
    board.OnAddScoreToLeaderBorad(); // not signed in yet: the service drops it
    EXPECT_FALSE(games->bestScore("board-test").has_value());
    // 300 frames of 0.02 s add 6 s, which outlasts the delay of 5; the single frame before the
    // first press covered only 0.02 s.
    frames(300);
    // The stored 40 is still in the prefs, so a second press submits it without setting it again.
    board.OnAddScoreToLeaderBorad();
    EXPECT_EQ(games->bestScore("board-test"), std::optional<int64_t>(40));
}

} // namespace
} // namespace services_test
