#include "platform/services/local_game_services.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"

namespace eng {

namespace {

constexpr std::size_t kMaxIdLength = 128;

std::string key(std::string_view prefix, std::string_view id) {
    std::string k(prefix);
    k += id;
    return k;
}

void answer(const ServiceCallback& done, bool ok) {
    if (done) done(ok);
}

}  // namespace

LocalGameServices::LocalGameServices(Engine& engine) : m_engine(engine) {}

PreferenceStore& LocalGameServices::prefs() const {
    return m_engine.service<Preferences>();
}

bool LocalGameServices::validId(std::string_view id) {
    return !id.empty() && id.size() <= kMaxIdLength && id.find('\n') == std::string_view::npos;
}

bool LocalGameServices::signedIn() const {
    return prefs().getInt(kSignedInKey) == 1;
}

void LocalGameServices::signIn(ServiceCallback done) {
    prefs().setInt(kSignedInKey, 1);
    answer(done, true);
}

void LocalGameServices::signOut() {
    prefs().setInt(kSignedInKey, 0);
}

std::vector<std::string> LocalGameServices::achievementIds() const {
    std::vector<std::string> ids;
    std::istringstream in(prefs().getString(kAchievementListKey));
    for (std::string line; std::getline(in, line);)
        if (validId(line) && std::find(ids.begin(), ids.end(), line) == ids.end()) ids.push_back(line);
    return ids;
}

void LocalGameServices::reportProgress(std::string_view id, double percent, ServiceCallback done) {
    if (!signedIn()) return answer(done, false);
    if (!validId(id) || !std::isfinite(percent)) {
        Log::warn("services", "achievement report refused: id '" + std::string(id.substr(0, kMaxIdLength)) +
                                  "' or its progress is not usable");
        return answer(done, false);
    }
    percent = std::clamp(percent, 0.0, 100.0);
    std::vector<std::string> ids = achievementIds();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        std::string list = prefs().getString(kAchievementListKey);
        if (!list.empty() && list.back() != '\n') list += '\n';
        prefs().setString(kAchievementListKey, list + std::string(id) + "\n");
    }
    if (percent > progress(id)) prefs().setFloat(key(kAchievementPrefix, id), float(percent));
    answer(done, true);
}

double LocalGameServices::progress(std::string_view id) const {
    return std::clamp(double(prefs().getFloat(key(kAchievementPrefix, id))), 0.0, 100.0);
}

std::vector<AchievementProgress> LocalGameServices::achievements() const {
    std::vector<AchievementProgress> out;
    for (auto& id : achievementIds())
        out.push_back({id, progress(id)});
    return out;
}

std::optional<std::int64_t> LocalGameServices::bestScore(std::string_view id) const {
    const std::string text = prefs().getString(key(kScorePrefix, id));
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        Log::warn("services", "stored best score of leaderboard '" + std::string(id) +
                                  "' is not a number ('" + text + "'); the next report replaces it");
        return std::nullopt;
    }
    return value;
}

void LocalGameServices::setScoreOrder(std::string_view id, ScoreOrder order) {
    m_orders.insert_or_assign(std::string(id), order);
}

void LocalGameServices::reportScore(std::int64_t score, std::string_view id, ServiceCallback done) {
    if (!signedIn()) return answer(done, false);
    if (!validId(id)) {
        Log::warn("services", "score report refused: the leaderboard id is empty or too long");
        return answer(done, false);
    }
    auto order = m_orders.find(id);
    const bool largerWins = order != m_orders.end() && order->second == ScoreOrder::LargerIsBetter;
    const std::optional<std::int64_t> best = bestScore(id);
    if (!best || (largerWins ? score > *best : score < *best))
        prefs().setString(key(kScorePrefix, id), std::to_string(score));
    answer(done, true);
}

void LocalGameServices::showAchievementsUI() {
    if (m_presenter)
        m_presenter(achievements());
    else
        Log::info("services", "achievements: no screen to show them on");
}

}  // namespace eng
