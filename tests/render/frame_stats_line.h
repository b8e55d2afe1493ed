#pragma once
// The closing line of `skybus --frame-stats N`, as the render tests read it back.

#include <cstdio>
#include <string>

namespace render_test {

struct LastFrame {
    int draws = -1, shadowDraws = -1, culled = -1;
    long triangles = -1, shadowTriangles = -1;
};

/// The figures of the last drawn frame in the game's output; false when the line is missing.
inline bool parseLastFrame(const std::string& text, LastFrame& out) {
    const size_t tail = text.find("; last frame ");
    if (tail == std::string::npos) return false;
    return std::sscanf(text.c_str() + tail,
                       "; last frame %d draws, %d shadow draws, %d culled, %ld triangles, %ld shadow triangles",
                       &out.draws, &out.shadowDraws, &out.culled, &out.triangles, &out.shadowTriangles) == 5;
}

} // namespace render_test
