#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Component;

// A set of field values kept as data: a state preset's overrides, the defaults captured
// before presets are applied. Can itself be a field, so scene data can carry presets.
class FieldValues {
  public:
    FieldValues();
    ~FieldValues();
    FieldValues(const FieldValues&);
    FieldValues& operator=(const FieldValues&);
    FieldValues(FieldValues&&) noexcept;
    FieldValues& operator=(FieldValues&&) noexcept;

    // From JSON text; empty (with a log line) when it does not parse as an object.
    static FieldValues fromJson(std::string_view text);
    std::string toJson() const;
    bool empty() const;

    // Every listed field of the component as it is now.
    static FieldValues capture(Component& component);
    // Assigns the fields present here; fields not mentioned keep their values.
    void applyTo(Component& component) const;

    struct Impl;
    const Impl& impl() const { return *m_impl; }
    Impl& impl() { return *m_impl; }

  private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng
