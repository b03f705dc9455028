/*
 * Ties each race component type to the string a scene file must use, letter for letter, to create
 * it.
 */
#include "race/registration.hpp"

#include "platform/scene/registry.hpp"
#include "race/ghost.hpp"
#include "race/split_display.hpp"

void registerRaceComponents(eng::ComponentRegistry& registry) {
    registry.add<race::SplitNotice>("SplitNotice");
    registry.add<race::SplitTable>("SplitTable");
    registry.add<race::GhostRunner>("GhostRunner");
    registry.add<race::GhostSwitch>("GhostSwitch");
}
