// Registration of the animation and particle types, and of the colour fields that clips drive.

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine_types.h"
#include "engine/core/registry.h"
#include "engine/fx/particles.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

void registerAnimFxTypes() {
    Registry& r = Registry::get();
    r.addOnce<Animator>("Animator");
    r.addOnce<Animation>("Animation");
    r.addOnce<ParticleSystem>("ParticleSystem");
    // Fades and UI flashes drive these channels ("color.a") without a JSON round trip per frame.
    AnimatedFields::addColor<Image, &Image::color>("Image", "color");
    AnimatedFields::addColor<Text, &Text::color>("Text", "color");
}

} // namespace engine
