/*
 * Opens the preference store in the engine's data folder, or in memory, and passes its writes to
 * the trace.
 */
#include "platform/prefs/preferences.hpp"

#include <filesystem>

namespace eng {

namespace {

std::string storePath(const EngineOptions& options) {
    if (options.memoryPrefs) return {};
    return (std::filesystem::path(options.dataDir) / "prefs.sqlite").string();
}

}  // namespace

Preferences::Preferences(Engine& engine) : PreferenceStore(storePath(engine.options())) {
    // Captures the engine by reference, so the engine must outlive this store.
    setWriteListener([&engine](std::string_view key, std::string_view value) {
        if (engine.trace().enabled())
            engine.trace().event("pref_written", {{"key", std::string(key)}, {"value", std::string(value)}});
    });
}

}  // namespace eng
