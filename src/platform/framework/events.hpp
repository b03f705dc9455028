/*
 * Defines the two kinds of named event that components share besides activities. A Message passes
 * its arguments first to an observer, as trace fields, and then to its listeners. A Value stores
 * no data: reads and writes go to the getter and setter of its current provider. The untyped bases
 * let a handler keep mixed types in one list, find them by name and drop a component's bindings
 * without knowing the argument types.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/framework/activity.hpp"
#include "platform/scene/trace.hpp"

namespace eng {

// A named message of the player event handler; every bound OnMessage_X runs when it is sent.
class MessageBase {
  public:
    explicit MessageBase(std::string name) : m_name(std::move(name)) {}
    virtual ~MessageBase() = default;
    // Handlers keep pointers to declared messages, so a copy would carry the same name without
    // being the one that lookups find.
    MessageBase(const MessageBase&) = delete;
    MessageBase& operator=(const MessageBase&) = delete;

    const std::string& name() const { return m_name; }
    virtual void removeOwner(const Object* owner) = 0;
    virtual std::size_t listenerCount() const = 0;

    // Told of every send (the handler writes it to the trace); the fields describe the argument.
    using Observer = std::function<void(const MessageBase&, std::vector<Trace::Field>)>;
    void setObserver(Observer o) { m_observer = std::move(o); }

  protected:
    template <class A>
    static void describe(std::vector<Trace::Field>& out, const A& a) {
        // bool is tested first because it also counts as integral and would otherwise be written
        // as a number. Types that match no branch, such as an optional damage record, add no
        // field.
        if constexpr (std::is_same_v<A, bool>)
            out.emplace_back("arg", a);
        else if constexpr (std::is_integral_v<A>)
            out.emplace_back("arg", std::int64_t(a));
        else if constexpr (std::is_floating_point_v<A>)
            out.emplace_back("arg", double(a));
        else if constexpr (std::is_same_v<A, std::string>)
            out.emplace_back("arg", a);
    }
    Observer m_observer;

  private:
    std::string m_name;
};

template <class... Args>
class Message final : public MessageBase {
  public:
    using Listener = std::function<void(const Args&...)>;
    using MessageBase::MessageBase;

    // The observer runs before the listeners, so the trace shows a message ahead of any events its
    // listeners cause.
    void send(const Args&... args) {
        if (m_observer) {
            // The fold describes arguments from left to right, each under the key "arg"; a message
            // without arguments yields an empty list.
            std::vector<Trace::Field> described;
            (describe(described, args), ...);
            m_observer(*this, std::move(described));
        }
        m_listeners.each([&](const Listener& l) {
            l(args...);
            return true;
        });
    }
    void add(HandlerOwner owner, Listener l) { m_listeners.add(std::move(owner), std::move(l)); }
    void removeOwner(const Object* owner) override { m_listeners.removeOwner(owner); }
    std::size_t listenerCount() const override { return m_listeners.size(); }

  private:
    HandlerList<Listener> m_listeners;
};

// A named value with one provider, read and written through it. Without a provider reads
// give the type's zero and writes are dropped.
class ValueBase {
  public:
    explicit ValueBase(std::string name) : m_name(std::move(name)) {}
    virtual ~ValueBase() = default;
    ValueBase(const ValueBase&) = delete;
    ValueBase& operator=(const ValueBase&) = delete;

    const std::string& name() const { return m_name; }
    virtual void removeOwner(const Object* owner) = 0;
    virtual bool hasProvider() const = 0;

  private:
    std::string m_name;
};

template <class T>
class Value final : public ValueBase {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    using ValueBase::ValueBase;

    // The owner is checked before the call because getters bound through EventBinder hold a plain
    // pointer to their component, which must not be used once the component is gone. A zero result
    // may also be a real value; hasProvider tells the two apart.
    T get() const { return m_getter && m_owner.live() ? m_getter() : T{}; }
    void set(const T& v) {
        // A provider without a setter is read-only, and writes to it are dropped as well.
        if (m_setter && m_owner.live()) m_setter(v);
    }
    // A second provider replaces the first.
    void provide(HandlerOwner owner, Getter g, Setter s = nullptr) {
        // The previous provider is not remembered, so removing the new one leaves the value
        // without any.
        m_owner = std::move(owner);
        m_getter = std::move(g);
        m_setter = std::move(s);
    }
    void removeOwner(const Object* owner) override {
        // A component whose provider was already replaced no longer matches, so unregistering it
        // leaves the newer provider in place.
        if (m_owner.is(owner)) {
            m_owner = {};
            m_getter = nullptr;
            m_setter = nullptr;
        }
    }
    bool hasProvider() const override { return m_getter && m_owner.live(); }
    bool writable() const { return m_setter && m_owner.live(); }

  private:
    HandlerOwner m_owner;
    Getter m_getter;
    Setter m_setter;
};

}  // namespace eng
