#include "engine/core/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/codec.h"
#include "engine/core/json.h"

namespace engine {

namespace {

/// Whether brackets outside strings nest deeper than the loaders accept. A scan of its own: the
/// parser's per-value callback would cost a walk of the enclosing array for every value in it.
bool nestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            if (ch == '\\') ++i; // the escaped character cannot end the string
            else if (ch == '"') inString = false;
        } else if (ch == '"') inString = true;
        else if (ch == '{' || ch == '[') {
            if (++depth > kMaxJsonDepth) return true;
        } else if (ch == '}' || ch == ']') --depth;
    }
    return false;
}

} // namespace

nlohmann::json parseJson(std::string_view text, const std::string& name) {
    if (nestsTooDeep(text))
        throw LoadError(name + ": nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(name + ": not valid JSON (" + e.what() + ")");
    }
}

namespace {

/// Closes the descriptor on every way out of readFileText.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void fileError(const std::filesystem::path& file, const std::string& why) {
    throw LoadError(file.string() + ": " + why);
}

[[noreturn]] void tooLarge(const std::filesystem::path& file, std::size_t maxBytes) {
    fileError(file, maxBytes >= (1u << 20) ? "is larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                           : "is larger than " + std::to_string(maxBytes) + " bytes");
}

} // namespace

std::string readFileText(const std::filesystem::path& file, std::size_t maxBytes) {
    // Non-blocking so that a FIFO put where a file belongs is refused instead of waited on; the
    // kind is checked on the open descriptor, so a file swapped after a check cannot slip past.
    Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) fileError(file, "file not found");
        fileError(file, std::string("cannot open (") + std::strerror(err) + ")");
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) fileError(file, std::string("cannot read (") + std::strerror(errno) + ")");
    if (S_ISDIR(st.st_mode)) fileError(file, "is a directory, not a file");
    if (!S_ISREG(st.st_mode)) fileError(file, "is not a regular file (a FIFO, socket or device)");
    if (static_cast<std::size_t>(st.st_size) > maxBytes) tooLarge(file, maxBytes);
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fileError(file, std::string("cannot read (") + std::strerror(errno) + ")");
        }
        // A file still growing while it is read is cut off at the limit rather than read for ever.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) tooLarge(file, maxBytes);
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

nlohmann::json readJsonFile(const std::filesystem::path& file) { return parseJson(readFileText(file), file.string()); }

} // namespace engine
