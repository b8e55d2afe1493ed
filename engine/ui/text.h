#pragma once
// A text label. The app draws it inside its object's rectangle; the engine only holds what to draw.

#include <array>
#include <string>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text : public Component {
public:
    std::string text;  ///< what is shown; game code assigns it directly
    int fontSize = 14; ///< canvas units (scaled with the canvas like every other size)
    Color color{0.2f, 0.2f, 0.2f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font; ///< resource name; empty for the game's default font
    /// Whether the label takes pointer hits (and so hides what lies under it). Off by default:
    /// a label over a button or control lets the press through.
    bool raycastTarget = false;

    /// For button bindings and scenario steps ("setText"); code may assign `text` as well.
    void setText(const std::string& s) { text = s; }

    static void reflect(TypeBuilder<Text>& t);
};

} // namespace engine
