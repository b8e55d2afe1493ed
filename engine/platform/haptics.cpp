#include "engine/platform/haptics.h"

namespace engine {

Haptics* Haptics::get() {
    World* w = World::current();
    return w ? w->service<Haptics>() : nullptr;
}

int Haptics::milliseconds(HapticEvent event) {
    switch (event) {
    case HapticEvent::Coin: return 15;
    case HapticEvent::Ring: return 30;
    case HapticEvent::Boarding: return 40;
    case HapticEvent::Crash: return 120;
    }
    return 0;
}

float Haptics::strength(HapticEvent event) {
    switch (event) {
    case HapticEvent::Coin: return 0.3f;
    case HapticEvent::Ring: return 0.5f;
    case HapticEvent::Boarding: return 0.6f;
    case HapticEvent::Crash: return 1.0f;
    }
    return 0;
}

void Haptics::pulse(HapticEvent event) {
    if (Haptics* h = get()) h->fire(event);
}

void Haptics::fire(HapticEvent event) {
    if (!allowed) return;
    // One moment is one pulse: the bus hitting a barrier meets both the barrier's check and its
    // own crash check in the same instant.
    const World* w = World::current();
    const double now = w ? w->time().unscaledTime : 0;
    double& last = last_[static_cast<size_t>(event)];
    if (last >= 0 && now - last < kSameMoment) return;
    last = now;
    ++counts_[static_cast<size_t>(event)];
    if (motor_ && motor_(milliseconds(event), strength(event))) ++felt_;
}

} // namespace engine
