/*
 * Binds component classes to string names, which need not change when a class is renamed.
 */
#include "services/registration.hpp"

#include "platform/scene/registry.hpp"
#include "services/ad_manager.hpp"
#include "services/ad_sdk_disabler.hpp"

void registerServicesComponents(eng::ComponentRegistry& registry) {
    registry.add<AdManager>("AdManager");
    registry.add<AdSdkDisabler>("AdSdkDisabler");
}
