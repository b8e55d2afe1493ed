/*
 * Paints named textures pixel by pixel from hashed noise and keeps the finished ones in one table
 * for the whole process. find() looks in that table first, then has generate() run the matching
 * painter and stores the result; create() and generate() leave the table alone. Painters work in u
 * and v from 0 to 1, and their randomness comes from coordinates and fixed seeds, so a name gives
 * the same pixels every time. The table has no lock, so find(), add() and known() belong on one
 * thread at a time.
 */
#include "engine/fx/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {

namespace {

// Starts at 1, so 0 is not handed out. A texture made again under an old name still gets a new id,
// so it is not mistaken for the one it replaces.
std::atomic<uint64_t> g_nextTextureId{1};

// Built on first call, so it is ready even for code that runs during static initialisation. The
// transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, TexturePtr, std::less<>>& table() {
    static std::map<std::string, TexturePtr, std::less<>> t;
    return t;
}

uint32_t hash2(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflowing products
    // are fine here. The final shift folds high bits into the low ones, which are the ones rand01
    // keeps.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// 24 bits are what a float holds exactly; dividing by 2^24 - 1 makes both 0 and 1 reachable.
float rand01(int x, int y, uint32_t seed) { return static_cast<float>(hash2(x, y, seed) & 0xffffff) / 16777215.0f; }

/// Value noise in [0, 1] that tiles with `period` lattice cells across the unit square.
float noise(float u, float v, int period, uint32_t seed) {
    float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The second modulo handles negative cells: with period 4, -1 becomes 3. At u = 0.9, x is 3.6,
    // so the right neighbour is cell 4, which wraps to 0 and makes the tile's edges meet.
    auto wrap = [period](int i) { return ((i % period) + period) % period; };
    auto at = [&](int ix, int iy) { return rand01(wrap(ix), wrap(iy), seed); };
    // Smoothed weights have zero slope at the lattice points, so neighbouring cells join without a
    // visible crease.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

/// Octaves of value noise, in [0, 1].
float fbm(float u, float v, int period, uint32_t seed, int octaves = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps a whole number of cells per tile, so every octave still
        // repeats at the edge. The changed seed stops octaves from lining up.
        sum += noise(u, v, period << o, seed + static_cast<uint32_t>(o)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that sum restores the
    // full range.
    return sum / norm;
}

struct Rgba {
    float r, g, b, a = 1;
};

Rgba mix(const Rgba& x, const Rgba& y, float t) {
    // Callers rely on this clamp: grass passes values from -0.25 to 1.05 to get areas of pure
    // colour at both ends.
    t = math::clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float smooth(float e0, float e1, float x) {
    float t = math::clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

using PixelFn = std::function<Rgba(float u, float v, int x, int y)>;

TexturePtr paint(std::string name, int size, const PixelFn& fn) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    // Colours may leave 0..1 while being mixed and shaded; they are clamped only here. Rounding to
    // nearest turns 0.5 into 128.
    auto byte = [](float f) { return static_cast<uint8_t>(std::lround(math::clamp01(f) * 255.0f)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres: size 4 gives 0.125, 0.375, 0.625 and 0.875. Since u and v
            // stay below 1, a painter's cell index never runs past its last cell.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgba c = fn(u, v, x, y);
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
            px[i] = byte(c.r);
            px[i + 1] = byte(c.g);
            px[i + 2] = byte(c.b);
            px[i + 3] = byte(c.a);
        }
    return TextureImage::create(std::move(name), size, size, std::move(px));
}

Rgba asphalt(float u, float v) {
    // At 256 pixels u * 512 is 2x + 1, so each pixel gets a grain value of its own. Blotches add
    // up to 0.04 and grain 0.03 either way, keeping k within 0.13 to 0.27.
    float grain = rand01(static_cast<int>(u * 512), static_cast<int>(v * 512), 7);
    float blot = fbm(u, v, 4, 11);
    float k = 0.20f + (blot - 0.5f) * 0.08f + (grain - 0.5f) * 0.06f;
    return {k, k, k * 1.05f};
}

// Holds functions rather than textures, so nothing is painted until asked for. A key must equal
// the name given to paint(): find() stores under the texture's name, and a mismatch would repaint
// on every lookup.
const std::map<std::string, std::function<TexturePtr()>, std::less<>>& generators() {
    static const std::map<std::string, std::function<TexturePtr()>, std::less<>> g = {
        {"white", [] { return paint("white", 4, [](float, float, int, int) {
                           return Rgba{1, 1, 1};
                       }); }},
        {"checker",
         [] {
             return paint("checker", 64, [](float, float, int x, int y) {
                 bool odd = ((x / 8) + (y / 8)) % 2;
                 return odd ? Rgba{0.82f, 0.82f, 0.82f} : Rgba{0.38f, 0.38f, 0.4f};
             });
         }},
        {"asphalt", [] { return paint("asphalt", 256, [](float u, float v, int, int) { return asphalt(u, v); }); }},
        {"road",
         [] {
             return paint("road", 256, [](float u, float v, int, int) {
                 Rgba c = asphalt(u, v);
                 const Rgba white{0.9f, 0.9f, 0.88f}, yellow{0.95f, 0.8f, 0.25f};
                 float wear = 0.75f + 0.25f * noise(u, v, 16, 3);
                 bool edge = (u > 0.035f && u < 0.06f) || (u > 0.94f && u < 0.965f);
                 // Two dashes per tile, painted for v from 0 to 0.275 and from 0.5 to 0.775.
                 bool centre = std::abs(u - 0.5f) < 0.014f && std::fmod(v * 2.0f, 1.0f) < 0.55f;
                 if (edge) c = mix(c, white, wear);
                 if (centre) c = mix(c, yellow, wear);
                 return c;
             });
         }},
        {"grass",
         [] {
             return paint("grass", 256, [](float u, float v, int x, int y) {
                 float patch = fbm(u, v, 4, 21);
                 // Dividing y by 3 gives three rows the same value, which draws short upright
                 // streaks.
                 float blade = rand01(x, y / 3, 23);
                 Rgba dry{0.42f, 0.5f, 0.2f}, lush{0.2f, 0.45f, 0.15f};
                 Rgba c = mix(lush, dry, patch * 1.3f - 0.25f);
                 return shade(c, 0.82f + blade * 0.3f);
             });
         }},
        {"windows",
         [] {
             return paint("windows", 256, [](float u, float v, int, int) {
                 const int cells = 4;
                 float cu = u * cells, cv = v * cells;
                 int ix = static_cast<int>(cu), iy = static_cast<int>(cv);
                 float fu = cu - static_cast<float>(ix), fv = cv - static_cast<float>(iy);
                 float wall = 0.7f + 0.08f * fbm(u, v, 8, 31);
                 Rgba c{wall, wall * 0.97f, wall * 0.92f};
                 bool glass = fu > 0.2f && fu < 0.8f && fv > 0.22f && fv < 0.82f;
                 if (glass) {
                     // Hashed by window rather than by pixel, so a whole pane is lit or dark;
                     // about 28 in 100 come out lit.
                     bool lit = rand01(ix, iy, 37) > 0.72f;
                     Rgba dark{0.12f, 0.2f, 0.3f}, sky{0.45f, 0.6f, 0.75f}, warm{0.98f, 0.86f, 0.55f};
                     c = lit ? warm : mix(dark, sky, (fv - 0.22f) / 0.6f * 0.6f + (fu - fv) * 0.3f);
                 } else if (fv > 0.16f && fv < 0.22f && fu > 0.16f && fu < 0.84f) {
                     c = shade(c, 0.75f); // sill shadow
                 }
                 return c;
             });
         }},
        {"concrete",
         [] {
             return paint("concrete", 256, [](float u, float v, int x, int y) {
                 float k = 0.62f + (fbm(u, v, 8, 41) - 0.5f) * 0.16f + (rand01(x, y, 43) - 0.5f) * 0.05f;
                 return Rgba{k, k * 0.99f, k * 0.96f};
             });
         }},
        {"brick",
         [] {
             return paint("brick", 256, [](float u, float v, int, int) {
                 const float rows = 8, cols = 4;
                 float rv = v * rows;
                 int row = static_cast<int>(rv);
                 float ru = u * cols + (row % 2 ? 0.5f : 0.0f);
                 int col = static_cast<int>(ru);
                 float fu = ru - static_cast<float>(col), fv = rv - static_cast<float>(row);
                 // A brick cell is 64 x 32 pixels, so 0.04 of its width and 0.08 of its height
                 // both give joints about 2.6 pixels thick.
                 if (fu < 0.04f || fv < 0.08f) return Rgba{0.72f, 0.7f, 0.66f};
                 float k = 0.85f + 0.3f * rand01(col, row, 47) + 0.1f * (noise(u, v, 32, 49) - 0.5f);
                 return shade(Rgba{0.6f, 0.27f, 0.2f}, k);
             });
         }},
        {"water",
         [] {
             return paint("water", 256, [](float u, float v, int, int) {
                 // Bends the waves by shifting u with a second noise. Both noises wrap, so the sum
                 // still tiles although u can reach 1.3.
                 float w = fbm(u + 0.3f * noise(u, v, 4, 53), v, 8, 51);
                 return mix(Rgba{0.08f, 0.25f, 0.42f}, Rgba{0.3f, 0.55f, 0.7f}, w * 1.2f - 0.2f);
             });
         }},
        {"particle",
         [] {
             return paint("particle", 64, [](float u, float v, int, int) {
                 float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
                 // Clamped before squaring: in the corners r is about 1.4, and the square of a
                 // negative value would make them visible again.
                 float a = math::clamp01(1 - r);
                 return Rgba{1, 1, 1, a * a};
             });
         }},
        {"circle",
         [] {
             return paint("circle", 128, [](float u, float v, int, int) {
                 float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2;
                 return Rgba{1, 1, 1, 1 - smooth(0.97f, 1.0f, r)};
             });
         }},
        {"rounded",
         [] {
             return paint("rounded", 128, [](float u, float v, int, int) {
                 const float radius = 0.2f;
                 // Distance beyond an inner square of half side 0.3, zero inside it. Sides reach
                 // 0.2 and corners about 0.28, so only the corners are cut round.
                 float dx = std::max(std::abs(u - 0.5f) - (0.5f - radius), 0.0f);
                 float dy = std::max(std::abs(v - 0.5f) - (0.5f - radius), 0.0f);
                 float d = std::sqrt(dx * dx + dy * dy);
                 return Rgba{1, 1, 1, 1 - smooth(radius - 0.01f, radius, d)};
             });
         }},
    };
    return g;
}

} // namespace

TextureImage::TextureImage(Private, std::string name, int width, int height, std::vector<uint8_t> rgba)
    : name_(std::move(name)), id_(g_nextTextureId++), width_(width), height_(height), rgba_(std::move(rgba)) {
    for (size_t i = 3; i < rgba_.size(); i += 4)
        if (rgba_[i] != 255) {
            hasAlpha_ = true;
            break;
        }
}

TexturePtr TextureImage::create(std::string name, int width, int height, std::vector<uint8_t> rgba) {
    // Sizes are checked before the product, so a negative one never becomes a huge size_t.
    if (width < 1 || height < 1 || width > 4096 || height > 4096 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    // make_shared needs a public constructor; the Private tag keeps outside callers from using it
    // and skipping the checks above.
    return std::make_shared<const TextureImage>(Private{}, std::move(name), width, height, std::move(rgba));
}

TexturePtr TextureImage::generate(std::string_view name) {
    auto it = generators().find(name);
    return it == generators().end() ? nullptr : it->second();
}

bool TextureImage::known(std::string_view name) { return table().count(name) || generators().count(name); }

TexturePtr TextureImage::find(std::string_view name) {
    auto& t = table();
    // The table wins over the generators, so add() can replace a built-in look.
    if (auto it = t.find(name); it != t.end()) return it->second;
    if (TexturePtr made = generate(name)) {
        t.emplace(made->name(), made);
        return made;
    }
    static std::set<std::string, std::less<>> reported;
    if (!reported.count(name)) {
        reported.emplace(name);
        Debug::LogError("texture '" + std::string(name) + "' is not known; drawing it plain");
    }
    return nullptr;
}

void TextureImage::add(TexturePtr tex) {
    // std::move only casts here; the pointer is emptied inside the assignment, after name() has
    // chosen the entry.
    if (tex) table()[tex->name()] = std::move(tex);
}

} // namespace engine
