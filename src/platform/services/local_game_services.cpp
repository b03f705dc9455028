/*
 * Answers game service calls from the preference store alone. A report must pass two gates, signed
 * in and usable input, before anything is written, and its callback runs before the method
 * returns. Achievements are kept as a newline-separated list of ids plus one value per id, which
 * achievements() joins for the presenter. Score orders live only in memory, so they must be set
 * again in each run before scores are reported.
 */
#include "platform/services/local_game_services.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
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

// Callbacks are optional, and calling an empty std::function would throw.
void answer(const ServiceCallback& done, bool ok) {
    if (done) done(ok);
}

// A stored texture name stays inside assets/textures: letters, digits, '_', '-' and '/'
// between parts, never "..".
bool plainTextureName(std::string_view name) {
    if (name.empty() || name.size() > kMaxIdLength || name.front() == '/' || name.back() == '/') return false;
    if (name.find("..") != std::string_view::npos || name.find("//") != std::string_view::npos) return false;
    // The cast is needed because isalnum is undefined for negative char values.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/';
    });
}

// The width and height from a PNG file's header; nullopt when it is not a PNG.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(kSignature), std::end(kSignature), header)) return std::nullopt;
    // PNG stores numbers with the high byte first: bytes 0, 0, 1, 0 give 256. Widening to unsigned
    // before the shift keeps a high top byte from overflowing int.
    auto word = [&](int at) {
        return int(std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
                   std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]));
    };
    const int w = word(16), h = word(20);
    // Sizes too large for int come out negative and are refused here along with zero.
    if (w <= 0 || h <= 0) return std::nullopt;
    return std::pair{w, h};
}

}  // namespace

LocalGameServices::LocalGameServices(Engine& engine) : m_engine(engine) {}

PreferenceStore& LocalGameServices::prefs() const {
    return m_engine.service<Preferences>();
}

bool LocalGameServices::validId(std::string_view id) {
    // Ids are stored one per line, so an id with a line break would come back as two.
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

// Nothing is cached: each call reads the stored name and the PNG header again, so a changed
// picture shows at the next call.
std::optional<ProfilePicture> LocalGameServices::profilePicture() const {
    if (!signedIn()) return std::nullopt;
    const std::string name = prefs().getString(kPictureKey);
    if (name.empty()) return std::nullopt;
    // The name becomes part of a file path below, so this check has to come first.
    if (!plainTextureName(name)) {
        Log::warn("services", "the stored profile picture name is not a texture name; no picture");
        return std::nullopt;
    }
    const auto size = pngSize(m_engine.assetsDir() + "/textures/" + name + ".png");
    if (!size) {
        Log::warn("services", "the profile picture " + name + " is not a readable PNG; no picture");
        return std::nullopt;
    }
    return ProfilePicture{name, size->first, size->second};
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
    // NaN must be stopped here, since clamping does not remove it.
    if (!validId(id) || !std::isfinite(percent)) {
        Log::warn("services", "achievement report refused: id '" + std::string(id.substr(0, kMaxIdLength)) +
                                  "' or its progress is not usable");
        return answer(done, false);
    }
    percent = std::clamp(percent, 0.0, 100.0);
    std::vector<std::string> ids = achievementIds();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        std::string list = prefs().getString(kAchievementListKey);
        // Without a closing line break the new id would run into the last one: "a" plus "b" must
        // become "a\nb\n", not "ab\n".
        if (!list.empty() && list.back() != '\n') list += '\n';
        prefs().setString(kAchievementListKey, list + std::string(id) + "\n");
    }
    // Only a higher value is written: with 40 stored, a report of 25 changes nothing yet is still
    // answered with true.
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
    // The whole text must be one number: "12x" stops before the end, and a value beyond 64 bits
    // sets ec. Both count as no score, so the next accepted report overwrites them.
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
    // A board with no order set ranks smaller scores higher. With 50 stored, 45 replaces it there
    // but not under LargerIsBetter; an equal score is not written again.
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
