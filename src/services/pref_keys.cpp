/*
 * Checks preferences against their key descriptors on the way in and out. The read() functions
 * test for an absent key, then a wrong type, then a bad value, and return a substitute in each
 * case, logging all but the first. They leave the store as it is, so a bad entry is reported again
 * on the next read. Writing clamps numbers and refuses what it cannot clamp, which keeps the
 * earlier value.
 */
#include "services/pref_keys.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/prefs/preference_store.hpp"

using eng::Log;
using eng::PreferenceStore;

namespace prefkeys {

namespace {

constexpr std::string_view kChannel = "prefs";

// A stored Skin of 7 is logged as: stored 'Skin' is 7, outside 0..3; using 0.
void report(std::string_view key, const std::string& problem, const std::string& used) {
    Log::warn(kChannel, "stored '" + std::string(key) + "' " + problem + "; using " + used);
}

bool wrongType(const PreferenceStore& prefs, std::string_view key, PreferenceStore::Type type) {
    const PreferenceStore::Type stored = prefs.typeOf(key);
    // None is not a mismatch, because an absent key takes the default without a warning.
    if (stored == PreferenceStore::Type::None || stored == type) return false;
    return true;
}

}  // namespace

bool has(const PreferenceStore& prefs, std::string_view key) {
    return prefs.hasKey(key);
}

int read(const PreferenceStore& prefs, const IntKey& key) {
    if (!prefs.hasKey(key.name)) return key.fallback;
    if (wrongType(prefs, key.name, PreferenceStore::Type::Int)) {
        report(key.name, "is not a whole number", std::to_string(key.fallback));
        return key.fallback;
    }
    const int value = prefs.getInt(key.name);
    if (value < key.min || value > key.max) {
        // kSkin has nearest set to false, so 7 becomes the default 0; kFPSLock leaves it true, so
        // 5 becomes 1.
        const int nearest = key.nearest ? std::clamp(value, key.min, key.max) : key.fallback;
        report(key.name,
               "is " + std::to_string(value) + ", outside " + std::to_string(key.min) + ".." +
                   std::to_string(key.max),
               std::to_string(nearest));
        return nearest;
    }
    return value;
}

float read(const PreferenceStore& prefs, const FloatKey& key) {
    if (!prefs.hasKey(key.name)) return key.fallback;
    if (wrongType(prefs, key.name, PreferenceStore::Type::Float)) {
        report(key.name, "is not a number", std::to_string(key.fallback));
        return key.fallback;
    }
    const float value = prefs.getFloat(key.name);
    // Must come before the range test: NaN compares false with both bounds and would be returned
    // as valid.
    if (!std::isfinite(value)) {
        report(key.name, "is not a finite number", std::to_string(key.fallback));
        return key.fallback;
    }
    if (value < key.min || value > key.max) {
        const float nearest = std::clamp(value, key.min, key.max);
        report(key.name, "is " + std::to_string(value) + ", outside its range", std::to_string(nearest));
        return nearest;
    }
    return value;
}

std::string read(const PreferenceStore& prefs, const StringKey& key) {
    if (!prefs.hasKey(key.name)) return std::string(key.fallback);
    if (wrongType(prefs, key.name, PreferenceStore::Type::String)) {
        report(key.name, "is not a text", "'" + std::string(key.fallback) + "'");
        return std::string(key.fallback);
    }
    std::string value = prefs.getString(key.name);
    // The match is exact, case included: for kController a stored "static" is replaced by
    // "Static". An empty list, as kNickname has, skips the check.
    if (!key.allowed.empty() &&
        std::find(key.allowed.begin(), key.allowed.end(), value) == key.allowed.end()) {
        report(key.name, "is '" + value + "', which the game does not know",
               "'" + std::string(key.fallback) + "'");
        return std::string(key.fallback);
    }
    return value;
}

StoredTime readLevel(const PreferenceStore& prefs, const LevelKeys& level) {
    StoredTime t;
    // A flag stored as anything but the integer 1 reads as not finished, with no log line.
    t.finished = prefs.typeOf(level.flag) == PreferenceStore::Type::Int && prefs.getInt(level.flag) == 1;
    auto time = [&](std::string_view key) {
        if (!prefs.hasKey(key)) return 0.f;
        const float v = prefs.getFloat(key);
        // Minutes and seconds are judged separately, so one bad half reads 0 while the other keeps
        // its value. There is no upper limit.
        if (prefs.typeOf(key) != PreferenceStore::Type::Float || !std::isfinite(v) || v < 0.f) {
            report(key, "is not a time", "0");
            return 0.f;
        }
        return v;
    };
    t.minutes = time(level.minutes);
    t.seconds = time(level.seconds);
    return t;
}

void write(PreferenceStore& prefs, const IntKey& key, int value) {
    // Clamps whatever key.nearest says: writing 7 to kSkin stores 3.
    prefs.setInt(key.name, std::clamp(value, key.min, key.max));
}

void write(PreferenceStore& prefs, const FloatKey& key, float value) {
    // std::clamp would let NaN through to the store, so it is stopped here.
    if (!std::isfinite(value)) {
        Log::error(kChannel, "refused to store a non-finite '" + std::string(key.name) + "'");
        return;
    }
    prefs.setFloat(key.name, std::clamp(value, key.min, key.max));
}

void write(PreferenceStore& prefs, const StringKey& key, std::string_view value) {
    if (!key.allowed.empty() &&
        std::find(key.allowed.begin(), key.allowed.end(), value) == key.allowed.end()) {
        Log::error(kChannel,
                   "refused to store '" + std::string(value) + "' as '" + std::string(key.name) + "'");
        return;
    }
    prefs.setString(key.name, value);
}

}  // namespace prefkeys
