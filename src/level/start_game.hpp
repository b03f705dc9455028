#pragma once

// The level's countdown: "3", "2", "1", "GO" a second each on the label of its own object,
// with the on-screen controls hidden and the player held, then the manager's GameStart and
// the countdown object goes. Waits are in scaled time, so a paused game holds the count.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"

class StartGame : public eng::Component {
  public:
    static eng::Handle<StartGame> Instance;
    static constexpr const char* kCounts[] = {"3", "2", "1", "GO"};

    std::vector<eng::Ref<eng::GameObject>> controls;

    void start() override;
    void onEnable() override;
    void fields(eng::Fields& f) override;

    // Runs the countdown from the count it has reached, unless it is running already: the
    // in-level menu calls it when it closes, and a count interrupted by its object being
    // hidden goes on where it stopped.
    void Starts();
    bool counting() const { return routineRunning(m_routine); }
    int countIndex() const { return m_index; }

  private:
    eng::Routine countdown();
    void finish();
    void holdPlayer(bool hold);
    eng::RoutineId m_routine;
    int m_index = 0;
    bool m_started = false;
};
