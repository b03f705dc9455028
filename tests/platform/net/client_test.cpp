/*
 * Checks the network client in offline mode and the loading of the service settings. Client calls
 * queue notifications, and poll() hands them to the listener, so the tests poll after a step
 * before looking at its effect. Settings take their values from a file first and then from
 * environment variables, with defaults where the file cannot be used.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/net/client.hpp"
#include "platform/net/settings.hpp"
#include "support/world.hpp"

namespace net = eng::net;

namespace {

// Writes each callback down as a short string, so one vector comparison checks both which
// notifications came and in what order. The disconnect cause and the rpc arguments are not
// recorded.
struct Log : net::ClientListener {
    std::vector<std::string> lines;
    void onConnectedToMaster() override { lines.push_back("connected"); }
    void onJoinedLobby() override { lines.push_back("lobby"); }
    void onCreatedRoom() override { lines.push_back("created"); }
    void onJoinedRoom() override { lines.push_back("joined"); }
    void onLeftRoom() override { lines.push_back("left"); }
    void onDisconnected(net::DisconnectCause) override { lines.push_back("disconnected"); }
    void onRpc(int sender, std::int32_t view, const std::string& m, const net::ValueArray&) override {
        lines.push_back("rpc:" + m + ":" + std::to_string(view) + ":" + std::to_string(sender));
    }
};

}  // namespace

TEST(Client, OfflineModePlaysAloneWithTheSameNotifications) {
    net::Client c;
    Log log;
    c.setListener(&log);
    c.setOfflineMode(true);
    EXPECT_TRUE(log.lines.empty()) << "nothing is delivered outside poll()";
    c.poll();
    ASSERT_TRUE(c.joinLobby());
    c.poll();
    ASSERT_TRUE(c.createRoom("Solo"));
    c.poll();
    EXPECT_TRUE(c.inRoom());
    EXPECT_TRUE(c.isMasterClient());
    // With target All the call also comes back to the sender, here player 1. It is not polled
    // before leaveRoom, yet it must still be delivered ahead of "left".
    EXPECT_TRUE(c.rpc(1001, "SendSkin", {2}, net::RpcTarget::All, true));
    ASSERT_TRUE(c.leaveRoom());
    c.poll();
    c.disconnect();
    c.poll();
    // "connected" shows up twice because leaving a room puts the client back on the master.
    // Creating a room reports both "created" and "joined".
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"connected", "lobby", "created", "joined", "rpc:SendSkin:1001:1",
                                        "left", "connected", "disconnected"}));
    EXPECT_EQ(c.region(), "none");
}

TEST(Client, ContentTheServerWouldRefuseIsNotSent) {
    net::Client c;
    c.setOfflineMode(true);
    c.poll();
    ASSERT_TRUE(c.createRoom("Solo"));
    c.poll();
    ASSERT_TRUE(c.inRoom());
    eng::LogCapture capture;
    // A pasted chat line past the text limit: the server would refuse it and count it against us.
    const net::Value longLine(net::ValueArray{std::string(net::Limits::kMaxText + 1, 'x')});
    // The text is one character over the limit. Events and rpcs are both checked before sending
    // and report the refusal by returning false.
    EXPECT_FALSE(c.raiseEvent(0, longLine));
    EXPECT_FALSE(c.rpc(1001, "Say", longLine.asArray(), net::RpcTarget::All, false));
    EXPECT_TRUE(capture.contains("longer than"));
    // A refused message leaves the client usable, so a short one still goes out afterwards.
    EXPECT_TRUE(c.raiseEvent(0, net::Value(net::ValueArray{"short"})));
}

TEST(Client, ALongNameIsCutBeforeAWholeCharacter) {
    net::Client c;
    eng::LogCapture capture;
    struct Case {
        std::string name, kept;
    };
    // The limit is 32 bytes, not letters, and 31 are used up here. A two-byte letter would end at
    // byte 33, so it is dropped whole; keeping its first byte would leave broken UTF-8.
    const std::string a31(31, 'a');
    const Case cases[] = {
        {"Player 17", "Player 17"},
        {std::string(40, 'b'), std::string(32, 'b')},
        {a31 + "\xc3\xa9", a31},                          // a two-byte letter across the limit
        {a31 + "\xe2\x82\xac", a31},                      // three bytes
        {"aa" + a31 + "\xc3\xa9", std::string(32, 'a')},  // the limit falls between characters
    };
    for (auto& k : cases) {
        c.setNickName(k.name);
        EXPECT_EQ(c.nickName(), k.kept) << k.name;
    }
}

TEST(Client, HeldNotificationsWaitForTheQueueAndKeepTheirOrder) {
    net::Client c;
    Log log;
    c.setListener(&log);
    c.setOfflineMode(true);
    // While the queue is stopped, poll() delivers nothing but keeps what is waiting, as the
    // pending count of 1 shows.
    c.setMessageQueueRunning(false);
    c.poll();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(c.pendingNotifications(), 1u);
    c.setMessageQueueRunning(true);
    // Turning the queue back on is followed by another poll(), which does the delivery.
    c.poll();
    EXPECT_EQ(log.lines, std::vector<std::string>{"connected"});
}

TEST(Client, PasswordPropertyBecomesThePasswordAndIsNeverAProperty) {
    net::Client c;
    c.setOfflineMode(true);
    c.poll();
    net::RoomOptions o;
    o.customRoomProperties = {{"Map", "Roofs"}, {"Password", "pw"}};
    // Password is also asked for in the lobby list. It must still turn into the locked flag and
    // stay out of the room's properties.
    o.customRoomPropertiesForLobby = {"Map", "Password"};
    ASSERT_TRUE(c.createRoom("Locked", o));
    c.poll();
    // Stops the test here if there is no room, since the lines below dereference it.
    ASSERT_TRUE(c.currentRoom());
    EXPECT_TRUE(c.currentRoom()->locked);
    EXPECT_EQ(c.currentRoom()->customProperties.count("Password"), 0u);
    EXPECT_EQ(c.currentRoom()->customProperties.at("Map").asString(), "Roofs");
}

TEST(Settings, FileThenEnvironment) {
    test::TempDir dir;
    dir.write("service.json", R"({"address": "10.0.0.5", "port": 6000, "region": "kr", "sendRate": 500})");
    auto s = net::ServiceSettings::load(dir.file("service.json"));
    EXPECT_EQ(s.address, "10.0.0.5");
    EXPECT_EQ(s.port, 6000);
    EXPECT_EQ(s.region, "kr");
    // The file asks for 500, which is cut to the upper limit of 60.
    EXPECT_EQ(s.sendRate, 60) << "clamped";
    setenv("PARKOUR_NET_ADDRESS", "192.168.1.9", 1);
    setenv("PARKOUR_NET_PORT", "7777", 1);
    setenv("PARKOUR_NET_REGION", "moon", 1);
    eng::LogCapture capture;
    s = net::ServiceSettings::load(dir.file("service.json"));
    // The environment belongs to the whole process. Left set, these values would override the
    // defaults that the next test expects.
    unsetenv("PARKOUR_NET_ADDRESS");
    unsetenv("PARKOUR_NET_PORT");
    unsetenv("PARKOUR_NET_REGION");
    EXPECT_EQ(s.address, "192.168.1.9");
    EXPECT_EQ(s.port, 7777);
    // The fallback is the region from the file, kr, and not the built-in default eu.
    EXPECT_EQ(s.region, "kr") << "an unknown region is ignored";
    EXPECT_TRUE(capture.contains("moon"));
}

TEST(Settings, BrokenOrMissingFileKeepsTheDefaults) {
    test::TempDir dir;
    dir.write("broken.json", "{ not json");
    eng::LogCapture capture;
    // The first file exists but does not parse; the second was never written. Both have to end in
    // the same defaults.
    for (auto name : {"broken.json", "missing.json"}) {
        auto s = net::ServiceSettings::load(dir.file(name));
        EXPECT_EQ(s.port, 5055) << name;
        EXPECT_EQ(s.region, "eu") << name;
    }
    // One warning per load, two in total, so neither failure passes silently.
    EXPECT_EQ(capture.count(eng::LogLevel::Warning), 2);
}
