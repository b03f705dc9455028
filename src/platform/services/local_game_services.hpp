#pragma once

// Game services kept on this machine: the player signs in at once, achievements and the best
// score of each leaderboard live in the preference store (so they survive restarts with the
// rest of the progress), and the achievements screen is whatever presenter the program
// installs (a plain panel in the desktop game).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/game_services.hpp"

namespace eng {

class PreferenceStore;

struct AchievementProgress {
    std::string id;
    double percent = 0;
    bool unlocked() const { return percent >= 100.0; }
};

class LocalGameServices final : public GameServices {
  public:
    // Keys in the preference store: a list of the ids seen, and one value per id.
    static constexpr std::string_view kSignedInKey = "services.signedIn";
    static constexpr std::string_view kAchievementListKey = "services.achievements";
    static constexpr std::string_view kAchievementPrefix = "services.achievement.";
    static constexpr std::string_view kScorePrefix = "services.score.";
    // The user's picture: a texture name under assets/textures (no picture when absent).
    static constexpr std::string_view kPictureKey = "services.picture";

    explicit LocalGameServices(Engine& engine);

    bool signedIn() const override;
    void signIn(ServiceCallback done = {}) override;
    // Signing out is only offered by the local provider (tests, a reset).
    void signOut();
    void reportProgress(std::string_view achievementId, double percent, ServiceCallback done = {}) override;
    void reportScore(std::int64_t score, std::string_view leaderboardId, ServiceCallback done = {}) override;
    void setScoreOrder(std::string_view leaderboardId, ScoreOrder order) override;
    void showAchievementsUI() override;
    std::optional<ProfilePicture> profilePicture() const override;

    // --- what the store holds ---
    std::vector<AchievementProgress> achievements() const;
    double progress(std::string_view achievementId) const;
    std::optional<std::int64_t> bestScore(std::string_view leaderboardId) const;

    // Shows the achievements screen; without one, showing it only logs.
    using Presenter = std::function<void(const std::vector<AchievementProgress>&)>;
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

  private:
    PreferenceStore& prefs() const;
    std::vector<std::string> achievementIds() const;
    static bool validId(std::string_view id);

    Engine& m_engine;
    std::map<std::string, ScoreOrder, std::less<>> m_orders;
    Presenter m_presenter;
};

}  // namespace eng
