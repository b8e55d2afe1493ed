#pragma once
// A light source. Directional lights shine along their object's +Z (the brightest enabled one is
// the sun and casts the shadows); point lights shine from their object's position out to
// `range`, fading to nothing at the edge. Disabling the component (or its object) puts it out.

#include <array>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class LightType { Directional, Point };

template <>
struct EnumNames<LightType> {
    static constexpr std::array<const char*, 2> names{"Directional", "Point"};
};

class Light : public Component {
public:
    LightType type = LightType::Point; ///< scene field "lightType" ("type" names the component)
    Color color{1, 1, 1, 1};
    float intensity = 1; ///< multiplies the colour
    float range = 10;    ///< m, point lights
    bool shadows = true; ///< the sun casts shadows unless this is off

    /// The player's graphics setting, process-wide: off, no light casts shadows and the
    /// renderer skips its shadow pass (the settings panel keeps it in the store).
    static inline bool shadowsAllowed = true;
    /// What the renderer honours: this light's own switch and the player's setting.
    bool castsShadows() const { return shadows && shadowsAllowed; }

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<Light>& t);
};

} // namespace engine
