#pragma once

// The multiplayer service inside the engine: owns the client, polls it once a frame (before
// the frame's updates), and turns its notifications into scene work: networked creations by
// prefab name, remote calls dispatched to components' methods by name, observed state
// written and read at the send rate, objects removed with the player who made them, and
// synchronised scene loading. Game code reaches it with engine.service<net::NetworkService>().

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/net/client.hpp"
#include "platform/net/network_view.hpp"
#include "platform/net/send_cadence.hpp"
#include "platform/scene/engine.hpp"

namespace eng::net {

// Components that take remote calls with several arguments implement this; it is asked
// before the by-name lookup of `methods()`, which passes at most one argument.
class RemoteCallReceiver {
  public:
    virtual ~RemoteCallReceiver() = default;
    // True when this component handled the call.
    virtual bool onRemoteCall(std::string_view method, const ValueArray& args, int sender) = 0;
};

class NetworkService final : public Subsystem, private ClientListener {
  public:
    explicit NetworkService(Engine& engine);
    ~NetworkService() override;

    Client& client() { return *m_client; }
    // The in-process server for when nothing answers on this machine (main() installs it).
    void setLocalServerFactory(LocalServerFactory factory) {
        m_client->setLocalServerFactory(std::move(factory));
    }

    // --- notifications for game code ---
    // Keeps `listener` subscribed while the returned object lives.
    class Subscription {
      public:
        Subscription() = default;
        ~Subscription();
        Subscription(Subscription&& o) noexcept;
        Subscription& operator=(Subscription&& o) noexcept;
        void reset();

      private:
        friend class NetworkService;
        struct List;
        std::weak_ptr<List> m_list;
        int m_id = 0;
    };
    [[nodiscard]] Subscription subscribe(ClientListener& listener);

    // --- room traffic in scene terms ---
    // Creates assets/prefabs/NAME.json here, owned by this client, and on every other client
    // of the room (and for later joiners). Null, with a log line, outside a room.
    GameObject* instantiate(std::string_view prefab, Vec3 position, Quat rotation, std::uint8_t group = 0);
    bool rpc(NetworkView& view, std::string_view method, RpcTarget target, const ValueArray& args = {},
             bool buffered = false);
    // The sender of the remote call being run (0 outside one).
    int currentCallSender() const { return m_callSender; }

    // Synchronised loading: the master client's choice is loaded by every client of its room;
    // any other client (or one outside a room) just loads it here.
    void loadLevel(std::string_view scene);
    void loadLevel(int buildIndex);

    NetworkView* findView(std::int32_t viewId) const;
    bool isMine(const NetworkView& view) const;
    // Owned views write their observed state this many times a second.
    int sendRate() const { return m_sendRate; }
    void setSendRate(int perSecond) { m_sendRate = std::clamp(perSecond, 1, 60); }

    // --- engine hooks ---
    void beginFrame() override;
    void sceneCleared() override;

    void registerView(NetworkView& view);
    void unregisterView(NetworkView& view);

  private:
    void onConnectedToMaster() override;
    void onDisconnected(DisconnectCause cause) override;
    void onJoinedLobby() override;
    void onRoomListUpdate(const std::vector<RoomInfo>& rooms) override;
    void onCreatedRoom() override;
    void onCreateRoomFailed(ErrorCode code, const std::string& text) override;
    void onJoinedRoom() override;
    void onJoinRoomFailed(ErrorCode code, const std::string& text) override;
    void onLeftRoom() override;
    void onPlayerEnteredRoom(const Player& player) override;
    void onPlayerLeftRoom(const Player& player) override;
    void onMasterClientSwitched(const Player& player) override;
    void onPlayerPropertiesUpdate(const Player& player) override;
    void onRoomPropertiesUpdate() override;
    void onError(ErrorCode code, const std::string& text) override;
    void onLoadScene(const std::string& scene) override;
    void onInstantiate(const InstantiateInfo& info) override;
    void onRpc(int sender, std::int32_t viewId, const std::string& method, const ValueArray& args) override;
    void onStream(int sender, std::int32_t viewId, const Bytes& data) override;

    template <class F>
    void notify(F&& f);
    GameObject* create(const InstantiateInfo& info, bool local);
    void holdMessagesForLoad();
    void registerSceneViews();
    void writeStreams();
    void destroyObjectsOf(int actor);
    void destroyNetworkedObjects();

    Engine& m_engine;
    std::unique_ptr<Client> m_client;
    std::shared_ptr<Subscription::List> m_subscribers;
    std::unordered_map<std::int32_t, Handle<NetworkView>> m_views;
    int m_sendRate = 20;
    SendCadence m_cadence;  // when the views' streams are next written
    int m_callSender = 0;
    bool m_holding = false, m_sceneChanged = false;
    // The scene announced with a join is loaded only when it is not the one already playing;
    // a scene the master client loads later is loaded again even under the same name.
    bool m_sceneFromJoin = false;
    int m_framesHeld = 0;
};

}  // namespace eng::net
