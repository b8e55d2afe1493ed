// The float math functions the simulation calls (ours, Bullet's and GLM's), defined once for every
// platform. The desktop's C library and the browser's give different last bits for some inputs
// (sinf of the same float, for one), and a physics step turns one bit into a different race, so a
// recording made on one would not play back to the same end on the other. Defined here with the C
// library's own names, they replace its versions in the whole program: on the desktop also for
// the shared Bullet libraries (the executable's definition comes first), in the browser at the
// static link.
//
// Every value is computed in double with only +, -, *, / and sqrt, always in the same order
// (neither compiler contracts them into fused multiply-adds on these targets, and nothing here is
// built with fast-math), then rounded to float once: the same bits on every platform, and within
// a unit in the last place of the exact result. Arguments of sin, cos and tan beyond 10^6 radians,
// which nothing in the game uses, are reduced less accurately.
//
// (std::bit_cast is spelled as the compilers' builtin: the browser's C++ library has none yet.)

#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793116;        // nearest double to pi
constexpr double kPiLo = 1.2246467991473532e-16;    // pi - kPi
constexpr double kPio2 = 1.5707963267948966192;     // nearest double to pi/2
constexpr double kPio2Lo = 6.123233995736766e-17;   // pi/2 - kPio2
constexpr double kPio2Hi1 = 1.5707963267341256;     // pi/2 to 33 bits: k * it is exact for |k| < 2^20
constexpr double kPio2Hi2 = 6.077100506303966e-11;  // the next 33 bits
constexpr double kPio2Hi3 = 2.0222662487959506e-21; // the rest
constexpr double k2OverPi = 0.63661977236758134308;
constexpr double kLn2Hi = 0.6931471806019545;      // ln 2 to 32 bits: k * it is exact for |k| < 2^21
constexpr double kLn2Lo = -4.2009150726810846e-11; // ln 2 - kLn2Hi
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kSqrt3 = 1.73205080756887719318;
constexpr double kPio6 = 0.52359877559829887308;
constexpr double kTanPio12 = 0.26794919243112270647;
constexpr double kSqrtHalf = 0.70710678118654752440;

bool isNan(double x) { return x != x; }
bool isInf(double x) { return x == __builtin_inf() || x == -__builtin_inf(); }
double absOf(double x) { return x < 0 ? -x : x; }
bool negative(double x) { return __builtin_bit_cast(uint64_t, x) >> 63; } // -0 too
double withSign(double x, bool neg) { return neg ? -absOf(x) : absOf(x); }

/// Round to the nearest whole number, ties to even.
double nearest(double x) {
    constexpr double kShift = 6755399441055744.0;   // 1.5 * 2^52
    if (!(absOf(x) < 4503599627370496.0)) return x; // 2^52 and beyond: whole already (or NaN)
    return x >= 0 ? (x + kShift) - kShift : (x - kShift) + kShift;
}

/// 2^k for k in [-1022, 1023].
double twoTo(int k) { return __builtin_bit_cast(double, static_cast<uint64_t>(k + 1023) << 52); }

/// sin and cos on [-pi/4, pi/4] (Taylor series to r^13 and r^14: error below 3e-14).
double sinKernel(double r) {
    const double z = r * r;
    return r + r * z *
                   (-1.0 / 6 +
                    z * (1.0 / 120 +
                         z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800.0))))));
}
double cosKernel(double r) {
    const double z = r * r;
    return 1.0 + z * (-0.5 + z * (1.0 / 24 +
                                  z * (-1.0 / 720 +
                                       z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                               z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0)))))));
}

/// x = r + q * pi/2 with |r| <= pi/4 (about), q in 0..3.
double reduce(double x, int& q) {
    // |x| beyond ~1.6e6: first the remainder by the double nearest 2 pi (exact on every C library,
    // but that is not quite 2 pi: less accurate, the same bits everywhere).
    if (absOf(x) > 1.6e6) x = __builtin_fmod(x, 4 * kPio2);
    const double k = nearest(x * k2OverPi);
    q = static_cast<int>(static_cast<int64_t>(k) & 3);
    return ((x - k * kPio2Hi1) - k * kPio2Hi2) - k * kPio2Hi3;
}

void sinCos(double x, double& s, double& c) {
    int q = 0;
    const double r = reduce(x, q);
    const double sr = sinKernel(r), cr = cosKernel(r);
    switch (q) {
    case 0: s = sr, c = cr; break;
    case 1: s = cr, c = -sr; break;
    case 2: s = -sr, c = -cr; break;
    default: s = -cr, c = sr; break;
    }
}

/// atan on [0, inf).
double atanPositive(double t) {
    bool inverted = false, shifted = false;
    if (t > 1) {
        t = 1 / t;
        inverted = true;
    }
    if (t > kTanPio12) { // atan t = pi/6 + atan((t sqrt3 - 1) / (t + sqrt3))
        t = (t * kSqrt3 - 1) / (t + kSqrt3);
        shifted = true;
    }
    // |t| <= tan(pi/12): the series to t^23, error below 1e-15.
    const double z = t * t;
    double sum = 0;
    for (int n = 23; n >= 3; n -= 2) sum = ((n / 2) % 2 ? -1.0 : 1.0) / n + z * sum;
    double a = t + t * z * sum;
    if (shifted) a += kPio6;
    if (inverted) a = (kPio2 - a) + kPio2Lo;
    return a;
}

