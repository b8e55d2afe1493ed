#include "engine/fx/view_size.h"

#include <algorithm>
#include <cmath>

namespace engine {

ViewSize scaledView(int width, int height, long maxPixels) {
    ViewSize v{std::max(width, 1), std::max(height, 1)};
    const double pixels = static_cast<double>(v.width) * static_cast<double>(v.height);
    if (maxPixels <= 0 || pixels <= static_cast<double>(maxPixels)) return v;
    const double scale = std::sqrt(static_cast<double>(maxPixels) / pixels);
    v.height = std::max(1, static_cast<int>(std::floor(v.height * scale)));
    // A sliver of a target rounds its height up to one pixel: the width then takes the rest.
    v.width = std::max(1, static_cast<int>(std::min(std::floor(v.width * scale), std::floor(maxPixels / v.height))));
    return v;
}

int shadowMapSizeFor(int width, int height) {
    const int across = std::max(width, height);
    int size = 512;
    while (size < 2048 && size * 2 <= across) size *= 2;
    return size;
}

} // namespace engine
