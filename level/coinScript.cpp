/*
 * Spins a coin and, when the player's vehicle enters its trigger, hides it before paying and
 * sounding the pick-up.
 */
#include "level/coinScript.h"

#include "engine/core/game_object.h"
#include "engine/platform/haptics.h"
#include "level/mission_steps.h"
#include "shared/progress_keys.h"

// Frame time plays no part: 60 frames turn it 240 degrees.
void coinScript::Update() { transform().Rotate(0, kSpinPerFrame, 0); }

void coinScript::OnTriggerEnter(engine::Collider& other) {
    if (!mission::isPlayer(other)) return;
    gameObject().SetActive(false);
    progress::awardCoins(kCoins);
    engine::Haptics::pulse(engine::HapticEvent::Coin);
    // A missing source costs the sound alone; the coins are already paid.
    if (engine::AudioSource* sound = coinSound.get()) sound->PlayOneShot(coinClick);
}

void coinScript::reflect(engine::TypeBuilder<coinScript>& t) {
    t.field("coinSound", &coinScript::coinSound).required();
    t.field("coinClick", &coinScript::coinClick).required();
}
