#pragma once

// The HUD's collectible count, "picked / in the level"; hidden in a level without any.

#include "platform/scene/component.hpp"

namespace eng {
class Label;
}

class CollectCounter : public eng::Component {
  public:
    eng::Ref<eng::Label> counter;

    void fields(eng::Fields& f) override;
    void lateUpdate() override;

  private:
    int m_shownTotal = -1;
    int m_shownLevel = -1;
};
