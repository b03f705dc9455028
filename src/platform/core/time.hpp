#pragma once

#include <cstdint>

namespace eng {

// The engine's virtual clock. Nothing reads the wall clock: the engine advances this by the
// frame time it is given, so a run with the same frame times is the same run.
class Time {
  public:
    static constexpr double kFixedDeltaTime = 0.02;
    // A frame that took longer than this is treated as this long, so a hitch cannot queue up
    // a burst of physics steps.
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    // Scaled seconds since start; holds still while the time scale is 0.
    double time() const { return m_time; }
    double unscaledTime() const { return m_unscaledTime; }
    // Inside a fixed step these answer the fixed step, as game code expects.
    float deltaTime() const { return m_inFixedStep ? float(kFixedDeltaTime) : float(m_deltaTime); }
    float unscaledDeltaTime() const { return float(m_unscaledDeltaTime); }
    float fixedDeltaTime() const { return float(kFixedDeltaTime); }
    double fixedTime() const { return m_fixedTime; }
    std::int64_t frameCount() const { return m_frameCount; }
    bool inFixedStep() const { return m_inFixedStep; }

    float timeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale < 0.f ? 0.f : scale; }

    // Pausing sets the time scale to 0 and remembers what it was; resuming restores it.
    void setPaused(bool paused);
    bool paused() const { return m_paused; }

    // Everything the clock holds, so a run can be started again from the same instant (a
    // replay starts where its recording did, down to the fixed steps' leftover time).
    struct Snapshot {
        double time = 0, unscaledTime = 0, fixedTime = 0, accumulator = 0;
        std::int64_t frameCount = 0;
        float timeScale = 1.f, scaleBeforePause = 1.f;
        bool paused = false;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);
    // This frame's unscaled seconds at full precision (after the hitch limit).
    double frameDelta() const { return m_unscaledDeltaTime; }

    // --- driven by the engine ---
    // Starts a frame of `realDelta` seconds; returns how many fixed steps the frame owes.
    int beginFrame(double realDelta);
    void beginFixedStep();
    void endFixedStep();

  private:
    double m_time = 0, m_unscaledTime = 0, m_deltaTime = 0, m_unscaledDeltaTime = 0;
    double m_fixedTime = 0, m_accumulator = 0;
    std::int64_t m_frameCount = 0;
    float m_timeScale = 1.f, m_scaleBeforePause = 1.f;
    bool m_paused = false, m_inFixedStep = false;
};

}  // namespace eng
