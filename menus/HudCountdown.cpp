/*
 * Takes the scaled frame time off the clock every frame and rewrites the text on the same object
 * when the whole second changes. Start and Update both end in show(), which compares the time with
 * the second it last wrote.
 */
#include "menus/HudCountdown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"

void HudCountdown::Start() {
    remaining_ = std::max(0.0f, seconds);
    // The floored time is at least 0, so -1 never matches it and the first show() writes the text.
    shownSecond_ = -1;
    show();
}

void HudCountdown::Update() {
    remaining_ = std::max(0.0f, remaining_ - engine::Time::deltaTime());
    show();
}

void HudCountdown::show() {
    // Whole seconds left, floored like the primary flow's countdown.
    const int whole = static_cast<int>(std::floor(std::min(remaining_, 1e6f)));
    if (whole == shownSecond_) return;
    engine::Text* text = gameObject().GetComponent<engine::Text>();
    if (!text) return;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", whole / 60, whole % 60);
    text->text = prefix + buf;
    // Set only after the write, so while the object has no Text each frame tries again.
    shownSecond_ = whole;
}

void HudCountdown::reflect(engine::TypeBuilder<HudCountdown>& t) {
    t.field("seconds", &HudCountdown::seconds);
    t.field("prefix", &HudCountdown::prefix);
}
