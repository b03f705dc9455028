/*
 * Turns each event into one line of JSON and hands it to the open file and to the listeners.
 * event() leaves early when neither is there, stamps the line from the clock (0 without one),
 * writes it, then calls the listeners in the order they were added.
 */
#include "platform/scene/trace.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

bool Trace::open(const std::string& path) {
    m_file.open(path, std::ios::out | std::ios::trunc);
    return m_file.is_open();
}

void Trace::close() {
    if (m_file.is_open()) m_file.close();
}

std::string Trace::toLine(double t, std::string_view kind, const std::vector<Field>& fields) {
    // The ordered variant keeps keys as inserted, so "t" and "event" lead each line and the fields
    // follow in the caller's order.
    nlohmann::ordered_json j;
    // Rounded to the microsecond so lines stay short and identical between identical runs.
    j["t"] = double(std::llround(t * 1e6)) / 1e6;
    j["event"] = std::string(kind);
    for (auto& field : fields)
        std::visit([&](auto& v) { j[field.first] = v; }, field.second);
    return j.dump();
}

void Trace::event(std::string_view kind, std::vector<Field> fields) {
    if (!enabled()) return;
    std::string line = toLine(m_clock ? m_clock() : 0.0, kind, fields);
    if (m_file.is_open()) {
        m_file << line << '\n';
        m_file.flush();
    }
    for (auto& [id, listener] : m_listeners)
        listener(line);
}

int Trace::addListener(std::function<void(const std::string&)> listener) {
    int id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void Trace::removeListener(int id) {
    std::erase_if(m_listeners, [id](auto& l) { return l.first == id; });
}

}  // namespace eng