double atan2Of(double y, double x) {
    if (isNan(x) || isNan(y)) return x + y;
    const bool ny = negative(y);
    if (y == 0) {
        if (negative(x)) return withSign(kPi, ny);
        return y; // +-0
    }
    if (isInf(x)) {
        if (isInf(y)) return withSign(x > 0 ? kPio2 / 2 : 3 * kPio2 / 2, ny);
        return withSign(x > 0 ? 0.0 : kPi, ny);
    }
    if (x == 0 || isInf(y)) return withSign(kPio2, ny);
    const double a = atanPositive(absOf(y / x));
    if (x > 0) return withSign(a, ny);
    return withSign((kPi - a) + kPiLo, ny);
}

/// ln x for finite x > 0.
double logOf(double x) {
    uint64_t bits = __builtin_bit_cast(uint64_t, x);
    int e = static_cast<int>((bits >> 52) & 0x7ff);
    if (e == 0) { // subnormal: scale up first
        x *= twoTo(54);
        bits = __builtin_bit_cast(uint64_t, x);
        e = static_cast<int>((bits >> 52) & 0x7ff) - 54;
    }
    e -= 1022; // x = m * 2^e with m in [0.5, 1)
    double m = __builtin_bit_cast(double, (bits & 0x000fffffffffffffull) | 0x3fe0000000000000ull);
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    // ln m = 2 atanh s, s = (m - 1) / (m + 1), |s| <= 0.172: the series to s^21.
    const double s = (m - 1) / (m + 1), z = s * s;
    double sum = 0;
    for (int n = 21; n >= 3; n -= 2) sum = 1.0 / n + z * sum;
    const double lnM = 2 * s + 2 * s * z * sum;
    return (e * kLn2Hi + lnM) + e * kLn2Lo;
}

/// e^z, for a float result (z beyond the float range gives inf or 0).
double expOf(double z) {
    if (isNan(z)) return z;
    if (z > 100) return __builtin_inf();
    if (z < -110) return 0;
    const double k = nearest(z / kLn2);
    const double r = (z - k * kLn2Hi) - k * kLn2Lo; // |r| <= 0.35
    double sum = 0;
    for (int n = 14; n >= 1; --n) sum = 1 + r * sum / n;
    return sum * twoTo(static_cast<int>(k));
}

bool wholeNumber(double y) { return !isInf(y) && nearest(y) == y; }
bool oddWhole(double y) { return wholeNumber(y) && absOf(y) < 9007199254740992.0 && nearest(y / 2) * 2 != y; }

double powOf(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (isNan(x) || isNan(y)) return x + y;
    if (isInf(y)) {
        const double ax = absOf(x);
        if (ax == 1) return 1;
        return (ax > 1) == (y > 0) ? __builtin_inf() : 0.0;
    }
    const bool odd = oddWhole(y);
    if (x == 0) return withSign(y > 0 ? 0.0 : __builtin_inf(), odd && negative(x));
    if (isInf(x)) return withSign(y > 0 ? __builtin_inf() : 0.0, odd && x < 0);
    if (x < 0) {
        if (!wholeNumber(y)) return (x - x) / (x - x); // NaN
        return withSign(expOf(y * logOf(-x)), odd);
    }
    return expOf(y * logOf(x));
}

float nanOf() { return __builtin_nanf(""); }

} // namespace

extern "C" {

float sinf(float x) {
    if (isNan(x) || isInf(x)) return x - x;
    if (x == 0) return x; // keeps -0
    double s = 0, c = 0;
    sinCos(x, s, c);
    return static_cast<float>(s);
}

float cosf(float x) {
    if (isNan(x) || isInf(x)) return x - x;
    double s = 0, c = 0;
    sinCos(x, s, c);
    return static_cast<float>(c);
}

void sincosf(float x, float* s, float* c) {
    if (isNan(x) || isInf(x)) {
        *s = *c = x - x;
        return;
    }
    double sd = 0, cd = 0;
    sinCos(x, sd, cd);
    *s = x == 0 ? x : static_cast<float>(sd);
    *c = static_cast<float>(cd);
}

float tanf(float x) {
    if (isNan(x) || isInf(x)) return x - x;
    if (x == 0) return x;
    double s = 0, c = 0;
    sinCos(x, s, c);
    return static_cast<float>(s / c);
}

float atan2f(float y, float x) { return static_cast<float>(atan2Of(y, x)); }

float atanf(float x) {
    if (isNan(x)) return x;
    if (x == 0) return x;
    const double a = isInf(x) ? kPio2 : atanPositive(absOf(x));
    return static_cast<float>(withSign(a, x < 0));
}

float asinf(float x) {
    if (isNan(x)) return x;
    if (x > 1 || x < -1) return nanOf();
    if (x == 0) return x;
    const double d = x;
    return static_cast<float>(atan2Of(d, __builtin_sqrt((1 - d) * (1 + d))));
}

float acosf(float x) {
    if (isNan(x)) return x;
    if (x > 1 || x < -1) return nanOf();
    const double d = x;
    return static_cast<float>(atan2Of(__builtin_sqrt((1 - d) * (1 + d)), d));
}

float powf(float x, float y) { return static_cast<float>(powOf(x, y)); }

float expf(float x) { return static_cast<float>(expOf(x)); }

float logf(float x) {
    if (isNan(x)) return x;
    if (x < 0) return nanOf();
    if (x == 0) return -__builtin_inff();
    if (isInf(x)) return x;
    return static_cast<float>(logOf(x));
}

} // extern "C"
