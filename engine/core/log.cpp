/*
 * Sends each line to stderr, then to the open file, then to the sinks in the order they were
 * added. One process-wide state, reached through state(), holds the sinks, the file and the stderr
 * switch. LogCapture is itself a sink: it registers in its constructor, copies what it is handed
 * and unregisters in its destructor.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct SinkEntry {
    int id;
    Debug::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    // Counts up instead of using a position, so removing one sink leaves the other ids valid.
    int nextId = 1;
    bool toStderr = true;
    std::FILE* file = nullptr;
};

LogState& state() {
    // Built on first use, so static constructors elsewhere can already log.
    static LogState s;
    return s;
}

} // namespace

void Debug::Log(std::string_view text) { write(LogLevel::Info, text); }
void Debug::LogError(std::string_view text) { write(LogLevel::Error, text); }

int Debug::addSink(Sink sink) {
    auto& s = state();
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Debug::removeSink(int id) {
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Debug::setStderr(bool on) { state().toStderr = on; }

// The old file is closed first, so a failed open leaves no file log at all.
bool Debug::setFile(const std::string& path) {
    auto& s = state();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

// Only stderr and the file get the "error: " prefix; sinks get the level and the bare text.
void Debug::write(LogLevel level, std::string_view text) {
    auto& s = state();
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    if (s.toStderr) std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix, int(text.size()), text.data());
        std::fflush(s.file);
    }
    // A sink may add or remove sinks; index so growth does not invalidate the walk.
    for (size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].sink(level, text);
}

LogCapture::LogCapture() {
    id_ = Debug::addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() { Debug::removeSink(id_); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

int LogCapture::errorCount() const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.level == LogLevel::Error) ++n;
    return n;
}

std::string logNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Compares whole lines: "jump" does not match "jump started".
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text == text) ++n;
    return n;
}

} // namespace engine
