#pragma once
// How many pixels the 3D view and its shadow map get for a target of a given size. GL-free, so
// the choices are tested headless; the renderer applies them.

namespace engine {

struct ViewSize {
    int width = 1, height = 1;
};

/// The view for a `width` x `height` target drawn at no more than `maxPixels` pixels: the
/// target's own size when it fits, else the same shape scaled down (at least 1 x 1).
ViewSize scaledView(int width, int height, long maxPixels);

/// Texels a side of the sun's shadow map for a view of `width` x `height` pixels: the largest
/// power of two no larger than the view is across, from 512 to 2048 (1024 for 1280 x 720). The
/// map spans about as far across as the view sees near the camera, so a texel there covers
/// about what a pixel does; a larger map costs its texels on every frame something moves.
int shadowMapSizeFor(int width, int height);

} // namespace engine
