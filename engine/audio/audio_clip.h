#pragma once
// Audio clips: PCM samples as 32-bit floats, interleaved by channel. A clip comes from a WAV file
// under <assets>/resources/audio/<name>.wav (read on first use) or is generated in code; either
// way it is kept in one process-wide table by name, so scene fields and code ask for it by name.
//
// A clip never changes once made, so the mixer can read it from the audio thread while the game
// holds it (the audio service keeps every clip it has played alive for as long as it lives).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"

namespace engine {

class AudioClip {
    struct Private {};

public:
    AudioClip(Private, std::string name, std::vector<float> samples, int channels, int sampleRate);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return rate_; }                  ///< samples per second per channel
    int samples() const { return frames_; }                  ///< frames: samples per channel
    float length() const { return length_; }                 ///< seconds
    const std::vector<float>& data() const { return data_; } ///< interleaved, frames x channels
    /// One sample; 0 outside the clip.
    float sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0;
        return data_[static_cast<size_t>(frame) * static_cast<size_t>(channels_) + static_cast<size_t>(channel)];
    }

    /// A clip from samples (interleaved). Channels 1..8, rate 1..384000 Hz; samples beyond whole
    /// frames are dropped. Not put in the table (see add()).
    static std::shared_ptr<AudioClip> create(std::string name, std::vector<float> interleaved, int channels,
                                             int sampleRate);
    /// A mono clip of `seconds` from fn(t) (t in seconds from the start, result -1..1, clamped),
    /// added to the table under `name` (replacing one of the same name).
    static std::shared_ptr<AudioClip> generate(std::string name, float seconds, const std::function<float(float t)>& fn,
                                               int sampleRate = 44100);

    /// Reads a WAV file (PCM 8/16/24/32-bit, float 32/64-bit, also in the extensible layout).
    /// Null, with the reason in `error`, when the file cannot be used.
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string name,
                                              std::string* error = nullptr);
    /// Writes the clip as 16-bit PCM WAV (for build-time generated sounds). False on failure.
    bool saveWav(const std::filesystem::path& file) const;

    // --- the table of clips by name ---------------------------------------------------------------
    /// Puts a clip in the table under its name (replacing one of the same name).
    static void add(std::shared_ptr<AudioClip> clip);
    /// The clip of that name: from the table, else read from <assets>/resources/audio/<name>.wav
    /// (assets of the current world) and added. Null, with one error line per name, when there is
    /// none. Names are resource names: letters, digits, ' ', '_', '-', '.', no path separators.
    static std::shared_ptr<AudioClip> find(std::string_view name);
    /// As find(), without logging; the reason goes to `error`.
    static std::shared_ptr<AudioClip> lookup(std::string_view name, std::string* error);
    /// For scene data: the clip of that name, or — when its file is missing or unreadable — a
    /// short silent stand-in under that name, with one error line saying so. A name that is not
    /// a resource name at all stays an error (null, reason in `error`).
    static std::shared_ptr<AudioClip> lookupOrSilence(std::string_view name, std::string* error);
    /// Empties the table (tests). Clips still held elsewhere stay valid.
    static void clearAll();
    /// Overrides where find() reads WAV files from (empty: <current world's assets>/resources/audio).
    static void setAudioFolder(std::filesystem::path folder);

private:
    std::string name_;
    std::vector<float> data_;
    int channels_ = 1, rate_ = 44100, frames_ = 0;
    float length_ = 0;
};

/// Scene fields of clip type read a clip name (or null for none); an unknown name stops the load.
template <>
struct Codec<std::shared_ptr<AudioClip>> {
    static void read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx);
    static void write(const std::shared_ptr<AudioClip>& v, Json& out);
    static void copy(std::shared_ptr<AudioClip>& dst, const std::shared_ptr<AudioClip>& src, const CloneMap&) {
        dst = src;
    }
    static bool isEmpty(const std::shared_ptr<AudioClip>& v) { return !v; }
};

} // namespace engine
