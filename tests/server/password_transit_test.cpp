// What a client puts on the wire for a room's password: never the text itself, only a seal
// the service it greeted can open.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/client.hpp"
#include "platform/net/host.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/session_keys.hpp"

namespace net = eng::net;

namespace {

// The end iterator means no match. An empty text would match at the start of non-empty bytes, so
// callers pass a real one.
bool containsText(std::span<const std::uint8_t> bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// A listener in the service's place: answers the greeting with a key of its own and keeps
// every byte it gets.
struct Listener {
    std::unique_ptr<net::Host> host =
        net::Host::open({.listen = true, .bindAddress = "127.0.0.1", .peerSlots = 4});
    net::KeyPair keys;
    std::vector<std::vector<std::uint8_t>> heard;
    std::optional<net::SessionKeys> session;

    void serve() {
        net::HostEvent ev;
        while (host->service(ev, 1)) {
            if (ev.type != net::HostEvent::Type::Receive) continue;
            // Stored before decoding, so bytes that do not decode are searched for the password
            // too.
            heard.emplace_back(ev.bytes().begin(), ev.bytes().end());
            auto m = net::decode(ev.bytes(), net::Direction::ToServer);
            if (auto* hello = m ? std::get_if<net::Hello>(&*m) : nullptr) {
                // Made from this side's pair and the client's public key; the Welcome below
                // carries the public half back so that the client can seal to it. The test needs
                // this session to open the sealed password at the end.
                session = net::SessionKeys::forServer(keys, hello->publicKey);
                host->send(ev.peer, net::kReliableChannel,
                           net::encode(net::Welcome{"eu", 1, keys.publicKey()}), true);
            }
        }
    }
};

}  // namespace

TEST(PasswordInTransit, TheTextNeverCrossesTheNetworkOnlyASealTheServiceOpens) {
    Listener service;
    ASSERT_TRUE(service.host);
    net::ServiceSettings s;
    s.port = service.host->port();
    s.embeddedServer = false;
    net::Client client(s);
    ASSERT_TRUE(client.connectUsingSettings("1.20"));
    const auto until = [&](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Client and listener share this thread, so each round runs both. No round begins once 3
        // seconds have passed, and done() is asked once more afterwards to count what the last one
        // brought.
        while (!done() && std::chrono::steady_clock::now() < end) {
            client.poll();
            service.serve();
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return client.state() == net::ClientState::ConnectedToMaster; }));
    net::RoomOptions o;
    o.password = "hunter2";
    ASSERT_TRUE(client.createRoom("Vault", o));
    std::optional<net::CreateRoom> create;
    ASSERT_TRUE(until([&] {
        // The record keeps growing, so each round decodes it again from the start; create stays
        // empty until a CreateRoom turns up.
        for (auto& bytes : service.heard)
            if (auto m = net::decode(bytes, net::Direction::ToServer))
                if (auto* c = std::get_if<net::CreateRoom>(&*m)) create = *c;
        return create.has_value();
    }));
    for (auto& bytes : service.heard)
        EXPECT_FALSE(containsText(bytes, "hunter2"));
    ASSERT_TRUE(service.session);
    // Getting the text back shows that the seal really carries the password, not just that the
    // text is absent.
    EXPECT_EQ(service.session->open(create->sealedPassword), "hunter2");
}
