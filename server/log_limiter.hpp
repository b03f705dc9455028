#pragma once

// Repeated log lines, rate-limited: each kind of line (the same fault from many peers, say
// thousands of oversized datagrams) is written a few times a window, and the lines held back
// are counted in one line when the window is over, so a flood cannot flood the log.

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/log.hpp"

namespace server {

class LogLimiter {
  public:
    explicit LogLimiter(int linesPerWindow = 5, double windowSeconds = 10.0)
        : m_lines(linesPerWindow), m_window(windowSeconds) {}

    // `kind` names the kind of line (lines of one kind count together); `line` is what is written.
    void write(eng::LogLevel level, std::string_view kind, const std::string& line, double now);
    // Writes the counts of lines held back in windows that are over.
    void tick(double now);

  private:
    struct Kind {
        eng::LogLevel level = eng::LogLevel::Info;
        double windowStart = 0;
        int written = 0, heldBack = 0;
    };
    void close(const std::string& kind, Kind& k);

    int m_lines;
    double m_window;
    std::unordered_map<std::string, Kind> m_kinds;
};

}  // namespace server
