// The browser toolchain's stand-in for floating-point std::to_chars writes the same digits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/std_compat.h"

namespace {

std::string viaToChars(float v, int precision) {
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
    return ec == std::errc{} ? std::string(buf.data(), end) : "(too long)";
}

std::string viaPrintf(float v, int precision, size_t room = 64) {
    std::array<char, 64> buf{};
    auto [end, ec] = engine::toCharsFixedByPrintf(buf.data(), buf.data() + room, v, precision);
    return ec == std::errc{} ? std::string(buf.data(), end) : "(too long)";
}

TEST(StdCompat, FixedDigitsMatchToChars) {
    // Halfway cases as the float stores them, signs, zero, a countdown's usual values, huge ones.
    const float values[] = {0.0f,    -0.0f, 0.125f, 0.375f,    2.675f, 1.005f, -0.005f, 399.99f,
                            59.995f, 1e-7f, 1e10f,  -123.456f, 7.5f,   0.5f,   1.5f,    2.5f};
    for (float v : values)
        for (int precision : {0, 1, 2, 3}) EXPECT_EQ(viaPrintf(v, precision), viaToChars(v, precision)) << v;
    // Timer readouts over a whole countdown, in the steps a frame takes.
    for (float t = 400.0f; t > -1.0f; t -= 0.0173f) ASSERT_EQ(viaPrintf(t, 2), viaToChars(t, 2)) << t;
}

TEST(StdCompat, FixedDigitsThatDoNotFitAreAnError) {
    EXPECT_EQ(viaPrintf(123.456f, 2, 6), "123.46"); // exactly the room, no terminator needed
    EXPECT_EQ(viaPrintf(123.456f, 2, 5), "(too long)");
    EXPECT_EQ(viaPrintf(-0.5f, 0, 2), "-0");
    EXPECT_EQ(viaPrintf(std::numeric_limits<float>::max(), 2, 64), viaToChars(std::numeric_limits<float>::max(), 2));
}

} // namespace
