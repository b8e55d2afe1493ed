#include "engine/core/process_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

bool isGlDriverFile(const std::string& path) {
    if (path.find("/mesa_shader_cache/") != std::string::npos) return true; // the driver's compiled shaders
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    // Mesa's own libraries, the GL loaders in front of them, and LLVM with what only it loads
    // here (its solver libz3, libxml2 and the ICU libxml2 needs).
    return name.find("_dri.so") != std::string::npos || name.find("_mesa.so") != std::string::npos ||
           starts("libgallium") || starts("libglapi") || starts("libGL.") || starts("libGLX.") || starts("libEGL.") ||
           starts("libGLdispatch.") || starts("libLLVM") || starts("libz3.") || starts("libxml2.") || starts("libicu");
}

MemoryUse memoryUse() {
    MemoryUse m;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) m.peakKiB = std::atol(line.c_str() + 6);
    }
    std::ifstream maps("/proc/self/smaps");
    std::string line, file;
    bool anonymous = true;
    while (std::getline(maps, line)) {
        // A mapping's first line: "start-end perms offset dev inode [path]"; its fields follow.
        if (!line.empty() && std::strchr("0123456789abcdef", line[0]) && line.find('-') < line.find(' ')) {
            unsigned long inode = 0;
            char path[4096] = "";
            std::sscanf(line.c_str(), "%*s %*s %*s %*s %lu %4095[^\n]", &inode, path);
            file = path;
            anonymous = inode == 0;
            continue;
        }
        if (line.rfind("Rss:", 0) != 0) continue;
        const long kib = std::atol(line.c_str() + 4);
        m.residentKiB += kib;
        if (anonymous) m.anonymousKiB += kib;
        else if (isGlDriverFile(file)) m.glDriverFilesKiB += kib;
        else m.otherFilesKiB += kib;
    }
#endif
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    m.heapInUseKiB = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
    return m;
}

} // namespace engine
