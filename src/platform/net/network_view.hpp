#pragma once

// A scene object's handle in the multiplayer service: remote calls and state streams are
// addressed to its id. Views placed in a scene carry their id in the scene data (1..999) and
// are controlled by the room's master client; views of a networked creation get ids from
// their creator, who owns them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/net/protocol.hpp"
#include "platform/net/value.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng::net {

class NetworkService;

class NetworkView : public Component {
  public:
    // Scene data: the id of a view placed in a scene (1..999).
    int viewId = 0;
    // Components whose state streams through this view (each implements net::Observed).
    std::vector<Ref<Component>> observed;

    // The client that created the object (0: the scene's, i.e. the master client's).
    int ownerActor() const { return m_owner; }
    // Controlled by the local client: its own creation, or a scene view on the master client
    // (or with no room at all, so single-player objects stay in charge of themselves).
    bool isMine() const;
    bool instantiated() const { return m_instantiated; }
    std::uint8_t group() const { return m_group; }

    // A remote call by method name; All also runs it here, at once.
    bool rpc(std::string_view method, RpcTarget target, const ValueArray& args = {}, bool buffered = false);

    void awake() override;
    void onDestroy() override;
    void fields(Fields& f) override {
        f("viewId", viewId);
        f("observed", observed);
    }

  private:
    friend class NetworkService;
    int m_owner = 0;
    bool m_instantiated = false;
    std::uint8_t m_group = 0;
    Handle<GameObject> m_root;  // the created object this view came with
};

}  // namespace eng::net
