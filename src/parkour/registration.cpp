/*
 * Adds the five parkour components to the given component registry, each under a string that
 * matches its class name exactly, so an entry's type and string must change together.
 */
#include "parkour/registration.hpp"

#include "parkour/button_test.hpp"
#include "parkour/fp_parkour.hpp"
#include "parkour/fp_parkour_mobile.hpp"
#include "parkour/parkour_arm.hpp"
#include "parkour/parkour_event_handler.hpp"
#include "platform/scene/registry.hpp"

void registerParkourComponents(eng::ComponentRegistry& registry) {
    registry.add<buttonTest>("buttonTest");
    registry.add<ac_FPParkour>("ac_FPParkour");
    registry.add<ac_FPParkourMobile>("ac_FPParkourMobile");
    registry.add<ParkourArm>("ParkourArm");
    registry.add<ac_FPParkourEventHandler>("ac_FPParkourEventHandler");
}
