#pragma once
// What the win paid, as the won panel tells the player. The hospital stop pays 250 coins, the
// check mode's finish 100 (each entry of it pays again); each records its payout as it pays. The
// component, on a text of the won panel, writes "Patient delivered  +N coins" with the coins
// recorded since the level started whenever the panel shows. A win that recorded nothing leaves
// the scene's own sentence.

#include <string>

#include "engine/core/registry.h"

class WonPanelReward : public engine::Component {
public:
    /// Coins the win of this run has paid so far. The level manager clears it as a level loads.
    static inline int coins = 0;

    static void record(int paid) { coins += paid; }
    /// The sentence for a payout; empty for none.
    static std::string message(int paid);

    void OnEnable() override;

    static void reflect(engine::TypeBuilder<WonPanelReward>& t);
};
