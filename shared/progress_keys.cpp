/*
 * Changes stored progress by reading a number, working out the next and writing it back. Sums go
 * through one clamping helper. Nothing is cached between calls except a sale's charged balance.
 */
#include "shared/progress_keys.h"

#include <cstdint>
#include <limits>

namespace progress {

namespace {
/// a + b kept inside the 32-bit range; the store cannot hold more.
int saturatingAdd(int a, int b) {
    // Widened before adding: 2147483647 + 1 would overflow an int, but here gives 2147483648 and
    // is clamped to 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
} // namespace

void awardCoins(int amount, CoinSource source) {
    const int balance = engine::Prefs::GetInt(keys::coin, 0);
    engine::Prefs::SetInt(keys::coin, saturatingAdd(balance, amount));
    // The amount check keeps a negative award from lowering the score.
    if (source == CoinSource::Play && amount > 0)
        engine::Prefs::SetInt(keys::ScoreToPost, saturatingAdd(engine::Prefs::GetInt(keys::ScoreToPost, 0), amount));
}

int Sale::chargeBalance() {
    if (charged_) return balance_;
    charged_ = true;
    balance_ = saturatingAdd(engine::Prefs::GetInt(balanceKey_, 0), -price_);
    engine::Prefs::SetInt(balanceKey_, balance_);
    return balance_;
}

void Sale::markOwned(std::string_view flagKey) { engine::Prefs::SetInt(flagKey, 1); }

bool unlockNextLevel(std::string_view key, int level) {
    // In a fresh store finishing level 1 matches the default and writes 2; finishing it again
    // finds 2 and returns false.
    if (engine::Prefs::GetInt(key, 1) != level) return false;
    engine::Prefs::SetInt(key, saturatingAdd(engine::Prefs::GetInt(key, 1), 1));
    return true;
}

} // namespace progress
