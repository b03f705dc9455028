#pragma once

// Timed runs of the rooftops level for the replay, split and ghost tests: the level copied into
// an assets folder of its own, and a run from one of the level's scripted timelines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/services.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene_manager.hpp"
#include "race/race_service.hpp"
#include "support/world.hpp"

namespace racetest {

using namespace eng;

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A changed replay given a fresh checksum, as a hand editor who knew the format would.
inline std::string reseal(std::string text) {
    const std::size_t end = text.rfind("\nend ");
    text.resize(end + 1);
    return text + "end " + race::contentHash(text) + "\n";
}

inline std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A small course: the first half of level1, its finish moved to just past the second
// checkpoint, in an assets folder of its own (sharing the real prefabs); its player swapped for
// the keyboard-and-mouse one when asked.
struct Course {
    test::TempDir assets;
    explicit Course(bool basePlayer) {
        std::filesystem::create_directories(assets.file("scenes"));
        for (const auto& entry : std::filesystem::directory_iterator(PARKOUR_ASSETS_DIR))
            if (entry.path().filename() != "scenes")
                std::filesystem::create_symlink(entry.path(), assets.file(entry.path().filename().string()));
        std::filesystem::copy_file(std::string(PARKOUR_ASSETS_DIR) + "/scenes/build.json",
                                   assets.file("scenes/build.json"));
        std::string level = slurp(std::string(PARKOUR_ASSETS_DIR) + "/scenes/level1.json");
        level = replaceFirst(level, "{\"name\": \"Finish\", \"layer\": 2, \"position\": [0.0, 23.3, 233.0]",
                             "{\"name\": \"Finish\", \"layer\": 2, \"position\": [0.0, 19.5, 106.0]");
        if (basePlayer)
            level = replaceFirst(level, "{\"prefab\": \"ParkourPlayer\", \"name\": \"Player\"",
                                 "{\"prefab\": \"ParkourPlayerBase\", \"name\": \"Player\"");
        assets.write("scenes/level1.json", level);
    }
};

// A timed run of level1 from a timeline of the level's tests (changed by `edit` when given);
// the service writes its replay.
struct RecordedRun {
    test::World world;
    race::RaceService& race;
    RecordedRun(const std::string& assetsDir, const std::string& folder, const char* timeline,
                bool play = true, const std::function<void(std::vector<ScriptedAction>&)>& edit = {})
        : world(EngineOptions{.assetsDir = assetsDir, .memoryPrefs = true}),
          race(world.engine().service<race::RaceService>()) {
        app::installServices(world.engine(), true);
        race.setFolder(folder);
        world.engine().service<eng::Preferences>().setString("Mode", "single");
        world.engine().service<eng::Preferences>().setInt("ChRoof", 1);
        InputTimeline t = loadInputTimeline(std::string(PARKOUR_LEVEL_RUNS) + "/" + timeline);
        EXPECT_TRUE(t.ok());
        if (edit) edit(t.actions);
        world.engine().service<Input>().scripted().schedule(t.actions);
        EXPECT_TRUE(world.engine().scenes().loadNow("level1"));
        if (play)
            for (int i = 0; i < 60 * 60 && !race.finished(); ++i)
                world.frames(1);
    }
};

}  // namespace racetest
