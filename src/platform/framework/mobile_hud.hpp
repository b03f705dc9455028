#pragma once

// The first-person framework's phone HUD: the help tips shown beside the touch controls
// ("tap to jump", "hold to run along a wall") and the switch that hides them all.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

class MobileHUD : public Component {
  public:
    // Whether the help tips show; the in-level menu's toggle sets it.
    bool ShowHelpTips = true;
    // The tip objects, shown while ShowHelpTips is on.
    std::vector<Ref<GameObject>> HelpTips;

    void fields(Fields& f) override;
    void start() override { apply(); }
    void lateUpdate() override { apply(); }

    void setShowHelpTips(bool on);

  private:
    void apply();
};

}  // namespace eng
