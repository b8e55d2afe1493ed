/*
 * Feeds the game's sound to SDL's default playback device. open() fills in the mixer pointer,
 * channel count and rate before it unpauses the device, and from then on SDL calls callback() on
 * its own audio thread to have AudioSystem mix straight into SDL's buffer. close() undoes this and
 * can be called repeatedly.
 */
#include "app/sdl_audio.h"

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace app {

bool SdlAudio::open(engine::AudioSystem& audio) {
    close();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Debug::Log(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    audio_ = &audio;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024; // ~21 ms: short enough for one-shots, long enough for a busy frame
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    // Only the rate may differ from the request, so rate_ is read back below; SDL converts any
    // other mismatch, which keeps the callback's samples floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        engine::Debug::Log(std::string("no sound device: ") + SDL_GetError());
        audio_ = nullptr;
        return false;
    }
    channels_ = have.channels;
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (device_) SDL_CloseAudioDevice(device_); // waits for a running callback to return
    device_ = 0;
    audio_ = nullptr;
}

void SdlAudio::setPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudio::callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<SdlAudio*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    // A frame is one sample per channel: 8192 bytes / 4 / 2 channels = 1024 frames.
    int frames = bytes / static_cast<int>(sizeof(float)) / self->channels_;
    if (self->audio_) self->audio_->mix(out, frames, self->channels_, self->rate_);
    else SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

} // namespace app
