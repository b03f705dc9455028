#pragma once

// The platform's game services: a signed-in player, achievements with their screen, and
// leaderboards. Game code asks the engine for them and never knows which provider answers:
//
//     auto& services = eng::GameServices::of(engine);
//     if (services.signedIn()) services.reportProgress("level1_done", 100.0);
//
// Reports made while signed out do nothing. Results arrive through the optional callbacks
// (true when the report was taken); the game may ignore them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/engine.hpp"

namespace eng {

using ServiceCallback = std::function<void(bool ok)>;

// The signed-in user's picture: a texture the interface can draw (assets/textures/NAME.png)
// and its size in pixels.
struct ProfilePicture {
    std::string texture;
    int width = 0;
    int height = 0;
};

// Which end of a leaderboard is the top: the least time, or the most points (time left).
enum class ScoreOrder { SmallerIsBetter, LargerIsBetter };

class GameServices : public Subsystem {
  public:
    // The provider installed on the engine; the local one is installed on first use.
    static GameServices& of(Engine& engine);

    virtual bool signedIn() const = 0;
    virtual void signIn(ServiceCallback done = {}) = 0;
    // Progress of an achievement in percent (100: unlocked). Progress never goes back.
    virtual void reportProgress(std::string_view achievementId, double percent,
                                ServiceCallback done = {}) = 0;
    // One score for a leaderboard; the board keeps the best one.
    virtual void reportScore(std::int64_t score, std::string_view leaderboardId,
                             ServiceCallback done = {}) = 0;
    // How a board ranks its scores (providers configured elsewhere may ignore this).
    virtual void setScoreOrder(std::string_view leaderboardId, ScoreOrder order) = 0;
    virtual void showAchievementsUI() = 0;
    // The local user's picture; none when signed out or when the user has none.
    virtual std::optional<ProfilePicture> profilePicture() const { return std::nullopt; }
};

}  // namespace eng
