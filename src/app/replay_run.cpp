/*
 * Plays a recorded run again and compares its finish with the recorded one. startReplay prepares
 * an engine, turning the replay away when the build, the map or the player does not match, and
 * leaves the frames to its caller. checkReplay is such a caller: it steps an engine of its own
 * through the recorded frame times and judges the result. raceGhostFile accepts a ghost only after
 * that check.
 */
#include "app/replay_run.hpp"

#include "app/services.hpp"
#include "courses/map_loader.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"
#include "race/build_id.hpp"
#include "race/race_service.hpp"

namespace app {

namespace {

ReplayCheck refuse(std::string message) {
    ReplayCheck c;
    c.outcome = ReplayCheck::Outcome::Refused;
    c.message = std::move(message);
    return c;
}

std::string describe(std::int64_t frame, float minutes, float seconds) {
    // The stored time is split in two and joined again here: 1 minute and 12.5 seconds become
    // 72.5.
    return "frame " + std::to_string(frame) + ", " + race::formatRunTime(minutes * 60.f + seconds);
}

void applySettings(eng::PreferenceStore& prefs, const race::Replay& replay) {
    for (const race::Setting& s : replay.settings) {
        // Values are kept as text and the type letter picks the setter; a letter other than 'i' or
        // 'f' means a string.
        if (s.type == 'i')
            prefs.setInt(s.key, std::stoi(s.value));
        else if (s.type == 'f')
            prefs.setFloat(s.key, std::stof(s.value));
        else
            prefs.setString(s.key, s.value);
    }
}

std::string otherBuild(const race::Replay& replay, const std::string& origin) {
    return origin + ": recorded by build " + replay.build + ", this is build " +
           std::string(race::buildId()) + ": a replay plays only in the build that recorded it";
}

}  // namespace

std::string startReplay(eng::Engine& engine, const race::Replay& replay, const std::string& origin) {
    if (replay.build != race::buildId()) return otherBuild(replay, origin);
    auto& race = engine.service<race::RaceService>();
    // Switched off before anything is played, so the repeated run is not stored as a new one.
    race.saving = false;
    if (engine.scenes().read(replay.map) == nullptr)
        return origin + ": its map '" + replay.map + "' is not in this game";
    // The same input on a changed map would lead somewhere else, so a different hash is refused
    // before any state is altered by the settings, clock or input.
    if (race::mapHash(engine, replay.map) != replay.mapHash)
        return origin + ": the map '" + replay.map + "' has changed since this run was recorded";
    applySettings(engine.service<eng::Preferences>(), replay);

    // Settings, clock and input are all in place before the map loads, so its objects already find
    // the recorded state when they start.
    engine.time().restore(replay.input.start);
    auto& input = engine.service<eng::Input>();
    input.play(replay.input);
    // The map with the player the run was made with, as the game can load either on any map.
    const courses::PlayerVariant player = replay.variant == "keyboard" ? courses::PlayerVariant::Keyboard
                                          : replay.variant == "touch"  ? courses::PlayerVariant::Touch
                                                                       : courses::PlayerVariant::AsTheMapSays;
    if (!courses::loadMap(engine, replay.map, player))
        return origin + ": its map '" + replay.map + "' does not load";
    // Can only be asked once the map is loaded: with AsTheMapSays the map chooses the player,
    // which may not be the one recorded.
    if (race.currentVariant() != replay.variant)
        return origin + ": recorded with the " + replay.variant + " player, and '" + replay.map +
               "' has the " + race.currentVariant() + " player";

    return {};
}

ReplayCheck checkReplayFile(const std::string& path, const std::string& assetsDir) {
    race::ReplayRead read = race::loadReplay(path);
    if (!read.replay) return refuse(read.error);
    return checkReplay(*read.replay, path, assetsDir);
}

ReplayCheck checkReplay(const race::Replay& replay, const std::string& origin, const std::string& assetsDir) {
    // Tested here as well as in startReplay, so a replay from another build is turned away before
    // an engine is set up for it.
    if (replay.build != race::buildId()) return refuse(otherBuild(replay, origin));
    eng::EngineOptions options;
    // startReplay writes the recorded settings into the preferences; in memory they leave the
    // player's own alone.
    options.memoryPrefs = true;
    options.assetsDir = assetsDir;
    eng::Engine engine(options);
    installServices(engine, /*headless=*/true);
    auto& race = engine.service<race::RaceService>();
    if (std::string why = startReplay(engine, replay, origin); !why.empty()) return refuse(why);

    for (const eng::InputFrame& f : replay.input.frames) {
        // Each step uses the recorded delta, not a fixed one, because the run only repeats with
        // the same time steps. Playing stops at the finish; if the recorded frames run out first,
        // the replay has diverged.
        engine.frame(f.delta);
        if (race.finished()) break;
    }
    ReplayCheck c;
    const std::string recorded = describe(replay.finishFrame, replay.minutes, replay.seconds);
    // finishFrame keeps its -1 here, as there is no played finish to report.
    if (!race.finished()) {
        c.outcome = ReplayCheck::Outcome::Diverged;
        c.message =
            origin + ": diverges: recorded finish at " + recorded + ", but the played run did not finish";
        return c;
    }
    const race::Replay& played = *race.finished();
    c.finishFrame = played.finishFrame;
    c.minutes = played.minutes;
    c.seconds = played.seconds;
    const std::string got = describe(played.finishFrame, played.minutes, played.seconds);
    // An exact comparison with no tolerance: the right frame with a time off by a thousandth of a
    // second still counts as diverged.
    if (played.finishFrame == replay.finishFrame && played.minutes == replay.minutes &&
        played.seconds == replay.seconds) {
        c.outcome = ReplayCheck::Outcome::Same;
        c.message = origin + ": finish at " + got + " (" + replay.map + ", " + replay.variant +
                    " player), as recorded";
    } else {
        c.outcome = ReplayCheck::Outcome::Diverged;
        c.message = origin + ": diverges: recorded finish at " + recorded + ", played finish at " + got;
    }
    return c;
}

bool raceGhostFile(eng::Engine& engine, const std::string& path) {
    race::ReplayRead read = race::loadReplay(path);
    if (!read.replay) {
        eng::Log::error("app", "no ghost: " + read.error);
        return false;
    }
    // The check runs in a second engine on the same assets folder, so the engine passed in is not
    // stepped or changed by it.
    const ReplayCheck check = checkReplay(*read.replay, path, engine.options().assetsDir);
    if (!check.same()) {
        eng::Log::error("app", "no ghost: " + check.message);
        return false;
    }
    // The replay is moved out only now, since the check above still read it.
    engine.service<race::RaceService>().setGhostOverride(std::move(read.replay));
    eng::Log::info("app", "racing the ghost of " + path);
    return true;
}

}  // namespace app
