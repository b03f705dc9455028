#pragma once

// The preference store as an engine service, like input or audio: opened on first use,
// `engine.service<eng::Preferences>().getFloat("sound")`. The file is prefs.sqlite in the
// engine's data folder, or memory only with EngineOptions::memoryPrefs. Every write is also a
// "pref_written" trace event.

#include "platform/prefs/preference_store.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

class Preferences final : public Subsystem, public PreferenceStore {
  public:
    explicit Preferences(Engine& engine);
};

}  // namespace eng
