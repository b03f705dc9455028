#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/framework/activity.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

struct TimerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TimerId&) const = default;
};

// Runs callbacks after a delay in scaled seconds (held while paused). A callback with an
// owner is dropped when the owner is destroyed. Due callbacks run at frame step 2, in the
// order they fall due. One per engine: engine.service<Timers>().
class Timers final : public Subsystem {
  public:
    explicit Timers(Engine& engine) : m_engine(engine) {}

    TimerId in(double delaySeconds, std::function<void()> callback, Object* owner = nullptr);
    void cancel(TimerId id);
    void cancelAll(const Object* owner);
    bool pending(TimerId id) const;
    std::size_t count() const { return m_timers.size(); }

    // Runs what is due at `now` (scaled seconds).
    void tick(double now);
    void beginFrame() override;
    void sceneCleared() override { m_timers.clear(); }

  private:
    struct Timer {
        TimerId id;
        double due;
        HandlerOwner owner;
        std::function<void()> callback;
    };
    Engine& m_engine;
    std::vector<Timer> m_timers;
    std::uint64_t m_next = 1;
};

}  // namespace eng
