/*
 * Steps the light bar as a small state machine on the physics clock. Each active step runs the
 * timer down, moves to the next phase when it is used up, then sets the lamps for the current
 * phase. Start and the button go through the same toggle, and the mode it leaves picks the branch
 * of the next step.
 */
#include "traffic/PoliceLights.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/time.h"

void PoliceLights::Start() {
    engine::AudioSource* siren = gameObject().GetComponent<engine::AudioSource>();
    if (!siren) siren = gameObject().AddComponent<engine::AudioSource>();
    audiosource = siren;
    Active(); // Inactive -> Active: the bar flashes from its first physics step
}

void PoliceLights::Active() {
    if (lightsMode == LightsMode::Active) lightsMode = LightsMode::Inactive;
    else if (lightsMode == LightsMode::Inactive) lightsMode = LightsMode::Active;
}

void PoliceLights::setAll(const std::vector<engine::Ref<engine::Light>>& lights, bool on) {
    for (const auto& l : lights)
        if (engine::Light* light = l.get()) light->setEnabled(on);
}

void PoliceLights::setSiren(bool on) {
    if (engine::AudioSource* s = audiosource.get()) s->setEnabled(on);
}

void PoliceLights::FixedUpdate() {
    if (lightsMode != LightsMode::Active) {
        setSiren(false);
        setAll(BlueLights, false);
        setAll(RedLights, false);
        return;
    }
    timer = engine::math::moveTowards(timer, 0.0f, engine::Time::deltaTime() * time);
    setSiren(true);
    // The exact comparison works because moveTowards stops on its target instead of passing it.
    // With the defaults a step takes off 0.02 * 20 = 0.4, so the timer reads 0.6, 0.2, 0. Its
    // initial 0 makes the first active step enter phase 1 at once.
    if (timer == 0) {
        timer = 1;
        lightNum = lightNum + 1 >= 13 ? 1 : lightNum + 1;
    }
    // Runs every step, not only on a phase change: a bar switched off in phase 3 with the timer at
    // 0.6 gets its red lamps back on its first active step.
    switch (lightNum) {
    case 1:
    case 3:
        setAll(RedLights, true);
        setAll(BlueLights, false);
        break;
    case 5:
    case 7:
        setAll(BlueLights, true);
        setAll(RedLights, false);
        break;
    case 2:
    case 4:
    case 6:
    case 8:
        setAll(BlueLights, false);
        setAll(RedLights, false);
        break;
    default: break; // 9..12 leave the lamps dark from phase 8
    }
}

void PoliceLights::reflect(engine::TypeBuilder<PoliceLights>& t) {
    t.field("RedLights", &PoliceLights::RedLights);
    t.field("BlueLights", &PoliceLights::BlueLights);
    t.field("time", &PoliceLights::time);
    t.field("timer", &PoliceLights::timer);
    t.field("lightNum", &PoliceLights::lightNum);
    t.field("lightsMode", &PoliceLights::lightsMode);
    t.field("audiosource", &PoliceLights::audiosource);
    t.field("active", &PoliceLights::active);
    t.method("Active", &PoliceLights::Active);
}
