#pragma once

// Time-sliced sequences (countdowns, climbs, line-ups, notices) as C++20 coroutines:
//
//     Routine Countdown::run() {
//         label->setText("3");
//         co_await seconds(1);
//         ...
//     }
//     startRoutine(run());
//
// A routine runs at once up to its first wait, then the engine resumes it once per frame at
// its waits: after the frame's updates (next frame, scaled or real seconds, until), or after
// rendering (end of frame). Waits in scaled time hold while the time scale is 0. Awaiting
// another routine runs it to its end first. A component starts and stops its own routines;
// they end with their object's deactivation or destruction.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

class RoutineScheduler;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Child };

    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        Handle parent;
        Handle child;
        WaitKind wait = WaitKind::None;
        double deadline = 0;
        std::int64_t waitFrame = 0;
        std::uint64_t waitPass = 0;
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    bool valid() const { return bool(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    Handle release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine from another runs it as a nested step.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

  private:
    void destroy() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

// The awaitables.
struct WaitAwaiter {
    Routine::WaitKind kind;
    double amount = 0;
    std::function<bool()> condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after its updates.
inline WaitAwaiter nextFrame() {
    return {Routine::WaitKind::NextFrame};
}
// Resumes after this frame has been rendered.
inline WaitAwaiter endOfFrame() {
    return {Routine::WaitKind::EndOfFrame};
}
// Resumes once `s` seconds of scaled time have passed (held while paused), never this frame.
inline WaitAwaiter seconds(double s) {
    return {Routine::WaitKind::Seconds, s};
}
// Resumes once `s` seconds of unscaled time have passed.
inline WaitAwaiter realSeconds(double s) {
    return {Routine::WaitKind::RealSeconds, s};
}
// Resumes at the first frame (from the next one on) at which `condition` holds.
inline WaitAwaiter until(std::function<bool()> condition) {
    return {Routine::WaitKind::Until, 0, std::move(condition)};
}

// Identifies a started routine, to stop it. Stays harmless after the routine ends.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

}  // namespace eng
