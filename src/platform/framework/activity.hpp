#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/fields.hpp"
#include "platform/scene/methods.hpp"
#include "platform/scene/object.hpp"

namespace eng {

// What a handler was bound by: a live component, or nothing (bound from code for good).
// Handlers whose owner is gone are skipped, so a destroyed component is never called.
struct HandlerOwner {
    Handle<Object> object;
    bool owned = false;

    HandlerOwner() = default;
    explicit HandlerOwner(Object* o) : object(o), owned(o != nullptr) {}
    bool live() const { return !owned || bool(object); }
    bool is(const Object* o) const { return owned && object.get() == o; }
};

template <class F>
struct BoundHandler {
    HandlerOwner owner;
    F fn;
};

// Removes the handlers of one owner without disturbing a dispatch in progress: entries are
// blanked while a dispatch runs and erased once it is over.
template <class F>
class HandlerList {
  public:
    void add(HandlerOwner owner, F fn) { m_items.push_back({std::move(owner), std::move(fn)}); }
    void removeOwner(const Object* owner) {
        for (auto& h : m_items)
            if (h.owner.is(owner)) h.fn = nullptr;
        prune();
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& h : m_items)
            if (h.fn && h.owner.live()) ++n;
        return n;
    }
    // Calls visit(fn) for every live handler; visit returns false to stop early.
    template <class Visit>
    bool each(Visit&& visit) {
        ++m_depth;
        bool completed = true;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i].fn || !m_items[i].owner.live()) continue;
            F fn = m_items[i].fn;  // the vector may grow while fn runs
            if (!visit(fn)) {
                completed = false;
                break;
            }
        }
        --m_depth;
        prune();
        return completed;
    }

  private:
    void prune() {
        if (m_depth > 0) return;
        std::erase_if(m_items, [](const BoundHandler<F>& h) { return !h.fn || !h.owner.live(); });
    }
    std::vector<BoundHandler<F>> m_items;
    int m_depth = 0;
};

using ActivityArg = MethodArg;

// Something the player does for a while (run, crouch, jump, wall run...). Starting runs every
// bound start callback, stopping every stop callback. The "try" forms honour the bound
// conditions and the timing rules; the plain forms are unconditional.
class Activity {
  public:
    using Condition = std::function<bool()>;
    using Callback = std::function<void()>;
    // Told before the callbacks run: the handler traces the change and switches the
    // activity's state.
    using Observer = std::function<void(Activity&, bool started)>;
    using Clock = std::function<double()>;

    explicit Activity(std::string name) : m_name(std::move(name)) {}
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    const std::string& name() const { return m_name; }

    // Seconds an activity must run before tryStop may end it.
    float MinDuration = 0;
    // Seconds after a stop before tryStart may start it again.
    float MinPause = 0;

    bool active() const { return m_active; }
    // False when active, inside the pause after the last stop, or when a condition refuses.
    bool tryStart(ActivityArg arg = {});
    // False when inactive, before the minimum duration, or when a stop condition refuses. A
    // stop refused only for the minimum duration is kept and tried again once the duration has
    // passed (retryPendingStop), so a quick tap still ends what it started.
    bool tryStop();
    // Tries a stop refused for the minimum duration again once that has passed; the event
    // handler calls it every frame.
    void retryPendingStop();
    bool stopPending() const { return m_stopPending; }
    // Unconditional; starting an active activity (or stopping an idle one) does nothing.
    void start(ActivityArg arg = {});
    void stop();
    // false is the same as stop(), true the same as start().
    void setActive(bool active);

    // The argument of the last start (the weapon index of SetWeapon).
    const ActivityArg& argument() const { return m_argument; }
    int argumentInt() const { return Methods::asInt(m_argument); }
    double startTime() const { return m_startTime; }
    double nextAllowedStart() const { return m_nextAllowedStart; }

    // The framework state this activity enables while it runs ("" for none).
    std::string stateName;
    // Ends as soon as its start callbacks have run (switching a weapon is a moment, so the
    // next switch can start at once).
    bool instant = false;

    void addStartCondition(HandlerOwner owner, Condition c) {
        m_startConditions.add(std::move(owner), std::move(c));
    }
    void addStopCondition(HandlerOwner owner, Condition c) {
        m_stopConditions.add(std::move(owner), std::move(c));
    }
    void addStartCallback(HandlerOwner owner, Callback c) {
        m_startCallbacks.add(std::move(owner), std::move(c));
    }
    void addStopCallback(HandlerOwner owner, Callback c) {
        m_stopCallbacks.add(std::move(owner), std::move(c));
    }
    void removeOwner(const Object* owner);
    std::size_t startConditionCount() const { return m_startConditions.size(); }
    std::size_t startCallbackCount() const { return m_startCallbacks.size(); }

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    void fields(Fields& f) {
        f("MinDuration", MinDuration);
        f("MinPause", MinPause);
    }

  private:
    double now() const { return m_clock ? m_clock() : 0.0; }

    std::string m_name;
    bool m_active = false;
    bool m_stopPending = false;
    double m_startTime = 0;
    double m_nextAllowedStart = 0;
    ActivityArg m_argument;
    HandlerList<Condition> m_startConditions, m_stopConditions;
    HandlerList<Callback> m_startCallbacks, m_stopCallbacks;
    Clock m_clock;
    Observer m_observer;
};

}  // namespace eng
