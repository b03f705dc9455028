#pragma once

// Shows and hides the panel it sits on (options, skin shop, dialogs), for the buttons that
// open and close it.

#include "platform/scene/component.hpp"

class PanelSwitch : public eng::Component {
  public:
    void methods(eng::Methods& m) override;
    void Show();
    void Hide();
    void Toggle();
};
