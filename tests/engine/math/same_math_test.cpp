// The float math functions the game defines for every platform (engine/core/same_math.cpp): they
// replace the C library's in the whole program, so they must be as right as it is. Each is held
// against the C library's double function rounded to float (not replaced), over many arguments
// of every size the game meets, and the special values are the C library's.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

/// Distance in float steps (0: the same float; NaNs are equal to each other only).
int64_t ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    auto key = [](float f) {
        const int32_t i = std::bit_cast<int32_t>(f);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::abs(key(a) - key(b));
}

/// An argument the compiler cannot see through (it would work a constant call out itself).
float v(float x) {
    volatile float kept = x;
    return kept;
}

/// Floats spread over magnitudes 2^lo .. 2^hi, both signs.
std::vector<float> arguments(int lo, int hi, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> e(lo, hi);
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        const float v = static_cast<float>(std::exp2(e(rng)));
        out.push_back(i % 2 ? -v : v);
    }
    return out;
}

struct OneArg {
    const char* name;
    float (*ours)(float);
    double (*exact)(double);
    int lo, hi; // argument magnitudes 2^lo .. 2^hi
};

TEST(SameMath, OneArgumentFunctionsAreWithinOneStepOfTheExactValue) {
    const OneArg cases[] = {
        {"sinf", ::sinf, ::sin, -30, 20},    {"cosf", ::cosf, ::cos, -30, 20},   {"tanf", ::tanf, ::tan, -30, 12},
        {"atanf", ::atanf, ::atan, -30, 30}, {"asinf", ::asinf, ::asin, -30, 0}, {"acosf", ::acosf, ::acos, -30, 0},
        {"expf", ::expf, ::exp, -30, 7},     {"logf", ::logf, ::log, -126, 127},
    };
    for (const OneArg& c : cases) {
        int64_t worst = 0, differ = 0;
        float at = 0;
        const std::vector<float> xs = arguments(c.lo, c.hi, 200000, 7);
        for (float x : xs) {
            if (std::string(c.name) == "logf") x = std::abs(x);
            if ((std::string(c.name) == "asinf" || std::string(c.name) == "acosf") && std::abs(x) > 1) continue;
            const int64_t d = ulps(c.ours(x), static_cast<float>(c.exact(x)));
            differ += d != 0;
            if (d > worst) worst = d, at = x;
        }
        EXPECT_LE(worst, 1) << c.name << "(" << at << ") = " << c.ours(at) << ", exactly " << c.exact(at);
        // Off by one only where the exact value is all but halfway between two floats.
        EXPECT_LT(differ, static_cast<int64_t>(xs.size() / 1000)) << c.name;
    }
}

TEST(SameMath, SinCosTogetherAreSinAndCos) {
    for (float x : arguments(-20, 20, 20000, 3)) {
        float s = 0, c = 0;
        ::sincosf(x, &s, &c);
        EXPECT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(::sinf(x))) << x;
        EXPECT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(::cosf(x))) << x;
    }
}

TEST(SameMath, TwoArgumentFunctionsAreWithinOneStepOfTheExactValue) {
    const std::vector<float> a = arguments(-20, 20, 100000, 11), b = arguments(-20, 20, 100000, 12);
    for (size_t i = 0; i < a.size(); ++i) {
        const float y = a[i], x = b[i];
        EXPECT_LE(ulps(::atan2f(y, x), static_cast<float>(::atan2(y, x))), 1) << "atan2f(" << y << ", " << x << ")";
        const float base = std::abs(x), power = static_cast<float>(std::fmod(y, 40.0f));
        EXPECT_LE(ulps(::powf(base, power), static_cast<float>(::pow(base, power))), 1)
            << "powf(" << base << ", " << power << ")";
    }
    // Damping as a physics step applies it: (1 - d)^dt for the game's frame times.
    for (float d : {0.0f, 0.01f, 0.05f, 0.1f, 0.5f, 0.95f})
        for (float dt : {1 / 60.0f, 1 / 30.0f, 0.02f, 0.0123f})
            EXPECT_LE(ulps(::powf(1 - d, dt), static_cast<float>(::pow(1 - d, dt))), 1) << d << " " << dt;
}

