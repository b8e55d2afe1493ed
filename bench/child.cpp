// Child processes of the benchmark: the game for windowed frames, and the benchmark itself for
// measurements that need a fresh process.
#include <cstdio>

#include "bench/bench.h"

namespace bench {

ChildOutput runChild(const std::string& command, std::string_view marker) {
    ChildOutput out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::string line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        line += buf;
        if (line.back() != '\n') continue; // a longer line, read on
        line.pop_back();
        out.lines.push_back(line);
        if (line.rfind(marker, 0) == 0) {
            out.line = line.substr(marker.size());
            out.found = true;
        }
        line.clear();
    }
    out.status = pclose(p);
    return out;
}

} // namespace bench
