/*
 * Runs the main menu around one number, `currentState`, the 1-based position of the centred box.
 * MoveLeft and MoveRight shift the boxes and this number together, while the box arriving in the
 * centre sets `loadlevel`, which LoadScene then starts. Stars and locks come from the preferences:
 * UpdateStars reads them into `m_progress` and `opened`, and OpenMaps must follow it to lift the
 * locks on screen. `loading` and `once` keep a level load and the unlock tip from being started
 * twice, and `runMode` mirrors the game mode stored in the preferences.
 */
#include "menu/menu_logic.hpp"

#include <cmath>
#include <filesystem>

#include "level/checkpoint_button.hpp"
#include "menu/menu_button.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/tween.hpp"
#include "services/links.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

// Field names for `opened`, in the same order: entry i belongs to boxes[6 + i], so entry 0 is
// boxes[6] and entry 10 is boxes[16].
constexpr const char* kUnlockNames[11] = {"officeOpen",    "nightOpen",    "streetOpen",  "chamberOpen",
                                          "storageOpen",   "streets2Open", "parkingOpen", "skyOpen",
                                          "constractOpen", "escapeOpen",   "deliveryOpen"};

void toggleTweenOf(GameObject* object) {
    if (!object) return;
    if (Tween* t = object->getComponent<Tween>()) t->toggle();
}

void setShown(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->setActive(on);
}

