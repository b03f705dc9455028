/*
 * Advances a virtual clock by the frame lengths it is handed and works out how many fixed steps
 * each frame owes. beginFrame only counts the steps; the caller runs them, and each beginFixedStep
 * moves m_fixedTime on until endFixedStep closes the step.
 */
#include "platform/core/time.hpp"

#include <algorithm>

namespace eng {

void Time::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    if (paused) {
        // The early return keeps a second pause from saving the 0 here as the scale to restore.
        m_scaleBeforePause = m_timeScale;
        m_timeScale = 0.f;
    } else {
        m_timeScale = m_scaleBeforePause;
    }
}

int Time::beginFrame(double realDelta) {
    realDelta = std::clamp(realDelta, 0.0, kMaximumDeltaTime);
    ++m_frameCount;
    m_unscaledDeltaTime = realDelta;
    m_unscaledTime += realDelta;
    m_deltaTime = realDelta * m_timeScale;
    m_time += m_deltaTime;
    // Fixed steps follow scaled time: at time scale 0 none run, at 0.5 half as many.
    m_accumulator += m_deltaTime;
    int steps = 0;
    // A tiny tolerance so that 0.02 s frames give exactly one step despite rounding.
    while (m_accumulator + 1e-9 >= kFixedDeltaTime) {
        // At scale 1 with nothing left over, a 0.05 s frame gives two steps and keeps 0.01 s for
        // the next.
        m_accumulator -= kFixedDeltaTime;
        ++steps;
    }
    // The tolerance can leave the remainder a hair below zero.
    if (m_accumulator < 0) m_accumulator = 0;
    return steps;
}

Time::Snapshot Time::snapshot() const {
    return {m_time,       m_unscaledTime, m_fixedTime,        m_accumulator,
            m_frameCount, m_timeScale,    m_scaleBeforePause, m_paused};
}

void Time::restore(const Snapshot& s) {
    m_time = s.time;
    m_unscaledTime = s.unscaledTime;
    m_fixedTime = s.fixedTime;
    m_accumulator = s.accumulator;
    m_frameCount = s.frameCount;
    m_timeScale = s.timeScale;
    m_scaleBeforePause = s.scaleBeforePause;
    m_paused = s.paused;
    // The snapshot holds no deltas, so they read 0 until the next beginFrame.
    m_deltaTime = m_unscaledDeltaTime = 0;
    m_inFixedStep = false;
}

void Time::beginFixedStep() {
    m_inFixedStep = true;
    m_fixedTime += kFixedDeltaTime;
}

void Time::endFixedStep() {
    m_inFixedStep = false;
}

}  // namespace eng
