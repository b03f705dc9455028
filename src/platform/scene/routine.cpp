/*
 * Drives coroutines from frame to frame. start() runs a routine to its first wait, where
 * WaitAwaiter writes the kind of wait and its frame, pass or deadline into the promise. A resume
 * pass then goes from a live entry's root down to its innermost awaited routine, tests that wait
 * and continues the routine if it is due. Nested routines hand control to each other directly
 * through their parent and child links. The stop calls and passes run collect() only when m_depth
 * is 0, because a running frame must not be destroyed.
 */
#include "platform/scene/routine.hpp"

#include <algorithm>
#include <exception>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/routine_scheduler.hpp"

namespace eng {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.parent) {
        // Back to the routine that awaited this one, in the same step.
        Handle parent = p.parent;
        // Unlink before the parent runs on: it may destroy the child's frame, and leafOf() would
        // then follow a dead handle.
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        p.parent = {};
        return parent;
    }
    // A root has no parent. It stays suspended at its end, so done() is true and the scheduler can
    // destroy the frame.
    return std::noop_coroutine();
}

// The exception stops here, so when a nested routine throws, its parent continues as if the nested
// one had ended normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("routine", std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine", "routine ended by an unknown exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    auto& child = m_handle.promise();
    child.scheduler = awaiting.promise().scheduler;
    child.parent = awaiting;
    awaiting.promise().child = m_handle;
    awaiting.promise().wait = WaitKind::Child;
    return m_handle;  // the nested routine starts at once
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    p.condition = std::move(condition);
    if (p.scheduler) {
        const Time& t = p.scheduler->time();
        // The stamps let a later pass tell whether the wait is old enough. For the deadline,
        // seconds(1) at time 10 gives 11.
        p.waitFrame = t.frameCount();
        p.waitPass = p.scheduler->pass();
        if (kind == Routine::WaitKind::Seconds) p.deadline = t.time() + amount;
        if (kind == Routine::WaitKind::RealSeconds) p.deadline = t.unscaledTime() + amount;
    }
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_entries)
        if (e.root) e.root.destroy();
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid() || routine.done()) return {};
    Routine::Handle root = routine.release();
    root.promise().scheduler = this;
    RoutineId id{m_nextId++};
    // Raised so that a stop() from inside this first step only marks entries.
    ++m_depth;
    root.resume();
    --m_depth;
    if (root.done()) {
        root.destroy();
        return {};
    }
    m_entries.push_back({id, Handle<Component>(owner), root, false});
    return id;
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : m_entries)
        if (e.id == id) e.dead = true;
    if (m_depth == 0) collect();
}

void RoutineScheduler::stopAll(const Component& owner) {
    bool any = false;
    // get() is null for an expired owner, so such entries do not match and are left to collect().
    for (auto& e : m_entries)
        if (e.owner.get() == &owner) {
            e.dead = true;
            any = true;
        }
    if (any && m_depth == 0) collect();
}

bool RoutineScheduler::running(RoutineId id) const {
    for (auto& e : m_entries)
        if (e.id == id) return !e.dead && !e.root.done();
    return false;
}

std::size_t RoutineScheduler::count() const {
    std::size_t n = 0;
    for (auto& e : m_entries)
        if (!e.dead && e.owner) ++n;
    return n;
}

Routine::Handle RoutineScheduler::leafOf(Routine::Handle root) {
    Routine::Handle h = root;
    while (h.promise().child)
        h = h.promise().child;
    return h;
}

void RoutineScheduler::resumeFrameWaits() {
    resume(false);
}
void RoutineScheduler::resumeEndOfFrameWaits() {
    resume(true);
}

void RoutineScheduler::resume(bool endOfFrame) {
    ++m_pass;
    ++m_depth;
    const std::int64_t frame = m_time.frameCount();
    // Routines started during this pass are appended and wait for a later one.
    const std::size_t n = m_entries.size();
    // Goes by index because a resumed routine may start another, and that push_back can reallocate
    // m_entries.
    for (std::size_t i = 0; i < n; ++i) {
        if (m_entries[i].dead || !m_entries[i].owner) continue;
        Routine::Handle root = m_entries[i].root;
        if (root.done()) continue;
        Routine::Handle leaf = leafOf(root);
        auto& p = leaf.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::None:
                ready = !endOfFrame;
                break;
            case Routine::WaitKind::EndOfFrame:
                // A wait set in pass 5 is due in end-of-frame pass 6, never in the pass that set
                // it.
                ready = endOfFrame && p.waitPass < m_pass;
                break;
            case Routine::WaitKind::NextFrame:
                ready = !endOfFrame && p.waitFrame < frame;
                break;
            case Routine::WaitKind::Seconds:
                // A wait set in frame 10 is due from frame 11 on at the earliest, even with
                // seconds(0).
                ready = !endOfFrame && p.waitFrame < frame && m_time.time() >= p.deadline;
                break;
            case Routine::WaitKind::RealSeconds:
                ready = !endOfFrame && p.waitFrame < frame && m_time.unscaledTime() >= p.deadline;
                break;
            case Routine::WaitKind::Until:
                ready = !endOfFrame && p.waitFrame < frame && (!p.condition || p.condition());
                break;
            case Routine::WaitKind::Child:
                break;
        }
        if (!ready) continue;
        // Clear before resuming: the leaf may store its next wait in these same fields, or it may
        // finish and have its frame destroyed by the parent, leaving p dangling.
        p.wait = Routine::WaitKind::None;
        p.condition = nullptr;
        leaf.resume();
    }
    --m_depth;
    if (m_depth == 0) collect();
}

void RoutineScheduler::collect() {
    auto finished = [](Entry& e) { return e.dead || !e.owner || e.root.done(); };
    // An emptied root marks its entry for the erase below.
    for (auto& e : m_entries)
        if (finished(e) && e.root) {
            e.root.destroy();
            e.root = {};
        }
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](Entry& e) { return !e.root; }),
                    m_entries.end());
}

}  // namespace eng
