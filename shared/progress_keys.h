#pragma once
// Every key of the persistent store, named once, and the three rules that change progress.
// Game code spells a key only through `keys::`; a new key is added here with its meaning.
//
// The primary flow (main menu, vehicle selection, mode and level selection, level manager) and
// the alternate flow (its main menu, garage, level selection, level manager) share no key.
// Keys compare exactly and case-sensitively: `keys::level` and `keys::Level` are two keys.

#include <string_view>

#include "engine/store/prefs.h"

namespace keys {

// --- primary flow ---------------------------------------------------------------------------------
/// Coin balance. Raised by coin pick-ups (+10), the level-complete trigger (+100), the hospital
/// drop-off (+250) and a finished rewarded video (+500); lowered only by buying vehicle 1 (-500).
inline constexpr std::string_view coin = "coin";
/// Index, from 0, of the vehicle chosen in the vehicle selection (0 or 1); read by the level.
inline constexpr std::string_view vehicles = "vehicles";
/// 1 once the vehicle with index 1 is owned.
inline constexpr std::string_view vehicle1 = "vehicle1";
/// Number N of unlocked levels: level buttons 1..N can be picked. Read with default 1 by the
/// unlock rule, with default 0 by the level selection.
inline constexpr std::string_view unlockBoxSelect = "unlockBoxSelect";
/// Number of unlocked levels in check mode (written, never read).
inline constexpr std::string_view unlockCheckSelect = "unlockCheckSelect";

// --- alternate flow -------------------------------------------------------------------------------
/// Number N of unlocked career levels in the alternate level selection.
inline constexpr std::string_view level = "level";
/// Number (1 to 10) of the level picked last in the alternate level selection (never read).
inline constexpr std::string_view Level = "Level";
/// Garage balance: reset to 10000 at every garage start, lowered by garage purchases.
inline constexpr std::string_view SCORE = "SCORE";
/// Number (1 to 6) of the car shown or bought last in the garage (never read).
inline constexpr std::string_view Car = "Car";
/// Owned flags of garage cars 2 to 6 (car 1 is always owned and has none).
inline constexpr std::string_view Car2 = "Car2";
inline constexpr std::string_view Car3 = "Car3";
inline constexpr std::string_view Car4 = "Car4";
inline constexpr std::string_view Car5 = "Car5";
inline constexpr std::string_view Car6 = "Car6";
/// Always 3, written by the alternate main menu (never read).
inline constexpr std::string_view ModeCheck = "ModeCheck";
/// Set once the player switched the sound on / off in the alternate main menu.
inline constexpr std::string_view MusicOn = "MusicOn";
inline constexpr std::string_view MusicOf = "MusicOf";

// --- neither flow -----------------------------------------------------------------------------------
/// 1 once this run's first loading-screen interstitial was requested; 0 again at quit.
inline constexpr std::string_view FirstTime = "FirstTime";
/// The player's settings (SettingsPanel): music and effects volume 0..100 (absent: 100), the
/// driving controls, 0 the steer buttons, 1 the steering wheel (absent: as the vehicle has it),
/// and the graphics: 1 shadows drawn, 0 not (absent: drawn).
inline constexpr std::string_view MusicVolume = "MusicVolume";
inline constexpr std::string_view EffectsVolume = "EffectsVolume";
inline constexpr std::string_view ControlMode = "ControlMode";
inline constexpr std::string_view Shadows = "Shadows";
/// The controls (SettingsPanel), beside the settings above: "ControlMode" 2 steers by tilting
/// the phone; "TiltSensitivity" 50..200 percent (absent: 100); "LeftHanded" 1 mirrors the
/// driving and flight controls (absent: 0); "ButtonSize" 100, 125 or 150 percent (absent: 100);
/// "Haptics" 1 vibrates on a coin, a ring, a boarding and a crash, 0 not (absent: 1).
inline constexpr std::string_view TiltSensitivity = "TiltSensitivity";
inline constexpr std::string_view LeftHanded = "LeftHanded";
inline constexpr std::string_view ButtonSize = "ButtonSize";
inline constexpr std::string_view Haptics = "Haptics";
/// Score submitted to the leaderboard: every coin earned in play, never lowered (awardCoins).
inline constexpr std::string_view ScoreToPost = "ScoreToPost";

/// The owned flag of garage car `car` (2 to 6); empty for car 1 and for numbers outside 1..6.
constexpr std::string_view carOwned(int car) {
    switch (car) {
    case 2: return Car2;
    case 3: return Car3;
    case 4: return Car4;
    case 5: return Car5;
    case 6: return Car6;
    default: return {};
    }
}

} // namespace keys

namespace progress {

/// How coins were come by: played for in a level, or paid for watching an ad.
enum class CoinSource { Play, Ad };

/// Adds `amount` to "coin": reads it (default 0), adds, writes the sum. There is no upper bound
/// the player could meet; a sum past the 32-bit range stays at the largest value instead of
/// wrapping to a negative balance. Coins won in play also add to "ScoreToPost", the coins the
/// player has earned in all their levels (spending does not lower it; ad rewards do not count),
/// which is the score the leaderboard gets.
void awardCoins(int amount, CoinSource source = CoinSource::Play);

/// A purchase that the balance covers. The screen that sells decides the order of its writes
/// (the vehicle selection marks the vehicle owned before it charges; the garage charges, shows the
/// new balance, writes "Car" and then the owned flag), so the sale hands it the two writes.
class Sale {
public:
    /// Reads the balance again, writes balance minus price and returns the new balance. A second
    /// call charges nothing more and returns the balance read at the first.
    int chargeBalance();
    /// Writes `flagKey` = 1.
    void markOwned(std::string_view flagKey);

private:
    template <class Complete>
    friend bool purchase(std::string_view balanceKey, int price, Complete&& complete);
    Sale(std::string_view balanceKey, int price) : balanceKey_(balanceKey), price_(price) {}

    std::string_view balanceKey_;
    int price_;
    bool charged_ = false;
    int balance_ = 0;
};

/// True when the balance `balanceKey` (default 0) is at least `price` (an equal balance is
/// enough): then `complete(Sale&)` runs and does the writes in its screen's order. Otherwise
/// nothing happens at all: nothing written, nothing shown. `price` is not negative.
template <class Complete>
bool purchase(std::string_view balanceKey, int price, Complete&& complete) {
    if (engine::Prefs::GetInt(balanceKey, 0) < price) return false;
    Sale sale(balanceKey, price);
    complete(sale);
    return true;
}

/// The unlock-next-level rule for the unlocked-count key `key` ("unlockBoxSelect",
/// "unlockCheckSelect" or "level") when level `level` is finished: reads the count with default 1;
/// when it equals `level`, writes count + 1 (read again with default 1). Finishing an earlier level
/// changes nothing, and a second writer in the same level finds count = level + 1 and does
/// nothing. True when the count was raised.
bool unlockNextLevel(std::string_view key, int level);

} // namespace progress
