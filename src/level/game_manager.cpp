/*
 * Runs a level from creation to finish. awake() publishes the shared instance, repairs scene data
 * and hands networked levels over; start() loads the best time and chooses between free run and
 * timed play. GameStart() starts the clock, which lives in the UIController, and GameEnd() reads
 * it back to rate and store the run. The flags m_started and m_finished guard that order: a timed
 * finish needs a start, and a second finish is ignored. Best times go through storeIfBetter(),
 * which compares them with the preferences first.
 */
#include "level/game_manager.hpp"

#include <cmath>
#include <cstdint>

#include "level/kill_zone.hpp"
#include "level/play_mode.hpp"
#include "level/run_events.hpp"
#include "level/ui_controller.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/motor.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/game_services.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

Handle<GameManager> GameManager::instance;

namespace {

void warnAbout(const Component& c, const std::string& what) {
    Log::warn("level", "GameManager on '" + c.gameObject().path() + "': " + what);
}

}  // namespace

void GameManager::fields(Fields& f) {
    f("levelName", levelName);
    f("leveltime", leveltime);
    f("leveltimes", leveltimes);
    f("levelMinute", levelMinute);
    f("levelSecond", levelSecond);
    f("delivery", delivery);
    f("tutorial", tutorial);
    f("minutes", minutes);
    f("seconds", seconds);
    f("time", time);
    f("finalSeconds", finalSeconds);
    f("finalMinutes", finalMinutes);
    f("achievID", achievID);
    f("leaderID", leaderID);
    f("freeRunMode", freeRunMode);
    f("triggers", triggers);
    f("killzone", killzone);
    f("spawnPosition", spawnPosition);
    f("player", player);
    f("playerUI", playerUI);
    f("starNumber", starNumber);
}

void GameManager::methods(Methods& m) {
    m("GameStart", &GameManager::GameStart);
    m("GameEnd", &GameManager::GameEnd);
    m("AddPlayerExtraTime", &GameManager::AddPlayerExtraTime);
    m("GiveExtraStar", &GameManager::GiveExtraStar);
    m("GameEndReward", &GameManager::GameEndReward);
    m("GetAcvhiev", &GameManager::GetAcvhiev);
    m("SendResultToLeaderBoard", &GameManager::SendResultToLeaderBoard);
}

void GameManager::awake() {
    instance.reset(this);
    // Must come before anything reads the star limits or the spawn position, since it pads the
    // first and fills in the second.
    checkSceneData();
    if (storedPlayMode(engine().service<eng::Preferences>()) == PlayMode::Network) networkSetUp();
}

// Bad scene data is reported once, at creation, and the level plays what it can.
void GameManager::checkSceneData() {
    // Lists of another length are cut or padded with zeros, so {1, 2} becomes {1, 2, 0}.
    // starLimits() and GiveExtraStar() index up to 2 without checking and rely on this.
    levelMinute.resize(3, 0.f);
    levelSecond.resize(3, 0.f);
    if (levelName.empty()) warnAbout(*this, "no levelName: completion is stored under \"\"");
    // A tutorial keeps no best time by design, so it needs no keys for one.
    if (!tutorial && (leveltime.empty() || leveltimes.empty()))
        warnAbout(*this, "no best-time keys: best times are not kept");
    for (std::size_t i = 0; i < killzone.size(); ++i)
        if (!killzone[i]) warnAbout(*this, "killzone[" + std::to_string(i) + "] is empty; skipped");
    GameObject* p = player.get();
    if (!p) warnAbout(*this, "no player set: nothing is held back or respawned by the manager");
    // Only x is tested: an untouched spawnPosition holds kUnset, far below any real coordinate.
    if (spawnPosition.x <= kUnset) {
        spawnPosition = p ? p->transform().position() : Vec3(0.f);
        warnAbout(*this, "no spawnPosition: a falling player goes back to " +
                             std::string(p ? "where the player starts" : "the origin"));
    }
}

// Hands the level to the NetworkGameManager component on the same object. The kill zones get the
// free-run flag, though freeRunMode itself stays as it was.
void GameManager::networkSetUp() {
    if (GameObject* p = player.get()) p->setActive(false);
    if (GameObject* ui = playerUI.get()) scene().destroy(*ui);
    if (GameObject* t = triggers.get()) t->setActive(true);
    for (auto& k : killzone)
        if (KillZone* z = k.get()) z->isFreeRun = true;
    if (Component* network = gameObject().getComponent("NetworkGameManager"))
        network->setEnabled(true);
    else
        warnAbout(*this, "networked play, but no NetworkGameManager beside it runs the level");
    // Disabling does not clear `instance`, so checkpoints and respawns still reach this manager.
    setEnabled(false);
}

