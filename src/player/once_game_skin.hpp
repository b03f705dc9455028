#pragma once

#include "platform/scene/engine.hpp"

// A skin granted for this run of the game only (a rewarded advert in the skin shop): while
// SkinRewarded, levels show ChosenSkin instead of the stored "Skin". Lives as long as the
// engine, so it survives loading levels and is gone at the next start.
class OnceGameSkin final : public eng::Subsystem {
  public:
    explicit OnceGameSkin(eng::Engine&) {}
    bool SkinRewarded = false;
    int ChosenSkin = 0;
};
