#pragma once
// The sound device: an SDL audio stream (float stereo) whose callback asks the world's
// AudioSystem to mix. Open after the world exists, close before it goes.

#include <SDL.h>

namespace engine {
class AudioSystem;
}

namespace app {

class SdlAudio {
public:
    SdlAudio() = default;
    ~SdlAudio() { close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// False (with one log line) when there is no audio device; the game then plays silently.
    bool open(engine::AudioSystem& audio);
    void close();
    /// Holds the device (focus lost) or lets it run again.
    void setPaused(bool paused);

private:
    static void callback(void* user, Uint8* stream, int bytes);
    SDL_AudioDeviceID device_ = 0;
    engine::AudioSystem* audio_ = nullptr;
    int channels_ = 2, rate_ = 48000;
};

} // namespace app
