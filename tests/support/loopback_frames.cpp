/*
 * Steps a server and several engines in turn on the calling thread, in the order the worlds were
 * added, for a number of rounds or until a condition holds.
 */
#include "support/loopback_frames.hpp"

#include <chrono>

#include "support/world.hpp"

namespace test {

LoopbackFrames::LoopbackFrames(std::function<void(int)> server, int waitMs)
    : m_server(std::move(server)), m_waitMs(waitMs) {}

void LoopbackFrames::round() {
    m_server(0);
    for (World* w : m_worlds)
        w->frames(1);
}

bool LoopbackFrames::until(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        round();
        if (done()) return true;
        m_server(m_waitMs);
    }
    // One last check, as the final wait may have delivered what was missing; with no time given,
    // this is the only check.
    return done();
}

bool LoopbackFrames::forFrames(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames; ++i) {
        round();
        if (done()) return true;
        m_server(m_waitMs);
    }
    return done();
}

void LoopbackFrames::frames(int n) {
    for (int i = 0; i < n; ++i)
        round();
}

}  // namespace test