void GameManager::start() {
    loadBestTime();
    PreferenceStore& prefs = engine().service<eng::Preferences>();
    // A level whose free-run flag has never been stored is played as a free run first, whatever
    // mode was chosen. GameEnd() writes the flag at the end of a free run, and from then on the
    // stored mode decides.
    if (!prefs.hasKey(prefkeys::freeRunFlag(levelName))) {
        storePlayMode(prefs, PlayMode::FreeRun);
        freeRunSetUp();
    }
    if (storedPlayMode(prefs) == PlayMode::FreeRun) freeRunSetUp();
    if (GameObject* t = triggers.get()) t->setActive(true);
    _uiController = UIController::Instance;
    if (!_uiController) warnAbout(*this, "no UIController in the scene: no clock, no end window");
    // A delivery score is the time left on the clock, so the leaderboard has to rank larger values
    // first.
    if (delivery) GameServices::of(engine()).setScoreOrder(leaderID, ScoreOrder::LargerIsBetter);
    engine().trace().event("level_start", {{"level", levelName}, {"freerun", freeRunMode}});
}

// Clears the way for play without a clock: with freeRunMode set, timedRun() is false and GameEnd()
// takes its free-run branch.
void GameManager::freeRunSetUp() {
    for (auto& k : killzone)
        if (KillZone* z = k.get()) z->isFreeRun = true;
    if (UIController* ui = UIController::Instance.get()) ui->FreeRunMode();
    freeRunMode = true;
}

// A stored value is usable when it is a float that could be a time.
bool GameManager::readStoredTime(LevelTime& out) const {
    const PreferenceStore& prefs = engine().service<eng::Preferences>();
    // A missing key is an ordinary case and stays silent; a value of the wrong type, a negative
    // one or a non-finite one is logged and set to 0.
    auto read = [&](const std::string& key, float& value) {
        if (key.empty() || !prefs.hasKey(key)) return false;
        value = prefs.getFloat(key);
        if (prefs.typeOf(key) == PreferenceStore::Type::Float && std::isfinite(value) && value >= 0.f)
            return true;
        Log::warn("level", "stored best time '" + key + "' is not a time; the next finish replaces it");
        value = 0.f;
        return false;
    };
    // Both reads run before the results are combined, so a bad minutes value does not hide a bad
    // seconds value. Only a complete pair counts, but `out` may still hold the good half when the
    // result is false.
    const bool m = read(leveltime, out.minutes);
    const bool s = read(leveltimes, out.seconds);
    if (m != s && (prefs.hasKey(leveltime) || prefs.hasKey(leveltimes)))
        Log::warn("level",
                  "best time of '" + levelName + "' is only half stored; the next finish replaces it");
    return m && s;
}

// finalMinutes and finalSeconds mean something only when hasBestTime() is true, since a
// half-stored time can fill one of them.
void GameManager::loadBestTime() {
    LevelTime best;
    m_hasBest = readStoredTime(best);
    finalMinutes = best.minutes;
    finalSeconds = best.seconds;
}

StarLimits GameManager::starLimits() const {
    return {{levelMinute[0], levelSecond[0]}, {levelMinute[1], levelSecond[1]}};
}

// Falls back to the current shared instance, which covers calls made before start() has filled
// _uiController or after that controller is gone.
UIController* GameManager::hud() const {
    if (UIController* ui = _uiController.get()) return ui;
    return UIController::Instance.get();
}

void GameManager::GameStart() {
    // Set even without a HUD, and before timedRun() is asked below, which needs it to be true.
    m_started = true;
    UIController* ui = hud();
    if (!ui) return;
    if (delivery)
        ui->DeliveryStart(time);
    else
        ui->StartGame();
    if (timedRun()) engine().service<RunEvents>().started(*this);
}

// Includes the HUD check, so callers may use the clock without testing for null after a true
// result. It stays true after the finish, which GameEnd() relies on to report the finished run;
// checkpointReached() therefore tests m_finished itself.
bool GameManager::timedRun() const {
    return m_started && !freeRunMode && !tutorial && !delivery && hud();
}

void GameManager::checkpointReached(const std::string& checkpoint) {
    if (timedRun() && !m_finished) engine().service<RunEvents>().checkpoint(checkpoint, hud()->time);
}

void GameManager::storeTime(LevelTime t) {
    if (leveltime.empty() || leveltimes.empty()) return;
    engine().service<eng::Preferences>().setFloat(leveltime, t.minutes);
    engine().service<eng::Preferences>().setFloat(leveltimes, t.seconds);
}

// Reads the preferences again instead of using the values loaded at start, because this run may
// already have stored a time, as when GiveExtraStar() follows GameEnd(). The delivery flag goes to
// the comparison because there more time left is better. An equal time is written again.
void GameManager::storeIfBetter(LevelTime run) {
    LevelTime best;
    const bool stored = readStoredTime(best);
    const bool write = !stored || betterOrEqual(run, best, delivery);
    if (write) storeTime(run);
    engine().trace().event(
        "best_time", {{"minutes", double(run.minutes)}, {"seconds", double(run.seconds)}, {"stored", write}});
}

