// Audio clips: WAV files in and out, clips by name, and files that cannot be used.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "tests/engine/audio/audio_fixture.h"

namespace audiotest {
namespace {

namespace fs = std::filesystem;

// Checks AudioClip against real WAV files: saving and loading back, decoding several sample
// formats, refusing unusable files, and finding clips by name. Each test works in its own
// temporary folder, which the fixture creates before it and deletes after it. The byte helpers
// build WAV files by hand, so the loader is also tested on input that saveWav did not write,
// including broken headers.
class Clips : public AudioWorld {
protected:
    void SetUp() override {
        // The base goes first: it clears the clips and creates the tone that the lookup test
        // compares against.
        AudioWorld::SetUp();
        // Process id and test name together keep test processes running at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("skybus_audio_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        AudioWorld::TearDown();
    }
    void writeBytes(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a test loads the file.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

// Low byte first, as WAV stores numbers: 0x1234 becomes 0x34, 0x12.
std::string le16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
std::string le32(uint32_t v) { return le16(uint16_t(v & 0xffff)) + le16(uint16_t(v >> 16)); }

/// A WAV file with the given format fields and raw data bytes.
std::string wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                int blockAlign = -1) {
    // Derived, 2 channels of 16 bits give 4 bytes per frame. Passing blockAlign lets a test write
    // a value that contradicts the other fields.
    const uint16_t align = blockAlign < 0 ? uint16_t(channels * bits / 8) : uint16_t(blockAlign);
    std::string fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    // The LIST chunk has an odd length, so a pad byte follows it. A reader must skip both the
    // unknown chunk and its pad to reach the data.
    std::string body = "WAVE" + std::string("fmt ") + le32(uint32_t(fmt.size())) + fmt + "LIST" + le32(3) + "abc" +
                       std::string(1, '\0') + "data" + le32(uint32_t(data.size())) + data;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

TEST_F(Clips, SavedClipsReadBackWithinSixteenBitPrecision) {
    auto clip = AudioClip::create("stereo", {0.0f, 1.0f, -1.0f, 0.5f, 0.25f, -0.25f}, 2, 22050);
    ASSERT_TRUE(clip->saveWav(dir / "stereo.wav"));
    std::string error;
    auto back = AudioClip::loadWav(dir / "stereo.wav", "stereo", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frequency(), 22050);
    EXPECT_EQ(back->samples(), 3);
    EXPECT_NEAR(back->length(), 3.0f / 22050, 1e-9f);
    // The tolerance is just over one 16-bit step, 1/32768.
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(back->sample(f, c), clip->sample(f, c), 1.0f / 32000);
    EXPECT_EQ(back->sample(3, 0), 0) << "outside the clip reads silence";
}

TEST_F(Clips, SampleFormatsDecodeToTheSameLevel) {
    // Each integer case is half of full scale: 16384 / 32768 for 16 bits, and (192 - 128) / 128
    // for 8 bits, which WAV stores unsigned around 128.
    struct Case {
        const char* name;
        uint16_t tag, bits;
        std::string sample; // one mono sample of about +0.5
    };
    float half = 0.5f;
    std::string f32(reinterpret_cast<const char*>(&half), 4);
    // clang-format off
    const Case cases[] = {
        {"8-bit", 1, 8, std::string(1, char(192))},
        {"16-bit", 1, 16, le16(16384)},
        {"24-bit", 1, 24, std::string{'\0', '\0', char(0x40)}},
        {"32-bit", 1, 32, le32(0x40000000)},
        {"float", 3, 32, f32},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sample is written twice so that reading index 1 also checks the step between
        // samples, 3 bytes for 24-bit.
        writeBytes("s.wav", wav(c.tag, 1, 8000, c.bits, c.sample + c.sample));
        std::string error;
        auto clip = AudioClip::loadWav(dir / "s.wav", "s", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->samples(), 2);
        EXPECT_NEAR(clip->sample(1, 0), 0.5f, 1e-6f);
    }
}

TEST_F(Clips, UnusableFilesAreRefusedWithAReason) {
    // The reason is a part of the expected message, so a file refused on other grounds fails the
    // test. The huge chunk claims nearly 4 GB with one byte present, a size that would wrap if
    // added to an offset in 32 bits.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", "", "no RIFF/WAVE header"},
        {"not riff", std::string(64, 'x'), "no RIFF/WAVE header"},
        {"compressed", wav(2, 1, 8000, 4, "ab"), "sample format 2"},
        {"no channels", wav(1, 0, 8000, 16, "ab", 2), "0 channels"},
        {"zero rate", wav(1, 1, 0, 16, "ab"), "sample rate 0"},
        {"odd bits", wav(1, 1, 8000, 12, "ab", 2), "12-bit"},
        {"bad block", wav(1, 2, 8000, 16, "abcd", 3), "block size"},
        {"no data", "RIFF" + le32(4) + "WAVE", "no format chunk"},
        {"huge chunk", "RIFF" + le32(100) + "WAVEfmt " + le32(0xfffffff0u) + "x", "short format chunk"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("bad.wav", c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::loadWav(dir / "bad.wav", "bad", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A data chunk cut short by the end of the file is used as far as it goes.
    std::string cut = wav(1, 1, 8000, 16, le16(100) + le16(200) + le16(300));
    // Leaves 3 of the 6 data bytes: one whole 16-bit sample and a stray byte that must not count.
    cut.resize(cut.size() - 3);
    writeBytes("cut.wav", cut);
    auto clip = AudioClip::loadWav(dir / "cut.wav", "cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 1);
}

TEST_F(Clips, FindReadsTheResourceFolderOnceAndRefusesPaths) {
    AudioClip::create("engine", std::vector<float>(80, 0.1f), 1, 8000)->saveWav(dir / "engine.wav");
    AudioClip::setAudioFolder(dir);
    auto a = AudioClip::find("engine");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->samples(), 80);
    // With the file gone, the next lookup can only succeed from memory.
    fs::remove(dir / "engine.wav");
    EXPECT_EQ(AudioClip::find("engine"), a) << "kept by name after the first read";
    EXPECT_EQ(AudioClip::find("tone"), tone) << "generated clips are found by name";

    fs::create_directories(dir / "sub");
    // This file exists, so "sub/x" must be refused for its name and not because nothing is there.
    AudioClip::create("x", {0.1f}, 1, 8000)->saveWav(dir / "sub" / "x.wav");
    LogCapture log;
    for (const char* name : {"", "../engine", "sub/x", "/etc/passwd", ".hidden", "missing", "missing"})
        EXPECT_FALSE(AudioClip::find(name)) << name;
    // Seven lookups use six different names; the second "missing" adds no line.
    EXPECT_EQ(log.lines().size(), 6u) << "one error line per name, not per call";
}

} // namespace
} // namespace audiotest
