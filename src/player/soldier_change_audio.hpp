#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/scene/component.hpp"
#include "player/player_activity_sound.hpp"

// On the soldier's body model: while it is shown, the player's jumps, dash starts, slide stop,
// ledge drop and wall-run starts sound like the soldier. Replaces entries in place (the first
// two jump, dash-start and wall-run-start sounds, the first slide-stop and ledge-stop ones),
// never past the end of a shorter list; hiding the model puts back what it replaced.
class SoldierChangeAudio : public eng::Component {
  public:
    std::string jump, jump2, dash, dash2, groundSlide, ledgeGrab;
    eng::Handle<ac_PlayerActivitySound> main;

    void fields(eng::Fields& f) override;
    void onEnable() override;
    void onDisable() override;
    bool applied() const { return m_applied; }

  private:
    struct Saved {
        std::vector<std::string>* list;
        std::size_t slot;
        std::string previous;
    };
    void replace(std::vector<std::string>& list, std::size_t slot, const std::string& sound);

    std::vector<Saved> m_saved;
    eng::Handle<ac_PlayerActivitySound> m_appliedTo;
    bool m_applied = false;
};
