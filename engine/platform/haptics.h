#pragma once
// Short vibrations for moments the player should feel: a coin, a ring, a boarding, a crash. The
// game asks with Haptics::pulse(event); the device side is a motor the app sets (the browser's
// vibration call, a game controller's rumble on the desktop). Nothing happens where there is no
// motor, or while the player has turned vibration off (`allowed`, the settings' switch).
//
// Every pulse asked for while allowed is counted per event, motor or not, so tests and the bot
// see what a phone would have felt. The same event twice in one moment (a crash meeting two
// checks) is one pulse.

#include <array>
#include <functional>

#include "engine/core/world.h"

namespace engine {

enum class HapticEvent { Coin, Ring, Boarding, Crash };

class Haptics : public WorldService {
public:
    /// The player's setting, process-wide (the settings apply it as the store opens).
    static inline bool allowed = true;

    /// The haptics of the current world (null without one).
    static Haptics* get();
    /// Asks the current world's motor for the event's pulse; nothing when not allowed or no world.
    static void pulse(HapticEvent event);
    /// How long each event's pulse lasts, milliseconds, and how strong it is (0..1; a phone's
    /// motor has one strength, a controller's rumble follows it).
    static int milliseconds(HapticEvent event);
    static float strength(HapticEvent event);

    /// The device's motor: called with a duration and a strength; false when there is none to run.
    using Motor = std::function<bool(int milliseconds, float strength)>;
    void setMotor(Motor motor) { motor_ = std::move(motor); }
    bool hasMotor() const { return static_cast<bool>(motor_); }

    /// The desktop's motor: rumbles every game controller the app has open (SDL's), for
    /// `milliseconds` at `strength` (0..1; the light motor follows it, the heavy one comes in for
    /// the strong pulses). False when none is open or none can rumble.
    static bool rumbleControllers(int milliseconds, float strength);

    /// Pulses asked for while allowed, per event (whether a motor ran them or not).
    int count(HapticEvent event) const { return counts_[static_cast<size_t>(event)]; }
    /// Pulses a motor took.
    int felt() const { return felt_; }

    void fire(HapticEvent event);

    /// The same event again within this many (real) seconds is the same moment, felt once.
    static constexpr double kSameMoment = 0.25;

private:
    std::array<double, 4> last_{-1, -1, -1, -1};
    Motor motor_;
    std::array<int, 4> counts_{};
    int felt_ = 0;
};

} // namespace engine
