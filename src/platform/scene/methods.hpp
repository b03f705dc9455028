/*
 * Matches operation names to member functions and wraps a match in one uniform callable. A
 * component passes its name and method pairs to operator(), whose overload is picked by the
 * method's parameter type. wants() filters the name first, then bind() receives an Invoker that
 * converts the argument and calls the method, along with the Param that tells which type it takes.
 * MethodLookup is the visitor that keeps the match for one requested name.
 */
#pragma once

// Operations that scene data can bind by name (button clicks, value changes, animation
// events). A component lists them once:
//
//     void methods(Methods& m) override { m("RestartLevel", &MobileLevelMenu::RestartLevel); }

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Component;

// An argument passed to a bound operation: none, or one scalar.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

class Methods {
  public:
    virtual ~Methods() = default;

    template <class C>
    void operator()(std::string_view name, void (C::*fn)()) {
        // The callable captures only fn; the component comes in at call time. The static_cast is
        // unchecked, so the Invoker must be given a component that really is a C.
        if (wants(name))
            bind(
                name, [fn](Component& c, const MethodArg&) { (static_cast<C&>(c).*fn)(); }, Param::None);
    }
    template <class C>
    void operator()(std::string_view name, void (C::*fn)(int)) {
        if (wants(name))
            bind(
                name, [fn](Component& c, const MethodArg& a) { (static_cast<C&>(c).*fn)(asInt(a)); },
                Param::Int);
    }
    template <class C>
    void operator()(std::string_view name, void (C::*fn)(float)) {
        if (wants(name))
            bind(
                name, [fn](Component& c, const MethodArg& a) { (static_cast<C&>(c).*fn)(asFloat(a)); },
                Param::Float);
    }
    template <class C>
    void operator()(std::string_view name, void (C::*fn)(bool)) {
        if (wants(name))
            bind(
                name, [fn](Component& c, const MethodArg& a) { (static_cast<C&>(c).*fn)(asBool(a)); },
                Param::Bool);
    }
    template <class C>
    void operator()(std::string_view name, void (C::*fn)(const std::string&)) {
        // asString returns a temporary that lives only until the call is over, so the method must
        // copy the string to keep it.
        if (wants(name))
            bind(
                name, [fn](Component& c, const MethodArg& a) { (static_cast<C&>(c).*fn)(asString(a)); },
                Param::String);
    }

    enum class Param { None, Int, Float, Bool, String };
    using Invoker = std::function<void(Component&, const MethodArg&)>;

    static int asInt(const MethodArg& a);
    static float asFloat(const MethodArg& a);
    static bool asBool(const MethodArg& a);
    static std::string asString(const MethodArg& a);

  protected:
    virtual bool wants(std::string_view name) const = 0;
    virtual void bind(std::string_view name, Invoker invoker, Param param) = 0;
};

// Finds one operation by name on a component.
class MethodLookup final : public Methods {
  public:
    explicit MethodLookup(std::string_view name) : m_name(name) {}
    bool found() const { return bool(m_invoker); }
    const Invoker& invoker() const { return m_invoker; }
    // None is also the value before any match, so ask found() first.
    Param param() const { return m_param; }

  protected:
    // Once an invoker is held, further names are refused, so the first of two equal names wins.
    bool wants(std::string_view name) const override { return !m_invoker && name == m_name; }
    void bind(std::string_view, Invoker invoker, Param param) override {
        m_invoker = std::move(invoker);
        m_param = param;
    }

  private:
    std::string m_name;
    Invoker m_invoker;
    Param m_param = Param::None;
};

}  // namespace eng
