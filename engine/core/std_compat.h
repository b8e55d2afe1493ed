#pragma once
// The one place for what the browser toolchain's C++ library lacks: it has no <coroutine> (only
// <experimental/coroutine>) and no floating-point std::to_chars. Code elsewhere uses the names
// below; on the desktop they are the standard ones.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace engine::coro
#endif

namespace engine {

/// What toCharsFixed does where the library has no floating-point to_chars (tested everywhere).
/// Like to_chars it needs no room for a terminating NUL.
inline std::to_chars_result toCharsFixedByPrintf(char* first, char* last, float v, int precision) {
    char text[128]; // the largest float with a few decimals fits
    const int n = std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(v));
    if (n < 0 || n >= static_cast<int>(sizeof text) || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(n));
    return {first + n, std::errc{}};
}

/// std::to_chars(first, last, v, std::chars_format::fixed, precision): the same digits (both
/// round the float's exact value), also where the library has no floating-point to_chars.
inline std::to_chars_result toCharsFixed(char* first, char* last, float v, int precision) {
#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)
    return std::to_chars(first, last, v, std::chars_format::fixed, precision);
#else
    return toCharsFixedByPrintf(first, last, v, precision);
#endif
}

} // namespace engine
