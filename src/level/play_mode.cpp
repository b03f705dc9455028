#include "level/play_mode.hpp"

#include "level/pref_keys.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preference_store.hpp"

PlayMode storedPlayMode(const eng::PreferenceStore& prefs) {
    const std::string mode = prefs.getString(prefkeys::kMode);
    if (mode == prefkeys::kModeNetwork) return PlayMode::Network;
    if (mode == prefkeys::kModeFreeRun) return PlayMode::FreeRun;
    if (!mode.empty() && mode != prefkeys::kModeSingle)
        eng::Log::warn("level", "stored play mode '" + mode + "' is unknown; playing timed");
    return PlayMode::Single;
}

void storePlayMode(eng::PreferenceStore& prefs, PlayMode mode) {
    switch (mode) {
        case PlayMode::Single:
            prefs.setString(prefkeys::kMode, prefkeys::kModeSingle);
            break;
        case PlayMode::FreeRun:
            prefs.setString(prefkeys::kMode, prefkeys::kModeFreeRun);
            break;
        case PlayMode::Network:
            prefs.setString(prefkeys::kMode, prefkeys::kModeNetwork);
            break;
    }
}
