#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace eng {

// A handful of values by name, gathered afresh at every sample (a device mapping merging the
// bindings that name one button). The names are views into the caller's bindings, valid until
// the next clear. A flat list reused from sample to sample: no allocation once it has grown.
template <class T>
class NamedValues {
  public:
    void clear() { m_values.clear(); }
    // The value of `name`, added (value-initialised) when it is not there yet.
    T& operator[](std::string_view name) {
        for (auto& [n, v] : m_values)
            if (n == name) return v;
        return m_values.emplace_back(name, T{}).second;
    }
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

  private:
    std::vector<std::pair<std::string_view, T>> m_values;
};

}  // namespace eng
