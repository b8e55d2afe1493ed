#pragma once
// The frame times the bot's session runs at: one fixed time (--frame-time), or irregular times
// from a seed (--frame-jitter), as a busy phone has them: 10 to 50 ms a frame, and a 100 ms hitch
// in the frame right after each scene load (the first one the new scene's start-up runs through).

#include <optional>
#include <random>

namespace app::autoplay {

class FrameClock {
public:
    static constexpr float kShortest = 0.010f; ///< s
    static constexpr float kLongest = 0.050f;  ///< s
    static constexpr float kLoadHitch = 0.1f;  ///< s, the frame after a scene load

    FrameClock(float fixed, std::optional<long> seed) : fixed_(fixed), irregular_(seed.has_value()) {
        if (seed) random_.seed(static_cast<std::mt19937::result_type>(*seed));
    }

    /// The time of the next frame; `loading`: it is the frame that loads a scene.
    float next(bool loading) {
        if (!irregular_) return fixed_;
        const bool hitch = hitchNext_;
        hitchNext_ = loading;
        const float dt = std::uniform_real_distribution<float>(kShortest, kLongest)(random_);
        return hitch ? kLoadHitch : dt;
    }

private:
    float fixed_;
    bool irregular_;
    bool hitchNext_ = false;
    std::mt19937 random_;
};

} // namespace app::autoplay
