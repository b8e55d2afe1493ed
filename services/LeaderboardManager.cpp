/*
 * Ties a leaderboard screen to the game service. Loading settles the shared board id, starting
 * hooks up the sign-in object and requests a sign-in, and the button handlers then use that id.
 * Those handlers look the service up again at each press, so in a world without one they do
 * nothing.
 */
#include "services/LeaderboardManager.h"

#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/store/prefs.h"
#include "shared/progress_keys.h"

void LeaderboardManager::Awake() {
    // An empty setting leaves the static id alone, so one set earlier stays in force.
    if (!leaderboardId.empty()) leaderboard = leaderboardId;
}

void LeaderboardManager::Start() {
    engine::GameService* service = world().service<engine::GameService>();
    googleService = service ? &service->signInClient() : nullptr;
    // The board is described only when both id and name are known.
    if (service && !leaderboard.empty() && !leaderboardName.empty())
        service->describeLeaderboard(leaderboard, {leaderboardName, false});
    // Registered before Login() below, so an event raised during signIn() already finds its
    // listener.
    if (googleService)
        googleService->addEventListener(
            engine::GameSignIn::Listener::member(*this, &LeaderboardManager::onGoogleEvent));
    Login();
}

void LeaderboardManager::Login() {
    if (googleService) googleService->signIn(); // no extra permission scopes
}

void LeaderboardManager::onGoogleEvent(const std::string& eventName, const std::string& data) {
    engine::Debug::Log(eventName + "----***-------" + data);
}

void LeaderboardManager::OnShowLeaderBoard() {
    if (engine::GameService* service = world().service<engine::GameService>())
        service->games().showLeaderboard(leaderboard);
}

void LeaderboardManager::OnAddScoreToLeaderBorad() {
    // With nothing stored yet, a score of 0 is submitted.
    const int64_t score = engine::Prefs::GetInt(keys::ScoreToPost, 0);
    if (engine::GameService* service = world().service<engine::GameService>())
        service->games().submitScore(leaderboard, score);
}

void LeaderboardManager::reflect(engine::TypeBuilder<LeaderboardManager>& t) {
    t.field("leaderboardId", &LeaderboardManager::leaderboardId);
    t.field("leaderboardName", &LeaderboardManager::leaderboardName);
    t.method("Login", &LeaderboardManager::Login);
    t.method("OnShowLeaderBoard", &LeaderboardManager::OnShowLeaderBoard);
    t.method("OnAddScoreToLeaderBorad", &LeaderboardManager::OnAddScoreToLeaderBorad);
    t.staticField("leaderboard", &LeaderboardManager::leaderboard);
}
