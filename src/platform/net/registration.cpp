/*
 * Adds the net::NetworkView component to a registry under the name "NetworkView".
 */
#include "platform/net/registration.hpp"

#include "platform/net/network_view.hpp"
#include "platform/scene/registry.hpp"

namespace eng {

void registerNetComponents(ComponentRegistry& registry) {
    registry.add<net::NetworkView>("NetworkView");
}

}  // namespace eng
