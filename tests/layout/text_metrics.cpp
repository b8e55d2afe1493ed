/*
 * Measures how a text wraps and how large it gets, using glyph advances that stb_truetype reads
 * from font files. load() must return true before measure(), which dereferences the chosen face
 * unchecked. measure() splits the text into words, sums advance() over each and packs them into
 * lines.
 */
#include "tests/layout/text_metrics.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace layout_test {

namespace {
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
constexpr float kLineSpacing = 1.15f; // the painter's line advance, in font sizes
} // namespace

struct TextMetrics::Face {
    // info points into this buffer, so the bytes must stay alive and unmoved as long as info is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() {
    delete regular_;
    delete bold_;
}

bool TextMetrics::load(std::string& error) {
    auto read = [&](const char* file) -> Face* {
        std::ifstream in(std::string(kFontDir) + file, std::ios::binary);
        if (!in) {
            error = std::string("no font ") + kFontDir + file + " (fonts-dejavu-core)";
            return nullptr;
        }
        auto* face = new Face;
        face->data.assign(std::istreambuf_iterator<char>(in), {});
        if (!stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
            error = std::string("unreadable font ") + file;
            delete face;
            return nullptr;
        }
        return face;
    };
    regular_ = read("DejaVuSans.ttf");
    // Read even if the regular face failed; when both fail, error names the bold file.
    bold_ = read("DejaVuSans-Bold.ttf");
    return regular_ && bold_;
}

float TextMetrics::advance(const Face& face, char32_t c, float pixels) const {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(c), &adv, &lsb);
    return static_cast<float>(adv) * stbtt_ScaleForPixelHeight(&face.info, pixels);
}

TextBlock TextMetrics::measure(std::string_view text, float pixels, bool bold, float wrapWidth) const {
    const Face& face = bold ? *bold_ : *regular_;
    TextBlock b;
    float line = 0;
    auto endLine = [&] {
        b.width = std::max(b.width, line);
        ++b.lines;
        line = 0;
    };
    const float space = advance(face, U' ', pixels);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            endLine();
            ++i;
            continue;
        }
        // Spaces add no width here, so a run of them counts as one gap and those at a line's ends
        // as none.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t j = i;
        float word = 0;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n')
            word += advance(face, static_cast<unsigned char>(text[j++]), pixels);
        b.widestWord = std::max(b.widestWord, word);
        const bool first = line == 0;
        if (!first && line + space + word > wrapWidth) endLine();
        // Tests line again because endLine() may just have reset it.
        line += (line == 0 ? 0 : space) + word;
        i = j;
    }
    // Empty text still counts as one line; a final newline adds none.
    if (line > 0 || b.lines == 0) endLine();
    // Three lines at 20 pixels give 20 + 2 * 20 * 1.15 = 66.
    b.height = pixels + static_cast<float>(b.lines - 1) * pixels * kLineSpacing;
    return b;
}

} // namespace layout_test
