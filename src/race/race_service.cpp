/*
 * Follows one timed run from start to finish and turns it into a replay. runStarted resets the
 * run's counters and lists and loads the stored best run, which checkpointPassed compares with and
 * the ghost may follow. endFrame samples the player's track while m_running is set, and
 * runFinished packs track, splits and recorded input into one Replay. The handlers for
 * checkpoints, frame ends and finishes return at once unless a run is on, so runStarted has to
 * come first. Files are written only while saving is on and the input recording was not truncated.
 */
#include "race/race_service.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "level/game_manager.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/log.hpp"
#include "platform/core/paths.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/body_animator.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "race/build_id.hpp"
#include "race/ghost.hpp"
#include "services/pref_keys.hpp"

namespace race {

namespace {

// Track points every other frame: smooth enough for a ghost once interpolated.
constexpr int kTrackEveryFrames = 2;

// Hexadecimal notation keeps the exact value, where a short decimal would round it; 0.5 can be
// written as 0x1p-1.
std::string hexFloat(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", double(v));
    return buf;
}

// Map and variant names become file names: anything but letters, digits, '-' and '_' is
// replaced.
std::string fileSafe(const std::string& name) {
    // "Level 1/b" becomes "Level_1_b". Different names can give the same file name ("a b" and
    // "a_b"), which is why readBest compares the map and variant stored inside the file.
    std::string out;
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return out.empty() ? "_" : out;
}

}  // namespace

// A scene file that can't be read gives "none", the same word writeReplay puts for an empty hash,
// so the map line still has its second word.
std::string mapHash(eng::Engine& engine, const std::string& map) {
    std::string error;
    auto text = eng::readSmallFile(engine.scenes().scenePath(map), Replay::kMaxFileBytes, error);
    return text ? contentHash(*text) : std::string("none");
}

const std::vector<std::string>& RaceService::movementSettings() {
    static const std::vector<std::string> keys{std::string(prefkeys::kController)};
    return keys;
}

// Registering with RunEvents is what makes the run handlers below get called.
RaceService::RaceService(eng::Engine& engine) : m_engine(engine) {
    m_folder =
        (engine.options().dataDir.empty() ? eng::defaultDataDir() : engine.options().dataDir) + "/replays";
    engine.service<RunEvents>().add(*this);
}

// fileSafe leaves no slash or dot in either name, so the path stays directly inside m_folder.
std::string RaceService::bestRunPath(const std::string& map, const std::string& variant) const {
    return m_folder + "/best-" + fileSafe(map) + "-" + fileSafe(variant) + ".replay";
}

std::string RaceService::lastRunPath(const std::string& map, const std::string& variant) const {
    return m_folder + "/last-" + fileSafe(map) + "-" + fileSafe(variant) + ".replay";
}

std::string RaceService::currentVariant() const {
    eng::GameObject* player = m_engine.scene().findWithTag("Player");
    if (!player) return "none";
    return player->getComponent("ac_FPParkourMobile") ? "touch" : "keyboard";
}

// Scaled engine time since runStarted; 0 when no run is on.
double RaceService::runTime() const {
    return m_running ? m_engine.time().time() - m_goTime : 0.0;
}

// Points into a member, so the result holds only until the override is set again or runStarted
// reads the best run anew.
const Replay* RaceService::ghostRun() const {
    if (m_ghostOverride) return &*m_ghostOverride;
    return m_best ? &*m_best : nullptr;
}

// A missing file is the normal first-run case and stays silent; an unreadable or mismatched one is
// logged. Each gives nullopt, which makes runFinished count the next complete run as the best.
std::optional<Replay> RaceService::readBest(const std::string& map, const std::string& variant) const {
    const std::string path = bestRunPath(map, variant);
    // With an error code exists() reports failure as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    ReplayRead read = loadReplay(path);
    if (!read.replay) {
        eng::Log::warn("race", read.error + "; the next finish replaces this best run");
        return std::nullopt;
    }
    if (read.replay->map != map || read.replay->variant != variant) {
        eng::Log::warn("race", path + ": holds a run of " + read.replay->map + " (" + read.replay->variant +
                                   "); the next finish replaces it");
        return std::nullopt;
    }
    return read.replay;
}

// The order matters: m_map and m_variant must be set before readBest uses them, and m_best before
// ghostRun looks at it.
void RaceService::runStarted(GameManager&) {
    m_running = true;
    m_goTime = m_engine.time().time();
    m_lastSplitTime = 0;
    m_splits.clear();
    m_track.clear();
    m_finished.reset();
    m_newBest = false;
    m_frame = 0;
    m_map = m_engine.scenes().currentName();
    m_variant = currentVariant();
    m_player.reset(m_engine.scene().findWithTag("Player"));
    m_best = readBest(m_map, m_variant);
    // Not while a replay is checked: the run must be the one recorded, with nothing added.
    if (!saving || !ghostEnabled(m_engine)) return;
    // readBest has already matched the best run to this map and variant, so the mismatch below can
    // only come from an override.
    const Replay* ghost = ghostRun();
    if (!ghost) return;
    if (ghost->map != m_map || ghost->variant != m_variant) {
        eng::Log::warn("race", "the ghost's run is of " + ghost->map + " (" + ghost->variant +
                                   " player), not of " + m_map + " (" + m_variant + "): no ghost");
        return;
    }
    m_ghost.reset(spawnGhost(m_engine, *ghost));
}

void RaceService::checkpointPassed(const std::string& checkpoint, float clock) {
    if (!m_running) return;
    // Negative means faster: 12.5 against the best run's 13.0 gives -0.5. The first split of that
    // name in the best run counts, and without one the difference stays empty.
    SplitResult s{checkpoint, clock, std::nullopt};
    if (m_best)
        for (const Split& b : m_best->splits)
            if (b.checkpoint == checkpoint) {
                s.difference = clock - b.clock;
                break;
            }
    m_splits.push_back(std::move(s));
    m_lastSplitTime = m_engine.time().time();
}

void RaceService::endFrame() {
    if (!m_running) return;
    eng::GameObject* p = m_player.get();
    // The counter moves only while the player exists, so its frames 0, 2, 4 and so on are sampled.
    if (!p || m_frame++ % kTrackEveryFrames != 0) return;
    // The same limit parse puts on track points, so a long run's track can still be read back.
    if (m_track.size() >= eng::InputRecording::kMaxFrames) return;
    // Without a body animator the move keeps its defaults: grounded and standing still.
    TrackPoint point{float(runTime()), p->transform().position(), p->transform().eulerAngles().y, {}};
    // The moves as the player's body animator gave them to the body this frame.
    if (const eng::BodyAnimator* body = p->getComponentInChildren<eng::BodyAnimator>())
        if (const eng::Animator* a = body->animator()) point.move = readMoveState(*a);
    m_track.push_back(point);
}

// Abandons a run in progress: later checkpoints and finishes are ignored until the next
// runStarted. The last finished replay stays available.
void RaceService::sceneCleared() {
    m_running = false;
    m_player.reset();
}

// Copies the splits and track instead of moving them, so splits() still answers after the finish.
Replay RaceService::makeReplay(GameManager& manager, float clock) const {
    Replay r;
    r.build = std::string(buildId());
    r.map = m_map;
    r.mapHash = mapHash(m_engine, m_map);
    r.variant = m_variant;
    const eng::PreferenceStore& prefs = m_engine.service<eng::Preferences>();
    r.settings.push_back({'s', std::string(prefkeys::kMode), std::string(prefkeys::kModeSingle)});
    r.settings.push_back({'i', prefkeys::freeRunFlag(manager.levelName), "1"});
    for (const std::string& key : movementSettings()) {
        switch (prefs.typeOf(key)) {
            case eng::PreferenceStore::Type::Int:
                r.settings.push_back({'i', key, std::to_string(prefs.getInt(key))});
                break;
            case eng::PreferenceStore::Type::Float:
                r.settings.push_back({'f', key, hexFloat(prefs.getFloat(key))});
                break;
            case eng::PreferenceStore::Type::String:
                r.settings.push_back({'s', key, prefs.getString(key)});
                break;
            // A preference that was never set adds no setting to the replay.
            case eng::PreferenceStore::Type::None:
                break;
        }
    }
    r.input = m_engine.service<eng::Input>().recording();
    // The finish came in this frame's fixed steps, which the frame's delta decided: the frame
    // is kept too, with no input of its own (it is sampled after the steps).
    r.finishFrame = std::int64_t(r.input.frames.size());
    // After 600 recorded frames finishFrame is 600 and this push makes 601, so the index lies
    // inside the list, as parse demands.
    eng::InputFrame last;
    last.delta = m_engine.time().frameDelta();
    r.input.frames.push_back(std::move(last));
    r.finishClock = clock;
    r.minutes = manager.minutes;
    r.seconds = manager.seconds;
    for (const SplitResult& s : m_splits)
        r.splits.push_back({s.checkpoint, s.clock});
    r.track = m_track;
    return r;
}

void RaceService::runFinished(GameManager& manager, float clock) {
    if (!m_running) return;
    // Cleared first, so a second finish of the same run does nothing.
    m_running = false;
    Replay run = makeReplay(manager, clock);
    // Such a run can still be read through finished(), but m_newBest stays false and no file is
    // written.
    if (run.input.truncated) {
        eng::Log::warn("race", "the run was longer than a replay holds; it is not kept");
        m_finished = std::move(run);
        return;
    }
    // A tie keeps the older best run. The comparison must come before the move below empties run.
    m_newBest = !m_best || run.totalSeconds() < m_best->totalSeconds();
    m_finished = std::move(run);
    m_engine.trace().event("run_recorded", {{"frames", std::int64_t(m_finished->input.frames.size())},
                                            {"finish_frame", m_finished->finishFrame},
                                            {"new_best", m_newBest}});
    if (saving) keep(*m_finished);
}

// The text is made once and serves both files. An empty string from the write means success, and a
// failed last-run write doesn't stop the best run from being written.
void RaceService::keep(const Replay& replay) {
    const std::string text = writeReplay(replay);
    if (std::string e = eng::writeFileAtomically(lastRunPath(replay.map, replay.variant), text); !e.empty())
        eng::Log::error("race", "the run's replay is not kept: " + e);
    if (!m_newBest) return;
    if (std::string e = eng::writeFileAtomically(bestRunPath(replay.map, replay.variant), text); !e.empty())
        eng::Log::error("race", "the new best run is not kept: " + e);
}

}  // namespace race
