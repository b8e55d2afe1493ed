/*
 * Keeps one process-wide callback and turns its answer into a share between 0 and 1.
 */
#include "engine/core/content.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
// Built on first use, so static initialisers elsewhere may already call it.
std::function<float()>& source() {
    static std::function<float()> s;
    return s;
}
} // namespace

float Content::arrived() {
    if (!source()) return 1;
    const float share = source()();
    return share >= 0 ? std::min(share, 1.0f) : 0.0f; // NaN reads as nothing yet
}

void Content::setSource(std::function<float()> s) { source() = std::move(s); }

} // namespace engine
