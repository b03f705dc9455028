#pragma once

// A flag that sinks (3 units a second along its own down) once the player touches it, until
// its local height is below -13.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class FlagTrigger : public eng::Component {
  public:
    static constexpr float kSinkSpeed = 3.f;
    static constexpr float kRestHeight = -13.f;

    eng::Ref<eng::GameObject> flag;
    bool moveFlag = false;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
    void update() override;
};
