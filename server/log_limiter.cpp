/*
 * Passes the first lines of each kind in a window straight to the log and only counts the rest; a
 * window ends at the next write of that kind or at a tick, whichever first finds its time up, and
 * its count is logged then.
 */
#include "server/log_limiter.hpp"

namespace server {

void LogLimiter::write(eng::LogLevel level, std::string_view kind, const std::string& line, double now) {
    auto [it, added] = m_kinds.try_emplace(std::string(kind));
    Kind& k = it->second;
    if (added || now - k.windowStart >= m_window) {
        // A kind just added has nothing held back, so this logs nothing for it.
        close(it->first, k);
        k.windowStart = now;
        k.written = 0;
    }
    k.level = level;
    if (k.written < m_lines) {
        ++k.written;
        eng::Log::write(level, "server", line);
    } else {
        ++k.heldBack;
    }
}

void LogLimiter::tick(double now) {
    for (auto it = m_kinds.begin(); it != m_kinds.end();) {
        if (now - it->second.windowStart < m_window) {
            ++it;
            continue;
        }
        close(it->first, it->second);
        it = m_kinds.erase(it);  // a quiet kind is forgotten; the next line starts afresh
    }
}

void LogLimiter::close(const std::string& kind, Kind& k) {
    if (k.heldBack == 0) return;
    eng::Log::write(k.level, "server",
                    kind + ": " + std::to_string(k.heldBack) + " more like this in " +
                        std::to_string(int(m_window)) + " s, not written");
    k.heldBack = 0;
}

}  // namespace server
