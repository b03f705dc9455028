/*
 * Translates between the stored mode text and PlayMode. Both directions use the same constants, so
 * a mode that is stored reads back as itself.
 */
#include "level/play_mode.hpp"

#include "platform/prefs/preference_store.hpp"
#include "services/pref_keys.hpp"

PlayMode storedPlayMode(const eng::PreferenceStore& prefs) {
    // An unknown text is logged by the catalogue and reads as "", timed play.
    const std::string mode = prefkeys::read(prefs, prefkeys::kMode);
    if (mode == prefkeys::kModeNetwork) return PlayMode::Network;
    if (mode == prefkeys::kModeFreeRun) return PlayMode::FreeRun;
    // Whatever is neither network nor free run ends here, the single text included, so timed play
    // needs no test of its own.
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