TEST(SameMath, SpecialValuesAreTheCLibrarys) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float got, want;
    };
    const Case cases[] = {
        {"sinf(-0)", ::sinf(v(-0.0f)), -0.0f},
        {"sinf(inf)", ::sinf(v(inf)), nan},
        {"cosf(0)", ::cosf(v(0.0f)), 1.0f},
        {"cosf(nan)", ::cosf(v(nan)), nan},
        {"tanf(-0)", ::tanf(v(-0.0f)), -0.0f},
        {"atanf(inf)", ::atanf(v(inf)), static_cast<float>(M_PI_2)},
        {"atanf(-0)", ::atanf(v(-0.0f)), -0.0f},
        {"asinf(1)", ::asinf(v(1.0f)), static_cast<float>(M_PI_2)},
        {"asinf(-1.5)", ::asinf(v(-1.5f)), nan},
        {"acosf(-1)", ::acosf(v(-1.0f)), static_cast<float>(M_PI)},
        {"acosf(1)", ::acosf(v(1.0f)), 0.0f},
        {"atan2f(0, -0)", ::atan2f(v(0.0f), v(-0.0f)), static_cast<float>(M_PI)},
        {"atan2f(-0, 0)", ::atan2f(v(-0.0f), v(0.0f)), -0.0f},
        {"atan2f(1, 0)", ::atan2f(v(1.0f), v(0.0f)), static_cast<float>(M_PI_2)},
        {"atan2f(-inf, -inf)", ::atan2f(v(-inf), v(-inf)), static_cast<float>(-3 * M_PI_4)},
        {"atan2f(1, -inf)", ::atan2f(v(1.0f), v(-inf)), static_cast<float>(M_PI)},
        {"atan2f(nan, 1)", ::atan2f(v(nan), v(1.0f)), nan},
        {"powf(-2, 3)", ::powf(v(-2.0f), v(3.0f)), -8.0f},
        {"powf(-2, 0.5)", ::powf(v(-2.0f), v(0.5f)), nan},
        {"powf(0, -1)", ::powf(v(0.0f), v(-1.0f)), inf},
        {"powf(-0, -1)", ::powf(v(-0.0f), v(-1.0f)), -inf},
        {"powf(-0, 2)", ::powf(v(-0.0f), v(2.0f)), 0.0f},
        {"powf(1, nan)", ::powf(v(1.0f), v(nan)), 1.0f},
        {"powf(nan, 0)", ::powf(v(nan), v(0.0f)), 1.0f},
        {"powf(-1, inf)", ::powf(v(-1.0f), v(inf)), 1.0f},
        {"powf(0.5, inf)", ::powf(v(0.5f), v(inf)), 0.0f},
        {"powf(2, -inf)", ::powf(v(2.0f), v(-inf)), 0.0f},
        {"powf(-inf, 3)", ::powf(v(-inf), v(3.0f)), -inf},
        {"powf(10, 40)", ::powf(v(10.0f), v(40.0f)), inf},
        {"powf(2, 10)", ::powf(v(2.0f), v(10.0f)), 1024.0f},
        {"expf(0)", ::expf(v(0.0f)), 1.0f},
        {"expf(100)", ::expf(v(100.0f)), inf},
        {"expf(-200)", ::expf(v(-200.0f)), 0.0f},
        {"logf(1)", ::logf(v(1.0f)), 0.0f},
        {"logf(0)", ::logf(v(0.0f)), -inf},
        {"logf(-1)", ::logf(v(-1.0f)), nan},
        {"logf(inf)", ::logf(v(inf)), inf},
        {"logf(smallest subnormal)", ::logf(v(std::numeric_limits<float>::denorm_min())), -103.27893f},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.want)) EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
        else {
            EXPECT_EQ(c.got, c.want) << c.what;
            EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what << ": the sign of zero";
        }
    }
}

} // namespace
