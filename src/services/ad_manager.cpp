/*
 * A component that asks the scene to destroy its own object on start, and exposes its counters and
 * operations under string names for lookup.
 */
#include "services/ad_manager.hpp"

#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

eng::Handle<AdManager> AdManager::instance;

void AdManager::start() {
    scene().destroy(gameObject());
}

void AdManager::fields(eng::Fields& f) {
    f("restartCount", restartCount);
    f("dieCount", dieCount);
    f("_needAds", _needAds);
}

void AdManager::methods(eng::Methods& m) {
    m("ShowReward", &AdManager::ShowReward);
    m("ShowRewardDie", &AdManager::ShowRewardDie);
    m("showTrain", &AdManager::showTrain);
    m("showMultiplayer", &AdManager::showMultiplayer);
    m("InitReward", &AdManager::InitReward);
    m("NeedAds", &AdManager::NeedAds);
    m("countDie", &AdManager::countDie);
    m("countRestart", &AdManager::countRestart);
}

// The count is raised before the test, so from 0 five calls leave it at 5 and the sixth zeroes
// both.
void AdManager::countDie() {
    if (++dieCount > 5) {
        dieCount = 0;
        restartCount = 0;
    }
}
