#pragma once
// A HUD text that shows the coin balance ("coin") as it is now: each frame it reads the store
// and rewrites its text when the balance changed, so pick-ups and awards show at once.

#include <string>

#include "engine/core/registry.h"

class CoinCounter : public engine::Component {
public:
    std::string prefix; ///< put before the number ("" by default: the coin icon says what it is)

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<CoinCounter>& t);

private:
    void show(int balance);
    int shown_ = 0;
    bool valid_ = false;
};
