/*
 * Holds the buttons of the current scene and paces the taps on them. sceneShown has to run at each
 * scene change, because it rebuilds the list that buttonFor searches and restarts the clock that
 * tapNow and chooseLevel measure from. Unscaled time is used throughout, so a change of the game's
 * time scale does not alter the pacing.
 */
#include "app/autoplay/screen.h"

#include <variant>

#include "engine/core/game_object.h"
#include "engine/store/prefs.h"

namespace app::autoplay {

void Screen::sceneShown(engine::World& world) {
    buttons_.clear();
    std::vector<engine::Button*> all;
    for (engine::GameObject* root : world.roots()) {
        all.clear();
        root->GetComponentsInChildren(all, true);
        for (engine::Button* b : all) buttons_.emplace_back(b);
    }
    shownAt_ = world.time().unscaledTime;
    // A negative value means no tap yet, so the first tap waits for kSettle alone.
    lastTap_ = -1;
}

double Screen::shownFor(const engine::World& world) const { return world.time().unscaledTime - shownAt_; }

engine::Button* Screen::buttonFor(std::string_view method, const engine::MethodArg& arg) const {
    const bool anyArg = std::holds_alternative<std::monostate>(arg);
    engine::Button* first = nullptr;
    for (const engine::Ref<engine::Button>& r : buttons_) {
        engine::Button* b = r.get();
        if (!b) continue;
        for (const engine::UiBinding& bind : b->onClick) {
            if (bind.method != method || (!anyArg && bind.arg != arg)) continue;
            if (tappable(b)) return b;
            // Kept as a fallback, so a caller can tell a button that is locked or hidden from one
            // that does not exist. The result may therefore not be tappable.
            if (!first) first = b;
        }
    }
    return first;
}

bool Screen::tappable(const engine::Button* b) {
    return b && b->interactable && b->enabled() && b->gameObject().activeInHierarchy();
}

bool Screen::tapNow(const engine::World& world) const {
    const double now = world.time().unscaledTime;
    // Shown at 10.0 s, the first tap is allowed from 10.6 s; after a tap at 10.6 s the next one is
    // allowed from 11.1 s.
    return now - shownAt_ >= kSettle && (lastTap_ < 0 || now - lastTap_ >= kTapGap);
}

bool Screen::tap(engine::World& world, PlayerHands& hands, engine::Button* b) {
    if (!tappable(b) || !tapNow(world)) return false;
    // Set before the hands act, so the gap starts whatever they return.
    lastTap_ = world.time().unscaledTime;
    return hands.tap(*b);
}

std::string Screen::chooseLevel(engine::World& world, PlayerHands& hands, engine::Button& b, int want,
                                std::string_view key) {
    if (tappable(&b)) {
        // The result is dropped on purpose: a tap that comes too early returns "" like a good one,
        // and the caller tries again.
        tap(world, hands, &b);
    } else if (shownFor(world) > 2 && b.gameObject().activeInHierarchy()) {
        return "level " + std::to_string(want) + " is locked in this store (" + std::string(key) + "=" +
               std::to_string(engine::Prefs::GetInt(key)) + ")";
    }
    return {};
}

} // namespace app::autoplay
