#pragma once
// What the game's process holds in memory, as the system counts it: for `--frame-stats`, whose
// figures the benchmark reads. Resident pages are split by what they hold, since on a software GL
// most of them are the driver's.

#include <string>

namespace engine {

struct MemoryUse {
    long peakKiB = 0;     ///< the most the process has held resident (the kernel's high-water mark)
    long residentKiB = 0; ///< resident now: the GL driver's files, other files and anonymous pages
    /// Pages of the GL driver's files, code and data: Mesa's libraries, the GL loaders in front
    /// of them, the LLVM its software rasteriser compiles shaders with and what only LLVM loads,
    /// Mesa's shader cache (the libraries' code is shared with every other program using them).
    long glDriverFilesKiB = 0;
    long otherFilesKiB = 0; ///< pages of every other file: the game's binary and libraries, fonts
    long anonymousKiB = 0;  ///< the heap and every other private mapping: the game's and the driver's
    /// What malloc has handed out and not been given back, the game's and the driver's alike;
    /// counted whole, touched or not, so it can exceed the anonymous pages resident.
    long heapInUseKiB = 0;
};

/// Now; all zero where the system does not tell (the browser: the page reports the wasm memory).
MemoryUse memoryUse();

/// Whether a mapped file is the GL driver's (by its path), for MemoryUse::glDriverFilesKiB.
bool isGlDriverFile(const std::string& path);

} // namespace engine
