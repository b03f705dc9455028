#pragma once

// Engines in one process playing through a server on loopback, all stepped from the test's
// thread. Each round services the server, runs one frame on every engine and services the server
// again, so what an engine sent in its frame has reached the others before their next one.

#include <functional>
#include <vector>

namespace test {

class World;

class LoopbackFrames {
  public:
    // `server` services the server once, waiting at most the given milliseconds for traffic.
    // `waitMs` is that wait at the end of each round: 0 steps the frames back to back.
    explicit LoopbackFrames(std::function<void(int waitMs)> server, int waitMs = 1);

    void add(World& world) { m_worlds.push_back(&world); }

    // Rounds until `done` holds after one: false when it still does not after `seconds` of wall
    // time (a safety bound, not a wait).
    bool until(const std::function<bool()>& done, double seconds);
    // Rounds until `done` holds, at most `frames` of them.
    bool forFrames(const std::function<bool()>& done, int frames);
    // `n` rounds without the wait between them.
    void frames(int n);

  private:
    void round();

    std::function<void(int)> m_server;
    int m_waitMs;
    std::vector<World*> m_worlds;
};

}  // namespace test
