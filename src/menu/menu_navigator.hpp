#pragma once

// Keys and the gamepad in every menu panel: up and down (or the stick) move between the
// shown panel's controls in reading order, Submit chooses, left and right turn a focused
// slider, and the back key closes the panel. On the carousel itself, with nothing focused,
// Submit starts the centred level.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Selectable;
}

class MenuLogic;

class MenuNavigator : public eng::Component {
  public:
    eng::Ref<MenuLogic> logic;
    eng::Ref<eng::GameObject> mainPanel;
    // Panels in drawing order; the last one shown takes the keys.
    std::vector<eng::Ref<eng::GameObject>> panels;

    void fields(eng::Fields& f) override;
    void update() override;

    eng::Selectable* focused() const;
    eng::GameObject* activePanel() const;

  private:
    std::vector<eng::Selectable*> controls(eng::GameObject& panel) const;
    void focus(eng::Selectable* s);
    void choose(eng::Selectable& s);
    void close(eng::GameObject& panel);
    eng::Handle<eng::Component> m_focus;
    eng::Handle<eng::GameObject> m_panel;
    float m_lastVertical = 0.f;
    float m_lastHorizontal = 0.f;
};
