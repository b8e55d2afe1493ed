/*
 * Caches the last balance written in shown_, with valid_ telling whether that cache can be
 * trusted.
 */
#include "menus/CoinCounter.h"

#include "engine/core/game_object.h"
#include "engine/store/prefs.h"
#include "engine/ui/text.h"
#include "shared/progress_keys.h"

// Forces the first write: a balance of 0 would otherwise match the initial shown_.
void CoinCounter::Start() { valid_ = false; }

void CoinCounter::Update() {
    const int balance = engine::Prefs::GetInt(keys::coin, 0);
    if (!valid_ || balance != shown_) show(balance);
}

void CoinCounter::show(int balance) {
    engine::Text* text = gameObject().GetComponent<engine::Text>();
    // Leaves the cache untouched, so Update tries again next frame.
    if (!text) return;
    text->text = prefix + std::to_string(balance);
    shown_ = balance;
    valid_ = true;
}

void CoinCounter::reflect(engine::TypeBuilder<CoinCounter>& t) { t.field("prefix", &CoinCounter::prefix); }
