#pragma once

// Keeps the records of timed runs: every finished run becomes a replay (its input since the
// level was loaded, its splits and its track), written to the data folder as the last run of
// its map and player variant, and as the best run when it beats the one kept. While a run is
// on, it knows the best run's splits (for the live split notices and the end window's table)
// and its track (for the ghost).

#include <optional>
#include <string>
#include <vector>

#include "level/run_events.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "race/replay.hpp"

namespace race {

// A checkpoint of the run compared with the best run at the same checkpoint.
struct SplitResult {
    std::string checkpoint;
    float clock = 0.f;
    std::optional<float> difference;  // clock minus the best run's; none when the best never passed it
};

// The hash of the scene file MAP as it is now: a replay of an edited map would not be the same run.
std::string mapHash(eng::Engine& engine, const std::string& map);

class RaceService final : public eng::Subsystem, public RunObserver {
  public:
    // The preferences that change how the player moves, carried by a replay. The play mode and
    // the level's free-run flag are added to them, so a replay always plays timed.
    static const std::vector<std::string>& movementSettings();

    // Lives as long as its engine, as its place among the run events does.
    explicit RaceService(eng::Engine& engine);

    // Where best and last runs are kept: DATA/replays. Default: the engine's data folder.
    void setFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& folder() const { return m_folder; }
    // Off while a replay is being checked: nothing is written, no best run is replaced.
    bool saving = true;

    std::string bestRunPath(const std::string& map, const std::string& variant) const;
    std::string lastRunPath(const std::string& map, const std::string& variant) const;
    // The player of the running scene: "touch" (the touch-input controller) or "keyboard".
    std::string currentVariant() const;

    // --- the run going on ---
    bool running() const { return m_running; }
    // The best run of this map and variant, read at "GO" (none when there is none or it is bad).
    const std::optional<Replay>& best() const { return m_best; }
    const std::vector<SplitResult>& splits() const { return m_splits; }
    // The last split passed, and the scaled time it was passed at.
    const SplitResult* lastSplit() const { return m_splits.empty() ? nullptr : &m_splits.back(); }
    double lastSplitTime() const { return m_lastSplitTime; }
    // Scaled seconds since "GO".
    double runTime() const;

    // --- the run just finished ---
    const std::optional<Replay>& finished() const { return m_finished; }
    bool finishedIsNewBest() const { return m_newBest; }

    // A ghost replay raced instead of the best run (--ghost FILE); checked by the caller.
    void setGhostOverride(std::optional<Replay> replay) { m_ghostOverride = std::move(replay); }
    // The run the ghost follows: the override, else the best run.
    const Replay* ghostRun() const;
    // The ghost racing this run, if any.
    eng::GameObject* ghost() const { return m_ghost.get(); }

    // RunObserver
    void runStarted(GameManager& manager) override;
    void checkpointPassed(const std::string& checkpoint, float clock) override;
    void runFinished(GameManager& manager, float clock) override;
    // eng::Subsystem: the player's position at the end of each frame, for the track.
    void endFrame() override;
    void sceneCleared() override;

  private:
    std::optional<Replay> readBest(const std::string& map, const std::string& variant) const;
    Replay makeReplay(GameManager& manager, float clock) const;
    void keep(const Replay& replay);

    eng::Engine& m_engine;
    std::string m_folder;
    bool m_running = false;
    double m_goTime = 0;
    double m_lastSplitTime = 0;
    std::string m_map, m_variant;
    std::optional<Replay> m_best;
    std::optional<Replay> m_ghostOverride;
    std::optional<Replay> m_finished;
    bool m_newBest = false;
    std::vector<SplitResult> m_splits;
    std::vector<TrackPoint> m_track;
    eng::Handle<eng::GameObject> m_player;
    eng::Handle<eng::GameObject> m_ghost;
    int m_frame = 0;
};

}  // namespace race
