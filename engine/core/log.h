#pragma once
// Debug log: info and error lines fanned out to sinks (stderr, a file, a test capture).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

/// A number as a log line shows it: "1e+30", "0.25", "100000".
std::string logNumber(double v);

class Debug {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Log(std::string_view text);
    static void LogError(std::string_view text);

    /// Adds a sink; returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    /// Writes to stderr unless turned off (the scenario runner keeps stdout/stderr clean).
    static void setStderr(bool on);
    /// Appends every line to the file; empty path closes it.
    static bool setFile(const std::string& path);

private:
    static void write(LogLevel level, std::string_view text);
};

/// Collects the lines logged while it lives (tests, scenario dumps).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;
    int errorCount() const; ///< lines logged at error level
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int id_;
};

} // namespace engine
