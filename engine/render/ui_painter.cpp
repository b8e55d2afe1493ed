#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/touch_control.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine::render {

namespace {

// Pixel heights baked per face, indexed like regular_ and bold_. They must stay in rising order,
// since pickFont takes the first that is large enough.
constexpr float kSizes[3] = {16, 28, 56};
// The file names are appended directly, so the closing slash is needed.
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Clamping comes first because a channel outside 0..255 would spill into its neighbours in the
// packed value. 0.5 becomes 127.5 and rounds to 128.
ImU32 toImColor(const Color& c) {
    auto b = [](float v) { return static_cast<int>(std::lround(math::clamp01(v) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Alpha is kept, so a pressed control darkens without turning more transparent.
Color scaled(const Color& c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; }

// The mean of the channels is squeezed into 0.1..0.9, so even black and white look faded: pure red
// has mean 0.33 and becomes a grey of about 0.37.
Color greyed(const Color& c) {
    float l = (c.r + c.g + c.b) / 3;
    return Color{l * 0.8f + 0.1f, l * 0.8f + 0.1f, l * 0.8f + 0.1f, c.a * 0.6f};
}

} // namespace

UiPainter::~UiPainter() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

void UiPainter::loadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    std::vector<std::string> files; // read once for every size, kept until the atlas is built
    addFonts(files);
    uploadFontAtlas();
}

void UiPainter::addFonts(std::vector<std::string>& files) {
    ImGuiIO& io = ImGui::GetIO();
    auto read = [](const std::string& path, std::string& into) {
        std::ifstream in(path, std::ios::binary);
        into.assign(std::istreambuf_iterator<char>(in), {});
        return !into.empty();
    };
    files.resize(2);
    if (!read(std::string(kFontDir) + "DejaVuSans.ttf", files[0]) ||
        !read(std::string(kFontDir) + "DejaVuSans-Bold.ttf", files[1])) {
        Debug::LogError("UI font not found under " + std::string(kFontDir) +
                        " (install fonts-dejavu-core); using the built-in font");
        return;
    }
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    // One copy of each file for every size: ImGui copies data it does not own, so the configs
    // say it is the atlas's and are told otherwise once added (the files are ours, freed after
    // the atlas is built).
    cfg.FontDataOwnedByAtlas = true;
    // Latin-1 and general punctuation (quotes, dashes, the ellipsis) cover the game's texts. The
    // browser build ships the fonts cut down to these ranges (cmake/web_page.cmake): keep both.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
    auto add = [&](std::string& file, float px) {
        return io.Fonts->AddFontFromMemoryTTF(file.data(), static_cast<int>(file.size()), px, &cfg, ranges);
    };
    for (int i = 0; i < 3; ++i) {
        regular_[i] = add(files[0], kSizes[i]);
        bold_[i] = add(files[1], kSizes[i]);
    }
    for (ImFontConfig& added : io.Fonts->ConfigData) added.FontDataOwnedByAtlas = false;
    if (regular_[0]) io.FontDefault = regular_[0];
}

void UiPainter::uploadFontAtlas() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (atlas.Fonts.empty()) atlas.AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL has no texture swizzle: the atlas goes up as white with the glyphs' coverage in alpha.
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
    // One byte a texel, read as white with the coverage in alpha: what ImGui's own RGBA atlas
    // holds (255, 255, 255, coverage), in a quarter of the memory.
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    // The glyphs' places and metrics stay; the pixels are the GL's now, and the font files are
    // read only to build an atlas again, which the game never does.
    atlas.ClearTexData();
    atlas.ClearInputData();
}

// The weight comes from the name alone. The factor 0.9 accepts a slightly smaller bake: 17 px asks
// for 15.3 and gets 16, while 20 px asks for 18 and gets 28.
ImFont* UiPainter::pickFont(const std::string& name, float pixels) const {
    bool wantBold = name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
    ImFont* const* set = wantBold ? bold_ : regular_;
    // The smallest baked size at least as large as asked, so text is scaled down, never blurred up.
    for (int i = 0; i < 3; ++i)
        if (set[i] && kSizes[i] >= pixels * 0.9f) return set[i];
    // Reached above about 62 px (56 / 0.9), where the largest bake is stretched, or when the slots
    // are empty.
    return set[2] ? set[2] : ImGui::GetFont();
}

void UiPainter::paint(World& world, ImDrawList& dl, float screenHeight, GpuCache& cache) {
    UiSystem* ui = world.service<UiSystem>();
    if (!ui) return;
    auto top = [screenHeight](const Rect& r) {
        return std::pair<ImVec2, ImVec2>{ImVec2(r.min.x, screenHeight - r.max.y),
                                         ImVec2(r.max.x, screenHeight - r.min.y)};
    };
    // Backgrounds laid out to an edge of the safe area (a bar, a panel's shade) reach on under the
    // notch, the rounded corners and the home bar to the screen's edge: only their contents keep
    // to the safe area.
    const Rect safe = safeRectOf(world);
    const Vec2 screen = screenSizeOf(world);
    auto bleed = [&](const Rect& r) {
        Rect out = r;
        if (std::abs(r.min.x - safe.min.x) < 0.5f) out.min.x = 0;
        if (std::abs(r.min.y - safe.min.y) < 0.5f) out.min.y = 0;
        if (std::abs(r.max.x - safe.max.x) < 0.5f) out.max.x = screen.x;
        if (std::abs(r.max.y - safe.max.y) < 0.5f) out.max.y = screen.y;
        return out;
    };
    ui->visit(world, [&](const UiSystem::Node& node) {
        GameObject& obj = node.object;
        const Rect& r = node.layout.rect;
        auto [a, b] = top(r);
        if (b.x - a.x < 0.5f || b.y - a.y < 0.5f) return;
        const float scale = node.layout.scale;

        const Button* button = obj.GetComponent<Button>();
        const TouchControl* touch = obj.GetComponent<TouchControl>();
        if (const Image* img = obj.GetComponent<Image>(); img && img->enabled()) {
            Color c = img->color;
            if (button && button->enabled()) {
                if (!button->interactable) c = greyed(c);
                else if (button->pressed()) c = scaled(c, 0.72f);
            }
            if (touch && touch->pressed()) c = scaled(c, 0.75f);
            ImU32 col = toImColor(c);
            ImVec2 pa = a, pb = b;
            if (!button && !touch && img->type != ImageType::Filled) std::tie(pa, pb) = top(bleed(r));
            ImVec2 uva(0, 1), uvb(1, 0); // textures rows are stored bottom first
            if (img->type == ImageType::Filled && img->fillMethod != FillMethod::Radial360) {
                float f = img->drawnFill();
                if (img->fillMethod == FillMethod::Horizontal) {
                    pb.x = a.x + (b.x - a.x) * f;
                    uvb.x = f;
                } else {
                    pa.y = b.y - (b.y - a.y) * f;
                    uva.y = f;
                }
            }
            TexturePtr tex = img->sprite.empty() ? nullptr : TextureImage::find(img->sprite);
            if (img->type == ImageType::Filled && img->fillMethod == FillMethod::Radial360) {
                float f = img->drawnFill();
                if (f > 0) {
                    ImVec2 c0((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
                    float rad = std::min(b.x - a.x, b.y - a.y) * 0.5f;
                    const float start = -math::kPi * 0.5f;
                    dl.PathLineTo(c0);
                    dl.PathArcTo(c0, rad, start, start + f * 2 * math::kPi, 40);
                    dl.PathFillConvex(col);
                }
            } else if (tex) {
                auto id =
                    reinterpret_cast<ImTextureID>(static_cast<intptr_t>(cache.texture(*tex, GpuCache::Use::Image)));
                dl.AddImage(id, pa, pb, uva, uvb, col);
            } else {
                dl.AddRectFilled(pa, pb, col);
            }
        } else if (touch && touch->enabled()) {
            // A control without a face of its own: a translucent pad or a ring with a knob.
            ImVec2 c0((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
            float rad = std::min(b.x - a.x, b.y - a.y) * 0.5f;
            ImU32 fill = touch->pressed() ? IM_COL32(255, 255, 255, 110) : IM_COL32(255, 255, 255, 60);
            if (touch->kind == TouchControlKind::Axis) {
                dl.AddCircleFilled(c0, rad, IM_COL32(20, 20, 30, 70), 48);
                dl.AddCircle(c0, rad, IM_COL32(255, 255, 255, 140), 48, 3);
                ImVec2 k(c0.x + touch->value().x * rad * 0.6f, c0.y - touch->value().y * rad * 0.6f);
                dl.AddCircleFilled(k, rad * 0.4f, fill, 32);
            } else {
                dl.AddRectFilled(a, b, fill, rad * 0.3f);
                dl.AddRect(a, b, IM_COL32(255, 255, 255, 150), rad * 0.3f, 0, 2);
            }
        }

        if (const Slider* s = obj.GetComponent<Slider>(); s && s->enabled() && !s->fillRect && !s->handleRect) {
            // A slider without its own fill and handle objects: a track, a fill and a knob.
            float t = s->normalizedValue();
            bool vertical =
                s->direction == SliderDirection::BottomToTop || s->direction == SliderDirection::TopToBottom;
            bool reversed =
                s->direction == SliderDirection::RightToLeft || s->direction == SliderDirection::TopToBottom;
            if (reversed) t = 1 - t;
            ImU32 track = IM_COL32(40, 40, 50, 160),
                  fillCol = s->interactable ? IM_COL32(80, 170, 255, 230) : IM_COL32(140, 140, 140, 200);
            // The rectangle is what a finger takes (tall for a thumb); the track is a thinner bar
            // along its middle and the knob stays inside its height.
            if (!vertical) {
                const float span = b.y - a.y;
                float y0 = (a.y + b.y) * 0.5f, h = std::max(4.0f, std::min(span * 0.25f, 4.0f + span * 0.08f));
                float x = a.x + (b.x - a.x) * t;
                dl.AddRectFilled(ImVec2(a.x, y0 - h), ImVec2(b.x, y0 + h), track, h);
                dl.AddRectFilled(ImVec2(reversed ? x : a.x, y0 - h), ImVec2(reversed ? b.x : x, y0 + h), fillCol, h);
                dl.AddCircleFilled(ImVec2(x, y0), std::min(h * 2.2f, span * 0.5f), IM_COL32(245, 245, 245, 255), 24);
            } else {
                const float span = b.x - a.x;
                float x0 = (a.x + b.x) * 0.5f, w = std::max(4.0f, std::min(span * 0.25f, 4.0f + span * 0.08f));
                float y = b.y - (b.y - a.y) * t;
                dl.AddRectFilled(ImVec2(x0 - w, a.y), ImVec2(x0 + w, b.y), track, w);
                dl.AddRectFilled(ImVec2(x0 - w, reversed ? a.y : y), ImVec2(x0 + w, reversed ? y : b.y), fillCol, w);
                dl.AddCircleFilled(ImVec2(x0, y), std::min(w * 2.2f, span * 0.5f), IM_COL32(245, 245, 245, 255), 24);
            }
        }

        if (const Text* text = obj.GetComponent<Text>(); text && text->enabled() && !text->text.empty()) {
            float px = std::max(4.0f, static_cast<float>(text->fontSize) * scale);
            ImFont* font = pickFont(text->font, px);
            float width = b.x - a.x;
            const char* s = text->text.c_str();
            const char* end = s + text->text.size();
            ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, width, s, end);
            int col = static_cast<int>(text->alignment) % 3, row = static_cast<int>(text->alignment) / 3;
            float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - size.y) * 0.5f : b.y - size.y;
            // Lines are placed one by one so centred and right-aligned texts align per line.
            const char* line = s;
            while (line < end) {
                const char* stop = font->CalcWordWrapPositionA(px / font->FontSize, line, end, width);
                if (stop == line) stop = line + 1;
                const char* nl = static_cast<const char*>(memchr(line, '\n', static_cast<size_t>(stop - line)));
                if (nl) stop = nl;
                ImVec2 ls = font->CalcTextSizeA(px, FLT_MAX, 0, line, stop);
                float x = col == 0 ? a.x : col == 1 ? (a.x + b.x - ls.x) * 0.5f : b.x - ls.x;
                dl.AddText(font, px, ImVec2(std::round(x), std::round(y)), toImColor(text->color), line, stop);
                y += px * 1.15f;
                line = stop;
                while (line < end && (*line == ' ' || *line == '\n')) {
                    bool wasNewline = *line == '\n';
                    ++line;
                    if (wasNewline) break;
                }
            }
        }
    });
}

} // namespace engine::render
