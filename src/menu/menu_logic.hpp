#pragma once

// The main menu: the map carousel (arrows, swipes, keys and gamepad), the stars and locks of
// every box, the centred level's times, the timed / free-run switch, starting the level, the
// unlock tip, the end-of-game screen, the links and the game-services sign-in.

#include <array>
#include <string>
#include <vector>

#include "menu/star_rating.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"

namespace eng {
class Label;
}

class MenuButton;

class MenuLogic : public eng::Component {
  public:
    static constexpr int kBoxes = 17;
    // Boxes 6 to 16 hold levels 2 to 12 and stay locked until the level before opens them.
    static constexpr int kFirstLockedBox = 6;
    static constexpr float kTipSeconds = 5.f;

    int loadlevel = 0;
    std::vector<eng::Ref<MenuButton>> boxes;
    std::vector<eng::Ref<eng::Label>> levelsText;  // best times of levels 1 to 11
    // Star images: the four three-star maps, then campaign levels 1 to 12.
    std::vector<eng::Ref<eng::GameObject>> intoStars, areaStars, zoneStars, towersStar;
    std::vector<eng::Ref<eng::GameObject>> l1stars, officeStars, sunsetStars, streetStars, chamberStars,
        storageStars, street2Stars, parkingStars, skySkaperStars, constructionStars, escapeStars,
        deliveryStars;
    eng::Ref<eng::GameObject> endScreen;
    eng::Ref<eng::GameObject> langChoose;
    eng::Ref<eng::GameObject> freeRunBtn;
    eng::Ref<eng::GameObject> times;
    eng::Ref<eng::GameObject> freeRunText;
    eng::Ref<eng::GameObject> tip;
    eng::Ref<eng::GameObject> onCheckpoint;
    // Shown for a moment when the centred box's level is not built yet.
    eng::Ref<eng::GameObject> notBuilt;
    eng::Ref<eng::GameObject> loadingScreen;
    // While any of these is shown the carousel leaves the keys and the gamepad alone.
    std::vector<eng::Ref<eng::GameObject>> overlays;
    bool runMode = false;
    bool once = false;
    bool loading = false;
    int currentState = 1;
    // Unlock flags of boxes 6 to 16: officeOpen, nightOpen, ... deliveryOpen.
    std::array<bool, 11> opened{};

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void MoveLeft();
    void MoveRight();
    void ChangeGameMode();
    void LoadScene();
    void HideBtn();
    void UpdateStars();
    void OpenMaps();
    void OpenAllLevels();
    void OpenGpLeaderboard();
    void Review();
    void OpenVK();
    void OpenFB();
    void OpenTW();

    // True when the box at `boxNumber` (1-based, as currentState counts) may leave the centre
    // to the left: boxes 1 to 5 always, 6 to 16 when unlocked, the last never.
    bool mayMoveOn() const;
    const menu::Progress& progress() const { return m_progress; }
    // A panel (language, options, shop, a dialog) is over the carousel.
    bool overlayShown() const;

  private:
    eng::Routine tipRoutine();
    void refreshCheckpointButton();
    void showStars(const std::vector<eng::Ref<eng::GameObject>>& images, int stars);
    eng::Routine notBuiltNotice();
    menu::Progress m_progress;
    float m_lastHorizontal = 0.f;
    eng::RoutineId m_notice;
    bool m_rendererCrosshair = true;
};
