#pragma once
// Text sizes as the game's painter lays them out: the DejaVu faces it draws with, glyph advances
// scaled to the pixel height, words wrapped greedily at the rectangle's width, lines 1.15 font
// sizes apart.

#include <string>
#include <string_view>
#include <vector>

namespace layout_test {

struct TextBlock {
    float width = 0;  ///< the widest line, pixels
    float height = 0; ///< from the first line's top to the last line's bottom, pixels
    float widestWord = 0;
    int lines = 0;
};

class TextMetrics {
public:
    /// Loads both faces; false (and a reason) when a font file is missing.
    bool load(std::string& error);
    /// How `text` at `pixels` in the bold or regular face fills a rectangle `wrapWidth` wide.
    TextBlock measure(std::string_view text, float pixels, bool bold, float wrapWidth) const;

    TextMetrics();
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

private:
    struct Face;
    float advance(const Face& face, char32_t c, float pixels) const;
    Face* regular_ = nullptr;
    Face* bold_ = nullptr;
};

} // namespace layout_test
