#pragma once

// A server and a few clients in this process over loopback, all pumped from the test's thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/client.hpp"
#include "platform/net/host.hpp"
#include "server/server.hpp"

namespace test {

// Writes every notification as one short line, in the order delivered.
struct Recorder : eng::net::ClientListener {
    std::vector<std::string> lines;
    std::vector<eng::net::RoomInfo> lastList;
    int listUpdates = 0;

    void onConnectedToMaster() override { lines.push_back("connected"); }
    void onDisconnected(eng::net::DisconnectCause c) override {
        lines.push_back("disconnected:" + std::string(eng::net::causeName(c)));
    }
    void onJoinedLobby() override { lines.push_back("lobby"); }
    void onRoomListUpdate(const std::vector<eng::net::RoomInfo>& rooms) override {
        lastList = rooms;
        ++listUpdates;
    }
    void onCreatedRoom() override { lines.push_back("created"); }
    void onCreateRoomFailed(eng::net::ErrorCode c, const std::string&) override {
        lines.push_back("createFailed:" + std::string(eng::net::errorName(c)));
    }
    void onJoinedRoom() override { lines.push_back("joined"); }
    void onJoinRoomFailed(eng::net::ErrorCode c, const std::string&) override {
        lines.push_back("joinFailed:" + std::string(eng::net::errorName(c)));
    }
    void onLeftRoom() override { lines.push_back("leftRoom"); }
    void onPlayerEnteredRoom(const eng::net::Player& p) override { lines.push_back("entered:" + p.nickName); }
    void onPlayerLeftRoom(const eng::net::Player& p) override { lines.push_back("gone:" + p.nickName); }
    void onMasterClientSwitched(const eng::net::Player& p) override {
        lines.push_back("master:" + p.nickName);
    }
    void onError(eng::net::ErrorCode c, const std::string&) override {
        lines.push_back("error:" + std::string(eng::net::errorName(c)));
    }
    void onLoadScene(const std::string& s) override { lines.push_back("scene:" + s); }
    void onInstantiate(const eng::net::InstantiateInfo& i) override {
        std::string ids;
        for (auto id : i.viewIds)
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        lines.push_back("create:" + i.prefab + "@" + std::to_string(i.actor) + "[" + ids + "]");
    }
    void onRpc(int sender, std::int32_t view, const std::string& method,
               const eng::net::ValueArray& args) override {
        lines.push_back("rpc:" + method + ":" + std::to_string(view) + ":" +
                        eng::net::toString(eng::net::Value(args)) + ":" + std::to_string(sender));
    }
    void onStream(int sender, std::int32_t view, const eng::net::Bytes& data) override {
        lines.push_back("stream:" + std::to_string(view) + ":" + std::to_string(data.size()) + ":" +
                        std::to_string(sender));
    }

    bool has(const std::string& line) const;
    int count(const std::string& line) const;
    // Lines starting with `prefix`, in order.
    std::vector<std::string> with(const std::string& prefix) const;
};

class Loopback {
  public:
    explicit Loopback(server::Options options = {});
    // On any free port of 127.0.0.1, whatever `options` says of the address.
    explicit Loopback(server::ServerOptions options);
    ~Loopback();

    server::Server& server() { return *m_server; }
    std::uint16_t port() const { return m_port; }

    struct Peer {
        std::unique_ptr<eng::net::Client> client;
        Recorder rec;
    };
    // A client named `name`, connected (and in the lobby when asked) before this returns.
    Peer& add(const std::string& name, const std::string& region = "eu", const std::string& version = "1.20",
              bool joinLobby = true);

    // Services the server and polls every client until `done` holds (false after ~3 s).
    bool until(const std::function<bool()>& done, double seconds = 3.0);
    // Keeps pumping for a while (to show that something does not arrive).
    void settle(double seconds = 0.15);
    void pump();

    // Creates `room` as `owner` and joins each of `others` into it.
    bool room(Peer& owner, const std::string& room, const std::vector<Peer*>& others,
              eng::net::RoomOptions options = {});

  private:
    std::unique_ptr<server::Server> m_server;
    std::uint16_t m_port = 0;
    std::vector<std::unique_ptr<Peer>> m_peers;
};

// A raw peer of the transport that speaks bytes of its own choosing, from the local address
// it is given (any 127.x.y.z is this machine too, and counts as another address).
class RawPeer {
  public:
    explicit RawPeer(std::uint16_t port, std::uint32_t connectData = eng::net::kProtocolVersion,
                     const std::string& from = "");
    void sendBytes(const std::vector<std::uint8_t>& b, int channel = 0);
    void send(const eng::net::Message& m) { sendBytes(eng::net::encode(m)); }
    // Services the raw host once, collecting decoded replies and the disconnect.
    void poll();
    // Sends the connect request and never answers again: a handshake left half-open.
    void connectAndFallSilent() { host->flush(); }
    template <class T>
    int count() const {
        int n = 0;
        for (auto& m : replies)
            n += std::holds_alternative<T>(m);
        return n;
    }

    std::unique_ptr<eng::net::Host> host;
    eng::net::PeerHandle peer;
    bool connected = false, disconnected = false;
    std::uint32_t reason = 0;
    std::vector<eng::net::Message> replies;
};

}  // namespace test
