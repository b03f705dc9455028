#pragma once

// The milestones of a timed run, told to whoever keeps records of runs (replays, split times,
// ghosts) without the level knowing them.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/engine.hpp"

class GameManager;

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // "GO": the clock starts.
    virtual void runStarted(GameManager& manager) { (void)manager; }
    // A checkpoint taken while the clock runs; `clock` is the level clock in seconds.
    virtual void checkpointPassed(const std::string& checkpoint, float clock) {
        (void)checkpoint;
        (void)clock;
    }
    // The finish of a timed run, after its time was rated and stored, before the end window opens.
    virtual void runFinished(GameManager& manager, float clock) {
        (void)manager;
        (void)clock;
    }
};

class RunEvents final : public eng::Subsystem {
  public:
    explicit RunEvents(eng::Engine&) {}
    void add(RunObserver& o) { m_observers.push_back(&o); }
    void remove(RunObserver& o) { std::erase(m_observers, &o); }

    void started(GameManager& m) {
        for (RunObserver* o : m_observers)
            o->runStarted(m);
    }
    void checkpoint(const std::string& name, float clock) {
        for (RunObserver* o : m_observers)
            o->checkpointPassed(name, clock);
    }
    void finished(GameManager& m, float clock) {
        for (RunObserver* o : m_observers)
            o->runFinished(m, clock);
    }

  private:
    std::vector<RunObserver*> m_observers;
};
