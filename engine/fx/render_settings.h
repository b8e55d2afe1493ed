#pragma once
// A scene's look: ambient light, exposure, the sky gradient and fog. One per scene (the one enabled last
// applies); without one the renderer uses these defaults.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <class T>
class TypeBuilder;

class RenderSettings : public Component {
public:
    Color skyColor{0.36f, 0.58f, 0.86f, 1};      ///< overhead
    Color horizonColor{0.78f, 0.86f, 0.93f, 1};  ///< at the horizon; also the fog colour
    Color groundColor{0.42f, 0.42f, 0.4f, 1};    ///< below the horizon, where no ground is drawn
    Color ambientSky{0.46f, 0.52f, 0.6f, 1};     ///< ambient light from above
    Color ambientGround{0.28f, 0.26f, 0.22f, 1}; ///< ambient light from below
    bool fog = true;
    float fogStart = 80; ///< m from the camera where fog begins
    float fogEnd = 600;  ///< m where it is complete
    bool sunDisk = true; ///< a bright disk in the sky where the sun is
    /// Multiplies the light on lit surfaces before the tone curve bends what is brighter than
    /// the screen shows back under white.
    float exposure = 1;

    void OnEnable() override;
    void OnDisable() override;

    static void reflect(TypeBuilder<RenderSettings>& t);
};

} // namespace engine
