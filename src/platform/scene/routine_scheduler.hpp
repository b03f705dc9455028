#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/object.hpp"
#include "platform/scene/routine.hpp"

namespace eng {

class Component;
class Time;

// Owns every running routine and resumes them at their waits.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(const Time& time) : m_time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine to its first wait; returns an empty id when it finished at once.
    RoutineId start(Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    bool running(RoutineId id) const;
    std::size_t count() const;

    // Frame step 4: everything but end-of-frame waits.
    void resumeFrameWaits();
    // Frame step 7.
    void resumeEndOfFrameWaits();
    // Drops the routines of destroyed owners and finished routines.
    void collect();

    const Time& time() const { return m_time; }
    std::uint64_t pass() const { return m_pass; }

  private:
    struct Entry {
        RoutineId id;
        Handle<Component> owner;
        Routine::Handle root;
        bool dead = false;
    };
    void resume(bool endOfFrame);
    static Routine::Handle leafOf(Routine::Handle root);

    const Time& m_time;
    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_pass = 1;
    int m_depth = 0;  // > 0 while routine code runs: frames are only destroyed outside it
};

}  // namespace eng
