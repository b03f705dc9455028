#pragma once

// The ghost: the best run of this map and player (or a replay raced on purpose) shown as a
// see-through body that runs its recorded track from "GO", beside the player. It has no
// collider, so it cannot touch the run it is raced against.

#include <string>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "race/replay.hpp"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace race {

class RaceService;

// The preference that switches the ghost off (int 0) or on (1, also when absent).
inline constexpr const char* kGhostPref = "Ghost";
bool ghostEnabled(eng::Engine& engine);
void setGhostEnabled(eng::Engine& engine, bool on);

// Where a track puts the ghost at `time` (scaled seconds since "GO"): between the two points
// around it, at the first before the start and at the last after the end.
TrackPoint trackAt(const std::vector<TrackPoint>& track, float time);

// On the ghost's root object: follows the track of the run it was given.
class GhostRunner : public eng::Component {
  public:
    static constexpr eng::Color kGhostColor{0.55f, 0.85f, 1.f, 0.35f};

    // A ghost on the player's own line would fill the first-person view: it fades out as it
    // comes within kClearBeyond metres of the player and is not drawn within kHiddenWithin.
    static constexpr float kHiddenWithin = 0.8f;
    static constexpr float kClearBeyond = 2.5f;
    // How much of the ghost shows (0 to 1) at a distance from the player.
    static float visibilityAt(float distanceToPlayer);

    void setRun(const Replay& run) { m_track = run.track; }
    void update() override;
    // Turns every body part of the ghost into the see-through ghost material, as much of it
    // shown as `visibility` says (nothing drawn at 0).
    static void makeGhostly(eng::GameObject& body, float visibility = 1.f);

  private:
    std::vector<TrackPoint> m_track;
    eng::Handle<eng::GameObject> m_player;
};

// On a toggle of the options panel: shows whether the ghost races, and switches it (off: the
// ghost of the run going on goes at once; on: from the next run).
class GhostSwitch : public eng::Component {
  public:
    void methods(eng::Methods& m) override;
    void onEnable() override;
    void SetGhost(bool on);
};

// Builds the ghost for `run` in the running scene: the player's body prefab with the ghost
// material, its sounds and view switch taken off. Null when the prefab is missing.
eng::GameObject* spawnGhost(eng::Engine& engine, const Replay& run);

}  // namespace race
