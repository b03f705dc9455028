#pragma once

// The multiplayer menu's region list: shows the region the client is connected to; picking
// another closes the connection, and every closed connection while this is active leads to
// a connection to the region chosen last (with the reconnection's game version).

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/network_service.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/list_chooser.hpp"

// List index <-> the service's region code ("ru", "eu", "sa", "us", "usw", "kr", "cae", "asia").
std::optional<int> regionIndex(std::string_view code);
std::optional<std::string_view> regionCode(int index);

class ChangeRegion : public eng::Component, private eng::net::ClientListener {
  public:
    eng::Ref<eng::Dropdown> dropValue;
    std::string gameVersion = "0.5";
    int value = 0;

    void onEnable() override;
    void onDisable() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void RegionChange();

  private:
    void onDisconnected(eng::net::DisconnectCause cause) override;
    eng::net::NetworkService::Subscription m_subscription;
};
