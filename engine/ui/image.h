#pragma once
// A coloured, optionally textured rectangle (panels, button faces, fill bars). The app draws it
// in its object's rectangle; the engine only holds what to draw.

#include <array>
#include <string>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

template <>
struct EnumNames<ImageType> {
    static constexpr std::array<const char*, 2> names{"Simple", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
};

class Image : public Component {
public:
    Color color{1, 1, 1, 1}; ///< multiplies the sprite (or is the colour, without one)
    std::string sprite;      ///< texture resource name; empty for a plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;      ///< 0..1, the drawn part of a Filled image (clamped when drawn)
    bool raycastTarget = true; ///< takes pointer hits, so a panel hides the buttons beneath it

    /// fillAmount clamped to 0..1, as the renderer should use it.
    float drawnFill() const { return math::clamp01(fillAmount); }

    static void reflect(TypeBuilder<Image>& t);
};

} // namespace engine
