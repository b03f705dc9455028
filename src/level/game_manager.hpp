#pragma once

// The level's manager: decides at load whether the level is played timed, as a free run or
// as part of a networked game, starts the clock after the countdown, adds the kill zones'
// penalty, and at the finish rates the run, stores completion and the best time and opens
// the end window. One per level scene; `instance` is the last one created.

#include <string>
#include <vector>

#include "level/level_time.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class KillZone;
class UIController;

class GameManager : public eng::Component {
  public:
    static eng::Handle<GameManager> instance;

    // --- scene data ---
    std::string levelName;   // completion flag (int, 1 once finished); "Ch" + it is the free-run flag
    std::string leveltime;   // key of the best time's minutes (float)
    std::string leveltimes;  // key of the best time's seconds (float)
    // [0] three-star limit, [1] two-star limit, [2] the time the extra star stores over two stars.
    std::vector<float> levelMinute{0.f, 0.f, 0.f};
    std::vector<float> levelSecond{0.f, 0.f, 0.f};
    bool delivery = false;  // the clock counts down from `time`
    bool tutorial = false;  // always three stars, no time stored
    float time = 0.f;       // delivery start, seconds
    std::string achievID;
    std::string leaderID;
    bool freeRunMode = false;
    eng::Ref<eng::GameObject> triggers;
    std::vector<eng::Ref<KillZone>> killzone;
    // Where a falling player is put back; each checkpoint passed moves it. A scene that sets
    // none gets the player's start position.
    eng::Vec3 spawnPosition{kUnset};
    eng::Ref<eng::GameObject> player;
    eng::Ref<eng::GameObject> playerUI;

    // --- the run ---
    float minutes = 0.f, seconds = 0.f;            // the finishing time
    float finalSeconds = 0.f, finalMinutes = 0.f;  // the stored best time read at start
    eng::Handle<UIController> _uiController;
    int starNumber = 0;

    void awake() override;
    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    // After the countdown's "GO".
    void GameStart();
    // The finish: pause, rate, store, end window.
    void GameEnd();
    // A kill zone's 25-second penalty.
    void AddPlayerExtraTime();
    // After the end window granted one star more: stores a time worth it.
    void GiveExtraStar();
    // Finishes the level outright with three stars.
    void GameEndReward();
    void GetAcvhiev();
    void SendResultToLeaderBoard();

    // The stored best time as read at start; false when none (or only half of one) is stored.
    bool hasBestTime() const { return m_hasBest; }
    StarLimits starLimits() const;
    // A checkpoint taken: the timed run's split.
    void checkpointReached(const std::string& checkpoint);
    // The clock runs for a timed run (not a free run, a tutorial or a delivery countdown).
    bool timedRun() const;
    // Puts an object back on the respawn point (a kill zone, a respawn volume).
    void respawn(eng::GameObject& object) const;

  private:
    static constexpr float kUnset = -1e30f;
    void checkSceneData();
    void networkSetUp();
    void freeRunSetUp();
    void loadBestTime();
    bool readStoredTime(LevelTime& out) const;
    void storeTime(LevelTime t);
    void storeIfBetter(LevelTime run);
    UIController* hud() const;

    bool m_hasBest = false;
    bool m_started = false;   // the countdown's GO came
    bool m_finished = false;  // one finish a run
};
