/*
 * Holds a process-wide table of sounds by name and converts between WAV files and interleaved
 * float samples. A lookup tries the table, then a .wav file of that name in the audio folder, and
 * stores what it loads, so later lookups share the same clip. Clips are built through create(),
 * which forces channel count and rate into the range the constructor needs. The scene reader puts
 * silence in place of a sound that cannot be loaded, whereas find() returns null and logs once per
 * name. The table has no lock, so concurrent use needs ordering by the callers.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// create() clamps to these two limits, while loadWav() rejects a file that exceeds them.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384000;
// 256 shifted left by 20 is 268435456 bytes. The size is checked before the buffer for the file is
// allocated.
constexpr std::uintmax_t kMaxWavBytes = 256u << 20; // far above any sound of this game

// std::less<> lets both containers be searched with a string_view without building a std::string
// first.
struct ClipTable {
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::set<std::string, std::less<>> reported; // names whose failure was logged already
    std::filesystem::path folder;
};

// A static inside the function is constructed on first use, so code running during static
// initialisation can already add clips.
ClipTable& table() {
    static ClipTable t;
    return t;
}

// The name becomes part of a file path, so it may hold no separators and no "..": "shot_1" passes,
// "sfx/shot" and "a..b" do not. Explicit ASCII ranges keep the answer independent of the locale.
bool isResourceName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.' || name.front() == ' ') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

// Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
// matters: 0x34 0x12 gives 0x1234.
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const unsigned char* p) {
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // would shift into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Low byte first, the counterpart of le16().
void putLe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void putLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

enum class SampleFormat { Pcm, Float };

/// One sample at `p` as -1..1.
float decode(const unsigned char* p, SampleFormat fmt, int bits) {
    // loadWav() has already limited float samples to 32 or 64 bits, so whatever is not 32 here is
    // a double. memcpy is used because p need not be aligned. NaN and infinity become silence.
    if (fmt == SampleFormat::Float) {
        if (bits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0f;
        }
        double d;
        std::memcpy(&d, p, 8);
        return std::isfinite(d) ? static_cast<float>(d) : 0.0f;
    }
    switch (bits) {
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f; // 8-bit WAV is unsigned
    // Dividing by 32768 maps -32768 to exactly -1, and 32767 to just below 1.
    case 16: return static_cast<int16_t>(le16(p)) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the word so that their sign bit lands in bit 31; the
        // shift back by 8 then extends it. FF FF FF becomes 0xFFFFFF00 and then -1.
        int32_t v = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) | (static_cast<uint32_t>(p[1]) << 16) |
                                         (static_cast<uint32_t>(p[2]) << 24));
        return static_cast<float>(v >> 8) / 8388608.0f;
    }
    default: return static_cast<float>(static_cast<int32_t>(le32(p))) / 2147483648.0f;
    }
}

// Returns null so that callers can report and leave in one statement; error may be null when the
// reason is not wanted.
std::shared_ptr<AudioClip> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

} // namespace

AudioClip::AudioClip(Private, std::string name, std::vector<float> samples, int channels, int sampleRate)
    : name_(std::move(name)), data_(std::move(samples)), channels_(channels), rate_(sampleRate) {
    // Divides by the channel count here and by the rate below, so both must be at least 1, which
    // create() ensures. A trailing partial frame is cut off: 7 samples in 2 channels leave 3
    // frames and 6 samples.
    frames_ = static_cast<int>(data_.size() / static_cast<size_t>(channels_));
    data_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_));
    length_ = static_cast<float>(frames_) / static_cast<float>(rate_);
}

std::shared_ptr<AudioClip> AudioClip::create(std::string name, std::vector<float> interleaved, int channels,
                                             int sampleRate) {
    channels = std::clamp(channels, 1, kMaxChannels);
    sampleRate = std::clamp(sampleRate, 1, kMaxRate);
    // frames_ is an int, so a buffer with more frames than that can count gives an empty clip
    // instead of an overflowed number.
    if (interleaved.size() / static_cast<size_t>(channels) > static_cast<size_t>(INT32_MAX)) interleaved.clear();
    return std::make_shared<AudioClip>(Private{}, std::move(name), std::move(interleaved), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::generate(std::string name, float seconds, const std::function<float(float)>& fn,
                                               int sampleRate) {
    sampleRate = std::clamp(sampleRate, 1, kMaxRate);
    // A non-finite length gives no frames, a negative one is raised to 0, and 600 seconds is the
    // ceiling. Half a second at 44100 gives 22050 frames.
    const double frames = std::isfinite(seconds) ? std::clamp<double>(seconds, 0, 600) * sampleRate : 0;
    std::vector<float> data(static_cast<size_t>(frames));
    for (size_t i = 0; i < data.size(); ++i) {
        // fn receives the time in seconds, not the sample index. The division is done in double so
        // that late samples keep their precision; a missing fn gives silence.
        const float v = fn ? fn(static_cast<float>(static_cast<double>(i) / sampleRate)) : 0.0f;
        data[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    auto clip = create(std::move(name), std::move(data), 1, sampleRate);
    // Registers the clip, replacing a table entry of the same name.
    add(clip);
    return clip;
}

// Returns null with the reason in error on failure and does not touch the table; lookup() does the
// storing.
std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string name, std::string* error) {
    std::error_code ec;
    // The error_code form reports a missing file through ec where the other overload would throw.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail(error, "cannot read " + file.string());
    if (size > kMaxWavBytes) return fail(error, file.string() + " is too large for a sound");
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail(error, "cannot read " + file.string());
    const std::string what = file.string() + " is not a usable WAV file: ";
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, what + "no RIFF/WAVE header");

    bool haveFmt = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    SampleFormat fmt = SampleFormat::Pcm;
    const unsigned char* data = nullptr;
    size_t dataBytes = 0;
    size_t pos = 12;
    // Walks the chunks, each a 4-byte id and a 4-byte size followed by its body. Ids other than
    // "fmt " and "data" are stepped over. The loop ends when no whole 8-byte header is left.
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        const size_t chunkSize = le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t avail = std::min(chunkSize, bytes.size() - body); // a cut-off last chunk is used as far as it goes
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15 of the body.
            if (avail < 16) return fail(error, what + "short format chunk");
            const unsigned char* f = bytes.data() + body;
            int tag = le16(f);
            channels = le16(f + 2);
            // Capped so that the cast cannot turn negative; the check against kMaxRate below then
            // rejects such a rate.
            rate = static_cast<int>(std::min<uint32_t>(le32(f + 4), INT32_MAX));
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            if (tag == 0xFFFE) { // extensible: the real format is the first two bytes of the sub-format
                if (avail < 26) return fail(error, what + "short extensible format chunk");
                tag = le16(f + 24);
            }
            if (tag == 1) fmt = SampleFormat::Pcm;
            else if (tag == 3) fmt = SampleFormat::Float;
            else return fail(error, what + "sample format " + std::to_string(tag) + " is not PCM or float");
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Just remembers where the samples are. Decoding waits until after the loop, so the
            // format chunk may come before or after the data.
            data = bytes.data() + body;
            dataBytes = avail;
        }
        // A chunk that claims more than the file holds is the last one, so there is no next header
        // to move to.
        if (chunkSize > bytes.size() - body) break;
        // A body of 5 bytes is followed by one pad byte, so the position moves on by 6 from its
        // start.
        pos = body + chunkSize + (chunkSize & 1); // chunks are padded to even sizes
    }
    if (!haveFmt) return fail(error, what + "no format chunk");
    if (!data) return fail(error, what + "no data chunk");
    if (channels < 1 || channels > kMaxChannels) return fail(error, what + std::to_string(channels) + " channels");
    if (rate < 1 || rate > kMaxRate) return fail(error, what + "sample rate " + std::to_string(rate));
    const bool bitsOk =
        fmt == SampleFormat::Float ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!bitsOk) return fail(error, what + std::to_string(bits) + "-bit samples");
    const int bytesPerSample = bits / 8;
    // 16-bit stereo must have blocks of 4 bytes. As both factors are at least 1 by now, this also
    // rules out a zero divisor in the next step.
    if (blockAlign != bytesPerSample * channels) return fail(error, what + "block size does not match the format");

    // Rounds down, so an incomplete last frame is dropped: 10 bytes in blocks of 4 give 2 frames.
    const size_t frames = dataBytes / static_cast<size_t>(blockAlign);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = decode(data + i * static_cast<size_t>(bytesPerSample), fmt, bits);
    if (error) error->clear();
    return create(std::move(name), std::move(samples), channels, rate);
}

// Writes 16-bit PCM whatever the clip was loaded from, so a 24-bit or float source loses precision
// on the way.
bool AudioClip::saveWav(const std::filesystem::path& file) const {
    const uint32_t dataBytes = static_cast<uint32_t>(data_.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, which leaves 36
    // plus the samples.
    putLe32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    putLe32(out, 16);
    // Format tag 1 is PCM, the same value loadWav() tests for.
    putLe16(out, 1);
    putLe16(out, static_cast<uint16_t>(channels_));
    putLe32(out, static_cast<uint32_t>(rate_));
    // Bytes per second: 44100 Hz mono gives 88200. The next field is the block size that loadWav()
    // compares with the format.
    putLe32(out, static_cast<uint32_t>(rate_ * channels_ * 2));
    putLe16(out, static_cast<uint16_t>(channels_ * 2));
    putLe16(out, 16);
    out += "data";
    putLe32(out, dataBytes);
    for (float s : data_) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        // The factor 32767 keeps +1 inside int16_t. A sample of 0.5 becomes 16383.5 and is rounded
        // to 16384; since loading divides by 32768, a round trip is close but not exact.
        putLe16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

// --- table -------------------------------------------------------------------------------------

void AudioClip::add(std::shared_ptr<AudioClip> clip) {
    if (!clip) return;
    // The name is copied out first because the assignment below moves clip, and its right side is
    // evaluated before its left. Holders of a replaced clip keep their own reference.
    std::string name = clip->name();
    table().clips[std::move(name)] = std::move(clip);
}

// GCC 12 at -O3 reports impossible sizes in the inlined string concatenations below once the
// translation unit starts from the precompiled JSON header; the sizes are the strings' own.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
std::shared_ptr<AudioClip> AudioClip::lookup(std::string_view name, std::string* error) {
    ClipTable& t = table();
    // Tried before the name check, so a clip registered from code can have a name that would not
    // be allowed as a file name.
    if (auto it = t.clips.find(name); it != t.clips.end()) return it->second;
    if (!isResourceName(name)) return fail(error, "'" + std::string(name) + "' is not an audio clip name");
    std::filesystem::path folder = t.folder;
    // A folder set explicitly takes precedence; otherwise the current world's asset root supplies
    // it. With neither, clips already in the table are all there is.
    if (folder.empty()) {
        const World* w = World::current();
        if (!w || w->assetsRoot().empty()) return fail(error, "no audio clip '" + std::string(name) + "'");
        folder = w->assetsRoot() / "resources" / "audio";
    }
    const std::filesystem::path file = folder / (std::string(name) + ".wav");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return fail(error, "no audio clip '" + std::string(name) + "' (looked for " + file.string() + ")");
    auto clip = loadWav(file, std::string(name), error);
    // Failures are not stored, so a file that appears later is found by the next lookup.
    if (clip) add(clip);
    return clip;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::shared_ptr<AudioClip> AudioClip::lookupOrSilence(std::string_view name, std::string* error) {
    std::string why;
    if (auto clip = lookup(name, &why)) return clip;
    // A malformed name is an error in the scene and gives null. A well-formed name whose file is
    // missing or unreadable goes on to the silent clip.
    if (!isResourceName(name)) return fail(error, why);
    // A lost sound file must not stop a level from loading: the game goes on without that sound.
    Debug::LogError(why + "; playing silence instead");
    // 4410 samples at 44100 Hz are 0.1 s of silence. Storing the clip under the wanted name makes
    // later lookups succeed, so the error is not logged for each use.
    auto silent = create(std::string(name), std::vector<float>(4410, 0.0f), 1, 44100);
    add(silent);
    return silent;
}

std::shared_ptr<AudioClip> AudioClip::find(std::string_view name) {
    std::string why;
    auto clip = lookup(name, &why);
    // emplace() reports true in second when the name was not in the set yet, which limits the log
    // to the first failure per name until clearAll().
    if (!clip && table().reported.emplace(name).second) Debug::LogError(why);
    return clip;
}

// Releases the table's references; clips still held elsewhere live on. Emptying reported lets a
// failure be logged again, and the folder setting is kept.
void AudioClip::clearAll() {
    table().clips.clear();
    table().reported.clear();
}

// Affects names loaded from now on; clips already in the table stay as they are.
void AudioClip::setAudioFolder(std::filesystem::path folder) { table().folder = std::move(folder); }

void Codec<std::shared_ptr<AudioClip>>::read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx) {
    // Cleared first, so that null in the scene, or a failure below, does not leave an earlier clip
    // in place.
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail(std::string("expected an audio clip name or null, got ") + jsonTypeName(j));
    std::string why;
    v = AudioClip::lookupOrSilence(j.get<std::string>(), &why);
    if (!v) ctx.fail(why);
}

} // namespace engine

namespace engine {
// Saves the name alone, not the samples. A clip made in code must be registered again before such
// a scene is loaded, or the name is looked for as a file.
void Codec<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& v, Json& out) {
    if (v) out = v->name();
    else out = nullptr;
}
} // namespace engine