void GameManager::GameEnd() {
    if (m_finished) return;  // two finish volumes touched in one step: one finish
    UIController* ui = hud();
    // Free runs and tutorials pass this check, as they need no clock reading.
    if (!freeRunMode && !tutorial && !ui) {
        // Finished, but with no clock there is no time to rate or store.
        warnAbout(*this, "finish without a clock: completion stored, no time");
        engine().service<eng::Preferences>().setInt(levelName, 1);
        m_finished = true;
        return;
    }
    // m_finished stays false here, so a finish reached after the start still counts.
    if (!freeRunMode && !tutorial && !m_started) {
        warnAbout(*this, "finish reached before the start; ignored");
        return;
    }
    m_finished = true;
    engine().time().setPaused(true);
    PreferenceStore& prefs = engine().service<eng::Preferences>();
    // A free run sets only its own flag and leaves the completion flag, the stars and the best
    // time untouched.
    if (freeRunMode) {
        prefs.setInt(prefkeys::freeRunFlag(levelName), 1);
        engine().trace().event("level_finished", {{"level", levelName}, {"freerun", true}});
        if (ui) ui->FreeRunEnd();
        return;
    }
    prefs.setInt(levelName, 1);
    if (tutorial) {
        starNumber = 3;
    } else {
        // `ui` cannot be null here: the timed case without a HUD has already returned above.
        minutes = ui->minutes;
        seconds = ui->seconds;
        // Delivery levels rate what is left on the clock, the others what has been used, both
        // against the same two limits.
        starNumber = delivery ? rateTimeLeft({minutes, seconds}, starLimits())
                              : rateStars({minutes, seconds}, starLimits());
        storeIfBetter({minutes, seconds});
    }
    // Needs no null test of its own, because timedRun() is false without a HUD.
    if (timedRun()) engine().service<RunEvents>().finished(*this, ui->time);
    engine().trace().event("level_finished", {{"level", levelName},
                                              {"minutes", double(minutes)},
                                              {"seconds", double(seconds)},
                                              {"stars", std::int64_t(starNumber)}});
    if (ui) {
        ui->starsCount = starNumber;
        ui->LevelEnd();
    }
}

void GameManager::AddPlayerExtraTime() {
    if (UIController* ui = hud()) ui->AddExtraTime();
}

// Stores a time that matches one star more than the run earned. From two stars it is the third
// entry of the limits; from one star it is the two-star limit's minutes with zero seconds, so a
// limit of 2:30 gives 2:00. With any other count nothing is stored.
void GameManager::GiveExtraStar() {
    LevelTime earned;
    if (starNumber == 2)
        earned = {levelMinute[2], levelSecond[2]};
    else if (starNumber == 1)
        earned = {levelMinute[1], 0.f};
    else
        return;
    // The star is a reward, never a loss: a better time already stored stays.
    storeIfBetter(earned);
}

// Setting m_finished makes a later GameEnd() return at once.
void GameManager::GameEndReward() {
    m_finished = true;
    engine().service<eng::Preferences>().setInt(levelName, 1);
    UIController* ui = hud();
    if (ui) ui->starsCount = 3;
    // A nominal time of one second, passed through the comparison rather than written directly.
    storeIfBetter({0.f, 1.f});
    if (ui) ui->LevelEnd();
}

void GameManager::GetAcvhiev() {
    GameServices& services = GameServices::of(engine());
    // While signed out the report is dropped, not queued here.
    if (services.signedIn()) services.reportProgress(achievID, 100.0);
}

// The run's time in milliseconds: the finishing time, or in a delivery level the time left.
void GameManager::SendResultToLeaderBoard() {
    GameServices& services = GameServices::of(engine());
    if (!services.signedIn()) return;
    if (!m_finished || freeRunMode || tutorial) {
        warnAbout(*this, "no timed finish yet: nothing to report to the leaderboard");
        return;
    }
    const double run = LevelTime{minutes, seconds}.totalSeconds();
    // The fraction below a millisecond is cut off, not rounded: 62.5 seconds is sent as 62500.
    services.reportScore(std::int64_t(std::trunc(run * 1000.0)), leaderID);
}

// Uses spawnPosition as it stands now, so the last checkpoint taken decides. An object without a
// motor is only moved.
void GameManager::respawn(GameObject& object) const {
    object.transform().setPosition(spawnPosition);
    // A fall caught by a kill zone must not land as a fall at the respawn point.
    if (auto* motor = object.getComponent<FPMotor>()) motor->stop();
}
