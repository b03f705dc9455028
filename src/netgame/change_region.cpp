/*
 * Changes region by closing the connection and reconnecting from the disconnect callback.
 * RegionChange only disconnects and notes the chosen index in value; onDisconnected turns that
 * index into a code and connects. The subscription taken in onEnable is what delivers the
 * callback, so it has to live as long as the component is active.
 */
#include "netgame/change_region.hpp"

#include <array>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

namespace {
// The position is the region's index in the dropdown, so the order must match the list's entries:
// index 2 is "sa".
constexpr std::array<std::string_view, 8> kRegions{"ru", "eu", "sa", "us", "usw", "kr", "cae", "asia"};
}

std::optional<int> regionIndex(std::string_view code) {
    for (std::size_t i = 0; i < kRegions.size(); ++i)
        if (kRegions[i] == code) return int(i);
    return std::nullopt;
}

std::optional<std::string_view> regionCode(int index) {
    if (index < 0 || std::size_t(index) >= kRegions.size()) return std::nullopt;
    return kRegions[std::size_t(index)];
}

void ChangeRegion::fields(Fields& f) {
    f("dropValue", dropValue);
    f("gameVersion", gameVersion);
    f("value", value);
}

void ChangeRegion::methods(Methods& m) {
    m("RegionChange", &ChangeRegion::RegionChange);
}

void ChangeRegion::onEnable() {
    auto& service = engine().service<net::NetworkService>();
    m_subscription = service.subscribe(*this);
    if (!service.client().isConnected()) return;
    // Set without notifying, because showing the present region must not count as a choice and
    // trigger RegionChange. An unknown code leaves the list as it is.
    if (auto index = regionIndex(service.client().region()))
        if (Dropdown* d = dropValue.get()) d->setValueWithoutNotify(*index);
}

void ChangeRegion::onDisable() {
    // Ends the callbacks, so a disconnect while the panel is inactive starts no reconnection from
    // here.
    m_subscription.reset();
}

void ChangeRegion::RegionChange() {
    engine().service<net::NetworkService>().client().disconnect();
    if (Dropdown* d = dropValue.get()) value = d->value;
}

void ChangeRegion::onDisconnected(net::DisconnectCause) {
    const auto code = regionCode(value);
    if (!code) {
        Log::warn("netgame",
                  "region list index " + std::to_string(value) + " is no region; not reconnecting");
        return;
    }
    engine().service<net::NetworkService>().client().connectToRegion(*code, gameVersion);
}
