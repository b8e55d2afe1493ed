#pragma once
// Helpers shared by the store tests: a temporary save folder, raw file and SQLite checks, and a
// forked child for the cases that need a second process, a crash or other process limits.

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace store_test {

namespace fs = std::filesystem;

/// A fresh folder under the system temp dir, removed (permissions restored first) at scope end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "skybus-store-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~TempDir() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string db() const { return file("progress.db"); }

    /// Names in the folder starting with prefix.
    std::vector<std::string> entries(const std::string& prefix = "") const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(path_, ec)) {
            std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

/// Runs fixed SQL on the file with a plain connection (the store must be closed); returns the
/// first column of every row, or "error: ..." as the only row.
inline std::vector<std::string> rawQuery(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
        sqlite3_close(db);
        return rows;
    }
    char* err = nullptr;
    auto collect = [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &err) != SQLITE_OK) {
        rows.assign(1, std::string("error: ") + (err ? err : "?"));
        sqlite3_free(err);
    }
    sqlite3_close(db);
    return rows;
}

inline std::string integrityCheck(const std::string& path) {
    auto rows = rawQuery(path, "PRAGMA integrity_check");
    return rows.empty() ? "no answer" : rows[0];
}

/// What a forked child reports: failed expectations travel back through a pipe.
class ChildChecks {
public:
    explicit ChildChecks(int fd) : fd_(fd) {}
    void expect(bool ok, const std::string& what) {
        if (ok) return;
        failed_ = true;
        std::string line = what + "\n";
        ssize_t unused = ::write(fd_, line.data(), line.size());
        (void)unused;
    }
    bool failed() const { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

constexpr int kChildSkipped = 77;

struct ChildResult {
    int exitCode = -1; // -1 when it did not exit normally
    std::string failures;
};

/// Runs body in a forked child (no store may be open in this process at the fork). The child
/// exits with kChildSkipped when body returns false, 1 when an expectation failed, else 0.
inline ChildResult runInChild(const std::function<bool(ChildChecks&)>& body) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(60); // a hung child must not hang the test run
        ChildChecks checks(fds[1]);
        bool ran = body(checks);
        _exit(!ran ? kChildSkipped : checks.failed() ? 1 : 0);
    }
    close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) result.failures.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.failures += "child killed by signal " + std::to_string(WTERMSIG(status));
    return result;
}

} // namespace store_test
