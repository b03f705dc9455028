#pragma once

// Counts the collectibles picked up in this run against those the level has.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class CollectManager : public eng::Component {
  public:
    static eng::Handle<CollectManager> Instance;

    int totalCount = 0;
    int levelCount = 0;
    std::vector<eng::Ref<eng::GameObject>> collectables;

    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void AddScore() { ++totalCount; }
};
