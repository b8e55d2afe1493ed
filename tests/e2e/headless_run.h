#pragma once
// Runs the headless game binary with arguments and keeps what it printed and how it ended.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out; ///< stdout and stderr together
};

inline RunResult skybus(const std::string& args) {
    const std::string cmd = std::string("'") + SKYBUS_BINARY + "' --headless " + args + " 2>&1";
    RunResult r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// Why whole-game runs are skipped in this build or environment; empty when they run.
inline std::string whyWholeGameSkips() {
    if (std::getenv("SKYBUS_SKIP_E2E")) return "SKYBUS_SKIP_E2E is set";
#ifdef SKYBUS_E2E_SKIP_SLOW
    return "whole-game runs are skipped in sanitizer builds";
#else
    return {};
#endif
}

/// A fresh save folder of a run's own under the temporary folder, removed with this object.
class SaveFolder {
public:
    SaveFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skybus-e2e-XXXXXX").string();
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~SaveFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    const std::filesystem::path& path() const { return path_; } ///< empty when it could not be made

private:
    std::filesystem::path path_;
};

} // namespace e2e
