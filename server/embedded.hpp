#pragma once

// The service run inside the game, on loopback, on a thread of its own. It shares nothing
// with the game but the port it listens on.

#include "platform/net/client.hpp"

namespace server {

// For eng::net::Client::setLocalServerFactory (the game's main() installs it).
eng::net::LocalServerFactory embeddedServerFactory();

}  // namespace server