// "m:ss" with the seconds rounded to whole ones (59.6 s carries into the next minute).
std::string bestTimeText(float minutes, float seconds) {
    // Rounding the total, not just the seconds, prevents a text like "1:60": 1 minute and 59.6
    // seconds make 119.6, rounded to 120, shown as "2:00". A negative total is shown as "0:00".
    long total = std::lround(double(minutes) * 60.0 + double(seconds));
    if (total < 0) total = 0;
    const long m = total / 60, s = total % 60;
    return std::to_string(m) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

void MenuLogic::fields(Fields& f) {
    f("loadlevel", loadlevel);
    f("boxes", boxes);
    f("levelsText", levelsText);
    f("intoStars", intoStars);
    f("areaStars", areaStars);
    f("zoneStars", zoneStars);
    f("towersStar", towersStar);
    f("l1stars", l1stars);
    f("officeStars", officeStars);
    f("sunsetStars", sunsetStars);
    f("streetStars", streetStars);
    f("chamberStars", chamberStars);
    f("storageStars", storageStars);
    f("street2Stars", street2Stars);
    f("parkingStars", parkingStars);
    f("skySkaperStars", skySkaperStars);
    f("constructionStars", constructionStars);
    f("escapeStars", escapeStars);
    f("deliveryStars", deliveryStars);
    f("endScreen", endScreen);
    f("langChoose", langChoose);
    f("freeRunBtn", freeRunBtn);
    f("times", times);
    f("freeRunText", freeRunText);
    f("tip", tip);
    f("onCheckpoint", onCheckpoint);
    f("notBuilt", notBuilt);
    f("loadingScreen", loadingScreen);
    f("overlays", overlays);
    f("runMode", runMode);
    f("once", once);
    f("loading", loading);
    f("currentState", currentState);
    for (std::size_t i = 0; i < opened.size(); ++i)
        f(kUnlockNames[i], opened[i]);
}

void MenuLogic::methods(Methods& m) {
    m("MoveLeft", &MenuLogic::MoveLeft);
    m("MoveRight", &MenuLogic::MoveRight);
    m("ChangeGameMode", &MenuLogic::ChangeGameMode);
    m("LoadScene", &MenuLogic::LoadScene);
    m("HideBtn", &MenuLogic::HideBtn);
    m("UpdateStars", &MenuLogic::UpdateStars);
    m("OpenMaps", &MenuLogic::OpenMaps);
    m("OpenAllLevels", &MenuLogic::OpenAllLevels);
    m("OpenGpLeaderboard", &MenuLogic::OpenGpLeaderboard);
    m("Review", &MenuLogic::Review);
    m("OpenVK", &MenuLogic::OpenVK);
    m("OpenFB", &MenuLogic::OpenFB);
    m("OpenTW", &MenuLogic::OpenTW);
}

void MenuLogic::awake() {
    // A menu aims at nothing: no crosshair over the skin shop's stage.
    if (auto* renderer = engine().findService<Renderer>()) {
        // Saved before it is switched off, because onDestroy puts this value back when the menu
        // goes away.
        m_rendererCrosshair = renderer->settings().crosshair;
        renderer->settings().crosshair = false;
    }
    auto& quality = engine().service<QualitySettings>();
    quality.antiAliasing = 0;
    quality.vSyncCount = 0;
    quality.targetFrameRate = 60;
    PreferenceStore& prefs = engine().service<Preferences>();
    // The key is written by Localize::StartTutorial, so the language screen keeps appearing until
    // the player has continued past it.
    if (!prefkeys::has(prefs, prefkeys::kFirstStart)) setShown(langChoose, true);
    if (prefs.hasKey(prefkeys::kObsoleteFloatY)) prefs.deleteKey(prefkeys::kObsoleteFloatY);
    if (prefs.hasKey(prefkeys::kObsoleteFloatX)) prefs.deleteKey(prefkeys::kObsoleteFloatX);
    // Without a stored sound setting the volume is left as the audio service has it.
    if (prefkeys::has(prefs, prefkeys::kSound))
        engine().service<Audio>().setMasterVolume(prefkeys::read(prefs, prefkeys::kSound));
}

void MenuLogic::onDestroy() {
    if (auto* renderer = engine().findService<Renderer>())
        renderer->settings().crosshair = m_rendererCrosshair;
}

void MenuLogic::start() {
    PreferenceStore& prefs = engine().service<Preferences>();
    // Bounded by both the labels present and the eleven levels that have a time here, so a shorter
    // list in the scene is accepted.
    for (std::size_t n = 0; n < levelsText.size() && n < 11; ++n) {
        const prefkeys::StoredTime t = prefkeys::readLevel(prefs, prefkeys::kCampaign[n]);
        if (Label* l = levelsText[n].get()) l->setText(bestTimeText(t.minutes, t.seconds));
    }
    prefkeys::write(prefs, prefkeys::kMode, prefkeys::kModeSingle);
    // The order matters: OpenMaps looks only at `opened`, which UpdateStars has just filled.
    UpdateStars();
    OpenMaps();
    // Writing 1 makes the end screen a one-time event, as the first test fails at later menu
    // starts. The second test waits for the flag of the twelfth campaign entry.
    if (prefkeys::read(prefs, prefkeys::kGameEnd) == 0 && prefs.getInt(prefkeys::kCampaign[11].flag) == 1) {
        setShown(endScreen, true);
        prefkeys::write(prefs, prefkeys::kGameEnd, 1);
    }
    std::string unlocked;
    // Lists box indices from 0, separated by commas: with the first two entries open the text is
    // "6,7". The `box` value beside it is also made 0-based by subtracting 1.
    for (std::size_t i = 0; i < opened.size(); ++i)
        if (opened[i]) unlocked += (unlocked.empty() ? "" : ",") + std::to_string(kFirstLockedBox + i);
    engine().trace().event("menu_start",
                           {{"box", std::int64_t(currentState - 1)}, {"unlocked_boxes", unlocked}});
}

bool MenuLogic::overlayShown() const {
    for (const auto& o : overlays)
        if (const GameObject* g = o.get(); g && g->activeInHierarchy()) return true;
    return false;
}

void MenuLogic::update() {
    if (loading || overlayShown()) return;
    Input& input = engine().service<Input>();
    // Keys and the gamepad: a push of the stick or an arrow moves one box (Submit, which
    // starts the level, is the navigator's, as it may have a button focused).
    const float h = input.getAxisRaw("Horizontal");
    // Only the crossing of the threshold counts. Going from 0.2 to 0.8 moves one box, and holding
    // the stick at 0.8 does nothing more until it has dropped to 0.5 or below.
    if (h > 0.5f && m_lastHorizontal <= 0.5f) MoveLeft();
    if (h < -0.5f && m_lastHorizontal >= -0.5f) MoveRight();
    m_lastHorizontal = h;
}

void MenuLogic::showStars(const std::vector<Ref<GameObject>>& images, int stars) {
    // Three stars or more light the whole list, fewer light that many from the front, and zero or
    // less light none. Images are only ever switched on here, so they have to start hidden.
    const std::size_t lit = stars >= 3 ? images.size() : std::size_t(std::max(stars, 0));
    for (std::size_t i = 0; i < images.size() && i < lit; ++i)
        setShown(images[i], true);
}

void MenuLogic::UpdateStars() {
    m_progress = menu::readProgress(engine().service<Preferences>());
    // The order of this list and of `levels` below must match the arrays in menu::Progress, since
    // they are paired by index alone.
    const std::vector<Ref<GameObject>>* maps[4] = {&intoStars, &areaStars, &zoneStars, &towersStar};
    for (std::size_t i = 0; i < 4; ++i)
        showStars(*maps[i], m_progress.threeStarMaps[i]);
    const std::vector<Ref<GameObject>>* levels[12] = {
        &l1stars,      &officeStars,  &sunsetStars,    &streetStars,       &chamberStars, &storageStars,
        &street2Stars, &parkingStars, &skySkaperStars, &constructionStars, &escapeStars,  &deliveryStars};
    for (std::size_t i = 0; i < 12; ++i)
        showStars(*levels[i], m_progress.stars[i]);
    for (std::size_t i = 0; i < opened.size(); ++i)
        opened[i] = opened[i] || m_progress.open[i];
}

void MenuLogic::OpenMaps() {
    for (std::size_t i = 0; i < opened.size(); ++i) {
        const std::size_t box = kFirstLockedBox + i;
        // `boxes` may be shorter than the full carousel; entries beyond its end are skipped.
        if (!opened[i] || box >= boxes.size()) continue;
        if (MenuButton* b = boxes[box].get()) b->UnlockMap();
    }
}

void MenuLogic::OpenAllLevels() {
    // The flags go into the preferences first, because UpdateStars reads the progress back from
    // there.
    for (const auto& level : prefkeys::kCampaign)
        engine().service<Preferences>().setInt(level.flag, 1);
    UpdateStars();
    OpenMaps();
}

bool MenuLogic::mayMoveOn() const {
    if (currentState <= 5) return true;
    // Position 6 has boxes[5] in the centre, so moving on brings in boxes[6], whose flag is
    // opened[0]. The 1-based position is thus the 0-based index of the next box, and the flag
    // tested belongs to that box, not to the centred one. At position 17 no box follows.
    if (currentState <= 16) return opened[std::size_t(currentState - kFirstLockedBox)];
    return false;
}

void MenuLogic::refreshCheckpointButton() {
    // Called after every move, refused ones included, with the 1-based position.
    if (GameObject* b = freeRunBtn.get())
        if (CheckpointButton* c = b->getComponent<CheckpointButton>()) c->CheckStatus(currentState);
}

void MenuLogic::MoveLeft() {
    // Both conditions are needed: the lock check knows nothing of how many boxes the scene really
    // has.
    const bool allowed = mayMoveOn() && currentState < int(boxes.size());
    if (allowed) {
        // All boxes and `currentState` step together. Moving one without the other would make the
        // lock check look at the wrong box.
        for (auto& b : boxes)
            if (MenuButton* box = b.get()) box->ButtonMoveCenter();
        currentState += 1;
        engine().trace().event("menu_box", {{"box", std::int64_t(currentState - 1)}});
    }
    // `currentState` may have just grown, so arriving at position 6 already brings up the free-run
    // button. The `activeSelf` test keeps its tween from being toggled again on later moves.
    if (!allowed || currentState >= kFirstLockedBox) {
        if (GameObject* b = freeRunBtn.get(); b && !b->activeSelf()) {
            b->setActive(true);
            toggleTweenOf(b);
        }
    }
    // Tested after the move, so the tip appears on arrival at position 6 while the next box is
    // locked, before the player tries to go further. `once` then blocks a second tip until
    // tipRoutine clears it.
    if (currentState == kFirstLockedBox && !opened[0] && !once) {
        once = true;
        startRoutine(tipRoutine());
    } else if (!allowed && !once && currentState >= kFirstLockedBox) {
        // Any locked box refuses the move with the same tip, not only the first one.
        once = true;
        startRoutine(tipRoutine());
    }
    // Even a refused move returns to the timed mode.
    if (runMode) ChangeGameMode();
    refreshCheckpointButton();
}

void MenuLogic::MoveRight() {
    // At position 1 no box lies further left, so the carousel stays put.
    if (currentState >= 2) {
        for (auto& b : boxes)
            if (MenuButton* box = b.get()) box->ButtonBackCenter();
        currentState -= 1;
        engine().trace().event("menu_box", {{"box", std::int64_t(currentState - 1)}});
        // Going from position 6 back to 5 leaves the part of the carousel where the free-run
        // button is shown.
        if (currentState == 5) {
            if (GameObject* b = freeRunBtn.get()) {
                toggleTweenOf(b);
                b->setActive(false);
            }
            // This leaves `runMode` false, so the same check after the block does not switch the
            // mode back.
            if (runMode) ChangeGameMode();
        }
    }
    if (runMode) ChangeGameMode();
    refreshCheckpointButton();
}

Routine MenuLogic::tipRoutine() {
    engine().trace().event("menu_tip", {{"open", true}});
    toggleTweenOf(tip.get());
    // The first toggle brings the tip in and the second, five seconds later, takes it out. `once`
    // stays true in between, otherwise another refused move would toggle the same tween and upset
    // the pair.
    co_await seconds(kTipSeconds);
    toggleTweenOf(tip.get());
    once = false;
}

void MenuLogic::ChangeGameMode() {
    toggleTweenOf(times.get());
    PreferenceStore& prefs = engine().service<Preferences>();
    // The branch taken is the mode being left: true means free run ends and the timed mode begins.
    // The stored mode and `runMode` change together in both branches.
    if (runMode) {
        setShown(times, true);
        setShown(freeRunText, false);
        toggleTweenOf(freeRunText.get());
        prefkeys::write(prefs, prefkeys::kMode, prefkeys::kModeSingle);
        setShown(onCheckpoint, false);
        runMode = false;
    } else {
        setShown(times, false);
        setShown(freeRunText, true);
        toggleTweenOf(freeRunText.get());
        prefkeys::write(prefs, prefkeys::kMode, prefkeys::kModeFreeRun);
        setShown(onCheckpoint, true);
        runMode = true;
    }
}

void MenuLogic::LoadScene() {
    if (loading) return;
    SceneManager& scenes = engine().scenes();
    // Checked before `loading` is set, so a level without a scene file leaves the menu usable.
    const std::string name = scenes.nameOf(loadlevel);
    if (name.empty() || !std::filesystem::exists(scenes.scenePath(name))) {
        // A box of a level that is not built yet: say so and stay.
        Log::info("menu", "the level at build index " + std::to_string(loadlevel) + " is not built yet");
        engine().trace().event("menu_not_built", {{"index", std::int64_t(loadlevel)}});
        if (notBuilt) {
            // A repeated tap restarts the 2.5 seconds; otherwise the earlier routine would hide
            // the notice too soon.
            stopRoutine(m_notice);
            m_notice = startRoutine(notBuiltNotice());
        }
        return;
    }
    // Set before HideBtn, which reads it to decide whether to disable the button's tween. It also
    // stops `update` from moving the carousel and a second call from loading again.
    loading = true;
    PreferenceStore& prefs = engine().service<Preferences>();
    // A network mode left in the preferences becomes the timed single mode; free run is kept.
    if (prefkeys::read(prefs, prefkeys::kMode) == prefkeys::kModeNetwork)
        prefkeys::write(prefs, prefkeys::kMode, prefkeys::kModeSingle);
    HideBtn();
    setShown(loadingScreen, true);
    engine().trace().event(
        "menu_load", {{"index", std::int64_t(loadlevel)}, {"mode", prefkeys::read(prefs, prefkeys::kMode)}});
    scenes.load(loadlevel);
}

Routine MenuLogic::notBuiltNotice() {
    setShown(notBuilt, true);
    co_await realSeconds(2.5);
    setShown(notBuilt, false);
}

void MenuLogic::HideBtn() {
    GameObject* b = freeRunBtn.get();
    if (!b || !b->activeSelf()) return;
    if (Tween* t = b->getComponent<Tween>()) {
        if (loading) t->setEnabled(false);
        t->toggle();
    }
}

void MenuLogic::OpenGpLeaderboard() {
    GameServices& services = GameServices::of(engine());
    if (!services.signedIn()) services.signIn();
}

void MenuLogic::Review() {
    // The links are loaded anew on each call, here and in the three methods below.
    openLink(engine(), loadLinks(engine()).store);
}

void MenuLogic::OpenVK() {
    openLink(engine(), loadLinks(engine()).vk);
}

void MenuLogic::OpenFB() {
    openLink(engine(), loadLinks(engine()).facebook);
}

void MenuLogic::OpenTW() {
    openLink(engine(), loadLinks(engine()).twitter);
}
