#pragma once
// A HUD clock that counts a level's time down on scaled time (a pause freezes it), shown as
// prefix + minutes ":" two-digit seconds ("TIME  1:15" ... "TIME  0:09" ... "TIME  0:00"). It
// stops at zero; what happens then belongs to the level.

#include <string>

#include "engine/core/registry.h"

class HudCountdown : public engine::Component {
public:
    float seconds = 0;  ///< s on the clock when the level starts
    std::string prefix; ///< put before the clock

    float remaining() const { return remaining_; }

    void Start() override;
    void Update() override;

    static void reflect(engine::TypeBuilder<HudCountdown>& t);

private:
    void show();
    float remaining_ = 0;
    int shownSecond_ = -1;
};
