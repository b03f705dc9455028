#pragma once

// The three ways a level is played, as the stored "Mode" says.

namespace eng {
class PreferenceStore;
}

enum class PlayMode { Single, FreeRun, Network };

// Absent or "" reads as timed play; a text the game does not know also does, with a log line.
PlayMode storedPlayMode(const eng::PreferenceStore& prefs);
void storePlayMode(eng::PreferenceStore& prefs, PlayMode mode);
