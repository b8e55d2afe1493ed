#pragma once
// What the world's and the scene loader's source files share and nothing else includes.

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace engine::detail {

/// The object at `path` ("a/b/c", names of children in turn) below `at`; `at` itself for an
/// empty path; the first match in child order at each step, searching on past a dead end.
GameObject* findBelow(GameObject& at, std::string_view path);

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
