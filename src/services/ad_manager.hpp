#pragma once

// The advertising hook. The game shows no advertising: no instance is ever registered, the
// show operations do nothing and the component removes its own object when it starts, so
// every offer that asks for a registered instance stays hidden. The counters are kept so
// that a provider, should one ever be added, finds the rules it decides its offers by.

#include "platform/scene/component.hpp"

class AdManager : public eng::Component {
  public:
    // The registered hook; never set in this game.
    static eng::Handle<AdManager> instance;

    int restartCount = 0;  // level restarts counted by the in-level menu
    int dieCount = 0;      // deaths counted
    bool _needAds = false;

    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void ShowReward() {}
    void ShowRewardDie() {}
    void showTrain() {}
    void showMultiplayer() {}
    void InitReward() {}
    void NeedAds() { _needAds = true; }
    // Six deaths start both counters over.
    void countDie();
    void countRestart() { ++restartCount; }
};
