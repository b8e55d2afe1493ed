#pragma once
// The leaderboard screen's link to the game service (engine/platform/game_service.h): signs the
// player in when the screen starts, and two buttons show the leaderboard and submit the stored
// score ("ScoreToPost"). Sign-in events are only logged; the component keeps no sign-in state,
// and showing or submitting does not wait for the sign-in: the service decides what happens for
// a player who is not signed in (it drops the score and shows the board without the player).
//
// The leaderboard id is a setting: the static `leaderboard`, which the screen's `leaderboardId`
// field sets when the scene gives one. It is never written to the log.

#include <string>

#include "engine/core/registry.h"
#include "engine/platform/game_service.h"

class LeaderboardManager : public engine::Component {
public:
    /// Id of the leaderboard at the game service; empty until a setting gives it.
    static inline std::string leaderboard;

    /// Scene setting: when not empty, becomes `leaderboard` as the screen loads.
    std::string leaderboardId;
    /// Scene setting: the board's name as the player reads it ("Coins earned"); the service
    /// shows it over the board in place of the id.
    std::string leaderboardName;

    /// The service's sign-in object, taken on start; null in a world without the game service.
    /// It belongs to a service of this component's world, and a world's services outlive all of
    /// its objects, so it stays valid for the component's whole life.
    engine::GameSignIn* googleService = nullptr;

    void Awake() override;
    void Start() override;

    void Login();
    /// Every sign-in event: one debug line, name and data joined by "----***-------".
    void onGoogleEvent(const std::string& eventName, const std::string& data);
    void OnShowLeaderBoard();
    void OnAddScoreToLeaderBorad();

    static void reflect(engine::TypeBuilder<LeaderboardManager>& t);
};
