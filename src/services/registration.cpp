#include "services/registration.hpp"

#include "platform/scene/registry.hpp"
#include "services/ad_manager.hpp"

void registerServicesComponents(eng::ComponentRegistry& registry) {
    registry.add<AdManager>("AdManager");
}
