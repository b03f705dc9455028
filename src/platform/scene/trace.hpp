#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

// One JSON line per notable event (scene loaded, object created or destroyed, activity
// started, sound played, preference written...), each with the scaled time it happened at.
// Off unless a file is opened or a listener is added; checks and bug reports read it.
class Trace {
  public:
    using Value = std::variant<bool, std::int64_t, double, std::string>;
    using Field = std::pair<std::string, Value>;

    bool open(const std::string& path);
    void close();
    bool enabled() const { return m_file.is_open() || !m_listeners.empty(); }
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    void event(std::string_view kind, std::vector<Field> fields = {});

    // Receives each line as written (tests).
    int addListener(std::function<void(const std::string& line)> listener);
    void removeListener(int id);

    static std::string toLine(double t, std::string_view kind, const std::vector<Field>& fields);

  private:
    std::ofstream m_file;
    std::function<double()> m_clock;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> m_listeners;
    int m_nextId = 1;
};

}  // namespace eng
