/*
 * Forwards a view's ownership test and remote calls to the engine's NetworkService, and registers
 * the view there on awake and removes it on destruction.
 */
#include "platform/net/network_view.hpp"

#include "platform/net/network_service.hpp"

namespace eng::net {

bool NetworkView::isMine() const {
    return engine().service<NetworkService>().isMine(*this);
}

bool NetworkView::rpc(std::string_view method, RpcTarget target, const ValueArray& args, bool buffered) {
    return engine().service<NetworkService>().rpc(*this, method, target, args, buffered);
}

void NetworkView::awake() {
    engine().service<NetworkService>().registerView(*this);
}

void NetworkView::onDestroy() {
    // The service may already be gone when the view is destroyed.
    if (auto* s = engine().findService<NetworkService>()) s->unregisterView(*this);
}

}  // namespace eng::net
