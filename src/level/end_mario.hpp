#pragma once

// The exit of the hidden bonus area: puts whoever leaves it back on the course at `pos` and
// reports the bonus achievement (on every passage, while signed in).

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class EndMario : public eng::Component {
  public:
    static constexpr std::string_view kBonusAchievement = "bonus_area_exit";

    eng::Ref<eng::GameObject> pos;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onTriggerEnter(eng::Collider& other) override;
    void GetAcvhiev();
};
