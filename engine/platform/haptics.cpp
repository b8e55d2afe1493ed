#include "engine/platform/haptics.h"

#include <SDL.h>

#include <algorithm>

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

bool Haptics::rumbleControllers(int milliseconds, float strength) {
    if (!(SDL_WasInit(SDL_INIT_GAMECONTROLLER) & SDL_INIT_GAMECONTROLLER)) return false;
    const float s = std::clamp(strength, 0.0f, 1.0f);
    const auto low = static_cast<Uint16>(65535.0f * s * s), high = static_cast<Uint16>(65535.0f * s);
    bool any = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Only the controllers the app opened: SDL knows them by their instance.
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (c && SDL_GameControllerRumble(c, low, high, static_cast<Uint32>(std::max(milliseconds, 1))) == 0)
            any = true;
    }
    return any;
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
