#pragma once
// What the world's source files share and nothing else includes.

#include <cstddef>
#include <vector>

namespace engine::detail {

constexpr double kTimeEpsilon = 1e-5; // float frame times summed in double drift by ~1e-8 a frame

/// Removes `value` (listed once) searching from the back: children mostly go in the reverse of
/// the order they were listed in, last first.
template <class T>
void eraseLast(std::vector<T*>& list, const T* value) {
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == value) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

} // namespace engine::detail
