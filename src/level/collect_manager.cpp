/*
 * Publishes itself as the shared Instance at start and takes levelCount from the length of the
 * collectables list, replacing a value loaded from the scene.
 */
#include "level/collect_manager.hpp"

eng::Handle<CollectManager> CollectManager::Instance;

void CollectManager::fields(eng::Fields& f) {
    f("totalCount", totalCount);
    f("levelCount", levelCount);
    f("collectables", collectables);
}

void CollectManager::methods(eng::Methods& m) {
    m("AddScore", &CollectManager::AddScore);
}

void CollectManager::start() {
    Instance.reset(this);
    levelCount = int(collectables.size());
}
