/*
 * Hands log lines to stderr, if they meet its threshold, and to the added sinks in the order they
 * were added. One process-wide state, guarded by a mutex, holds the sinks, the next id and the
 * threshold. LogCapture is built on the same sinks: it adds one on construction, keeps copies of
 * what arrives, and removes it on destruction.
 */
#include "platform/core/log.hpp"

#include <cstdio>
#include <map>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;  // the embedded server may log from its own thread
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    LogLevel stderrLevel = LogLevel::Info;
};

LogState& state() {
    static LogState s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

// The lock is held while the sinks run, so a sink must not call back into Log: std::mutex is not
// recursive. The threshold applies to stderr alone; sinks get lines of lower levels too.
void Log::write(LogLevel level, std::string_view channel, std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level >= s.stderrLevel) {
        // A string_view need not end in a zero byte, so the lengths are passed explicitly.
        std::fprintf(stderr, "[%s] %.*s: %.*s\n", levelName(level), int(channel.size()), channel.data(),
                     int(message.size()), message.data());
    }
    for (auto& [id, sink] : s.sinks)
        sink(level, channel, message);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::setStderrLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

LogCapture::LogCapture() {
    m_id = Log::addSink([this](LogLevel level, std::string_view channel, std::string_view message) {
        m_lines.push_back({level, std::string(channel), std::string(message)});
    });
}

LogCapture::~LogCapture() {
    Log::removeSink(m_id);
}

bool LogCapture::contains(std::string_view text) const {
    for (auto& line : m_lines)
        if (line.message.find(text) != std::string::npos || line.channel.find(text) != std::string::npos)
            return true;
    return false;
}

int LogCapture::count(LogLevel atLeast) const {
    int n = 0;
    for (auto& line : m_lines)
        if (line.level >= atLeast) ++n;
    return n;
}

}  // namespace eng
