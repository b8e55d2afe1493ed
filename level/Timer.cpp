/*
 * Runs a count-down whose showing, subtracting and testing follow each other in every Update, on
 * two statics shared by all instances; two active components would drain the time twice as fast.
 */
#include "level/Timer.h"

#include <algorithm>
#include <array>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/std_compat.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace {

/// `v` with two decimals, in the text's own buffer (short enough for it: no allocation a frame).
void showTwoDecimals(engine::Text& text, float v) {
    // A float with two decimals needs at most 43 characters, sign included, so 64 leave room.
    std::array<char, 64> buf{};
    auto [end, ec] = engine::toCharsFixed(buf.data(), buf.data() + buf.size(), v, 2);
    if (ec == std::errc{}) text.text.assign(buf.data(), end);
}

} // namespace

void Timer::Start() {
    // deltaTime follows the time scale, so a leftover 0 would stop the count-down.
    engine::Time::setTimeScale(1);
    timestart = false;
}

void Timer::Update() {
    // Freezing affects the text alone; the subtraction below still runs.
    if (!timestart)
        if (engine::Text* text = timertext.get()) showTwoDecimals(*text, std::max(timerr, 0.0f)); // never "-0.02"
    timerr -= engine::Time::deltaTime();
    if (timerr <= 0) {
        engine::AudioListener::setVolume(0);
        engine::Debug::Log("You Lost");
        if (engine::GameObject* shown = world().findWithTag("MyTimer")) shown->SetActive(false);
    }
}

void Timer::reflect(engine::TypeBuilder<Timer>& t) {
    t.field("timertext", &Timer::timertext).required();
    t.staticField("timestart", &Timer::timestart);
    t.staticField("timerr", &Timer::timerr);
}
