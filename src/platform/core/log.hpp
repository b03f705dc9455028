#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

// The platform log. Lines go to stderr (Info and above by default) and to every sink added,
// which is how tests read what was reported. Bad outside data is reported here with where it
// came from; it is never thrown at the player.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view channel, std::string_view message)>;

    static void write(LogLevel level, std::string_view channel, std::string_view message);
    static void debug(std::string_view channel, std::string_view message) {
        write(LogLevel::Debug, channel, message);
    }
    static void info(std::string_view channel, std::string_view message) {
        write(LogLevel::Info, channel, message);
    }
    static void warn(std::string_view channel, std::string_view message) {
        write(LogLevel::Warning, channel, message);
    }
    static void error(std::string_view channel, std::string_view message) {
        write(LogLevel::Error, channel, message);
    }

    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
    static void setStderrLevel(LogLevel level);
};

// Collects log lines while alive; tests use it to check that bad input was reported.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string channel;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return m_lines; }
    bool contains(std::string_view text) const;
    int count(LogLevel atLeast) const;

  private:
    std::vector<Line> m_lines;
    int m_id = 0;
};

}  // namespace eng
