/*
 * Checks what the server passes on between clients in a room, what it keeps for late joiners and
 * what it drops. Each peer has a client and a recorder that writes what reaches it as text lines,
 * which the tests count or compare. Sending only starts the traffic: until runs it up to an
 * expected event, and settle gives unwanted messages time to arrive before a test claims there are
 * none. The peer that opens the room is its master.
 */
#include <gtest/gtest.h>

#include "loopback_fixture.hpp"

using eng::net::InstantiateInfo;
using eng::net::RpcTarget;
using eng::net::Value;
using eng::net::ValueArray;
using test::Loopback;

namespace {

// The owner creates its player the way the game does: a networked creation, then its skin
// as a buffered call on the new object's view.
std::int32_t spawn(Loopback::Peer& p, int skin) {
    InstantiateInfo info;
    info.prefab = "NetworkPlayer";
    info.position = {1, 2, 3};
    // The id is chosen by the creator before anything is sent, since both the creation and the
    // skin call have to name the same view.
    info.viewIds = {p.client->allocateViewId()};
    EXPECT_TRUE(p.client->instantiate(info));
    // Must follow the creation: the call is addressed to a view that other clients know only once
    // the object is there.
    EXPECT_TRUE(p.client->rpc(info.viewIds[0], "SendSkin", {Value(skin)}, RpcTarget::All, true));
    return info.viewIds[0];
}

}  // namespace

TEST(Traffic, LateJoinerGetsEveryCreationBeforeItsBufferedCalls) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& late = net.add("Late");
    ASSERT_TRUE(net.room(a, "Room", {&b}));
    const auto va = spawn(a, 2);
    ASSERT_TRUE(net.until([&] { return b.rec.with("rpc:SendSkin").size() == 1; }));
    const auto vb = spawn(b, 3);
    // Not buffered: a later joiner must not see it.
    ASSERT_TRUE(a.client->rpc(va, "CreatePlayer", {}, RpcTarget::All, false));
    // The three are A's own skin call, B's skin call and A's own CreatePlayer.
    ASSERT_TRUE(net.until([&] { return a.rec.with("rpc:").size() == 3; }));
    EXPECT_EQ(a.rec.with("create:").size(), 1u) << "the creator's own copy is made locally, not echoed";

    ASSERT_TRUE(late.client->joinRoom("Room"));
    // Only the two skins are due; an unwanted CreatePlayer would show up in the full comparison
    // below.
    ASSERT_TRUE(net.until([&] { return late.rec.with("rpc:").size() == 2; }));
    const std::string ia = std::to_string(a.client->localActor()),
                      ib = std::to_string(b.client->localActor());
    // The replay keeps the order in which the server took things: A's creation and skin, then B's.
    // A line reads as prefab, creator and view, or as method, view, arguments and caller.
    const std::vector<std::string> expected = {
        "create:NetworkPlayer@" + ia + "[" + std::to_string(va) + "]",
        "rpc:SendSkin:" + std::to_string(va) + ":[2]:" + ia,
        "create:NetworkPlayer@" + ib + "[" + std::to_string(vb) + "]",
        "rpc:SendSkin:" + std::to_string(vb) + ":[3]:" + ib,
    };
    // Picks out creations and calls in the order recorded and leaves out other lines, such as
    // those about peers. rfind with position 0 matches only at the start of a line.
    std::vector<std::string> got;
    for (auto& l : late.rec.lines)
        if (l.rfind("create:", 0) == 0 || l.rfind("rpc:", 0) == 0) got.push_back(l);
    EXPECT_EQ(got, expected);
    // The sender ran its own call at once, with its own actor number.
    EXPECT_TRUE(a.rec.has("rpc:SendSkin:" + std::to_string(va) + ":[2]:" + ia));
}

TEST(Traffic, OwnerLeavingDropsItsObjectsAndCalls) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& late = net.add("Late");
    ASSERT_TRUE(net.room(a, "Room", {&b}));
    spawn(a, 1);
    const auto vb = spawn(b, 2);
    // One creation each is enough, as a peer records the other's object and not its own.
    ASSERT_TRUE(
        net.until([&] { return a.rec.with("create:").size() == 1 && b.rec.with("create:").size() == 1; }));
    // Two creations and two skins. When B leaves, its pair goes and A's 2 entries stay.
    ASSERT_EQ(net.server().core().findRoom("eu", "1.20", "Room")->cached, 4u);
    b.client->leaveRoom();
    ASSERT_TRUE(net.until([&] { return a.rec.has("gone:B"); }));
    EXPECT_EQ(net.server().core().findRoom("eu", "1.20", "Room")->cached, 2u);
    ASSERT_TRUE(late.client->joinRoom("Room"));
    ASSERT_TRUE(net.until([&] { return late.rec.with("rpc:").size() == 1; }));
    // The wait above ends at the first call, so anything of B's that was still on its way gets
    // time to arrive.
    net.settle();
    for (auto& l : late.rec.lines)
        EXPECT_EQ(l.find(std::to_string(vb)), std::string::npos) << l;
}

TEST(Traffic, EventsReachTheOthersAndNotTheSender) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& c = net.add("C");
    ASSERT_TRUE(net.room(a, "Chat", {&b, &c}));
    struct Got {
        int code, sender;
        std::string line;
    };
    std::vector<Got> atA, atB, atC;
    auto receiver = [](std::vector<Got>& into) {
        return [&into](std::uint8_t code, const Value& content, int sender) {
            // Keeps only the first element, as text, and an empty string when the array has none,
            // so that indexing never goes past the end.
            into.push_back({code, sender, content.asArray().empty() ? "" : content.asArray()[0].asString()});
        };
    };
    a.client->addEventReceiver(receiver(atA));
    b.client->addEventReceiver(receiver(atB));
    const int removed = c.client->addEventReceiver(receiver(atC));
    // Removed before anything is raised, so C is in the room for both events and still must record
    // none.
    c.client->removeEventReceiver(removed);
    ASSERT_TRUE(a.client->raiseEvent(0, Value(ValueArray{Value("hello")})));
    ASSERT_TRUE(a.client->raiseEvent(7, Value(ValueArray{Value("second")})));
    // B is the only one who should hear anything, so its two events mark the point after which A
    // and C can be checked.
    ASSERT_TRUE(net.until([&] { return atB.size() == 2; }));
    net.settle();
    EXPECT_TRUE(atA.empty());
    EXPECT_TRUE(atC.empty()) << "a removed receiver hears nothing";
    EXPECT_EQ(atB[0].code, 0);
    EXPECT_EQ(atB[0].line, "hello");
    EXPECT_EQ(atB[0].sender, a.client->localActor());
    EXPECT_EQ(atB[1].code, 7);
}

TEST(Traffic, StreamsArriveAtTheOthersOnlyFromTheViewsOwner) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    ASSERT_TRUE(net.room(a, "Run", {&b}));
    const auto mine = a.client->allocateViewId();
    const auto theirs = b.client->allocateViewId();
    eng::net::Bytes pose(28, 0x11);
    // Both entries travel in one message, so the server has to judge them one by one: A's own view
    // passes, B's does not, and the bad entry must not take the good one with it.
    ASSERT_TRUE(a.client->sendStream({{mine, pose}, {theirs, pose}}));
    ASSERT_TRUE(net.until([&] { return !b.rec.with("stream:").empty(); }));
    net.settle();
    // The recorder notes the view, the size of the data and the sender; 28 is the length of pose.
    EXPECT_EQ(b.rec.with("stream:"), (std::vector<std::string>{"stream:" + std::to_string(mine) + ":28:" +
                                                               std::to_string(a.client->localActor())}))
        << "an entry for someone else's view is dropped";
    EXPECT_TRUE(a.rec.with("stream:").empty());
}

TEST(Traffic, SceneFollowsTheMasterAndALateJoinerLoadsIt) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& late = net.add("Late");
    // The creator loads before its room exists, as the lobby's create path does.
    a.client->setRoomScene("level1");
    ASSERT_TRUE(net.room(a, "Sync", {&b}));
    EXPECT_TRUE(b.rec.has("scene:level1"));
    EXPECT_FALSE(a.rec.has("scene:level1")) << "the creator already loaded it";
    // This object belongs to level1. The change to NightRoof below must take it out of the cache,
    // which the last check of this test depends on.
    spawn(a, 0);
    ASSERT_TRUE(net.until([&] { return b.rec.with("create:").size() == 1; }));
    b.client->setRoomScene("Towers");  // not the master: ignored
    a.client->setRoomScene("NightRoof");
    ASSERT_TRUE(net.until([&] { return b.rec.has("scene:NightRoof"); }));
    net.settle();
    EXPECT_FALSE(a.rec.has("scene:Towers"));
    ASSERT_TRUE(late.client->joinRoom("Sync"));
    ASSERT_TRUE(net.until([&] { return late.rec.has("scene:NightRoof"); }));
    net.settle();
    EXPECT_TRUE(late.rec.with("create:").empty()) << "objects of the old scene are not replayed";
}

TEST(Traffic, CallsToTheMasterOnly) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& c = net.add("C");
    ASSERT_TRUE(net.room(a, "M", {&b, &c}));
    // The test makes no object with view 5; only the routing by target is checked. A opened the
    // room, so Ask must reach A alone, while Tell must reach A and C but not its sender B.
    ASSERT_TRUE(c.client->rpc(5, "Ask", {}, RpcTarget::MasterClient, false));
    ASSERT_TRUE(b.client->rpc(5, "Tell", {Value("x")}, RpcTarget::Others, false));
    ASSERT_TRUE(
        net.until([&] { return a.rec.with("rpc:Ask").size() == 1 && c.rec.with("rpc:Tell").size() == 1; }));
    net.settle();
    EXPECT_TRUE(b.rec.with("rpc:Ask").empty());
    EXPECT_TRUE(c.rec.with("rpc:Ask").empty());
    EXPECT_TRUE(b.rec.with("rpc:Tell").empty());
}

TEST(Traffic, CreationsAndCallsSentBeforeTheSenderHeardOfAMapChangeAreDropped) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& late = net.add("Late");
    ASSERT_TRUE(net.room(a, "Maps", {&b}));
    a.client->setRoomScene("Towers");
    // Polled by hand because the loop below runs only the server. Using until here could let B
    // hear of the change, and the situation under test would be gone.
    a.client->poll();
    // The server takes the change before B has polled, so B still plays the old map when it
    // creates its player there.
    for (int i = 0; i < 300 && net.server().core().findRoom("eu", "1.20", "Maps")->scene != "Towers"; ++i)
        net.server().service(1);
    ASSERT_EQ(net.server().core().findRoom("eu", "1.20", "Maps")->scene, "Towers");
    // The checks inside spawn still pass: B's client does not know of the change and accepts both
    // requests. It is the server that has to drop them.
    spawn(b, 1);
    // A buffered call on the scene's own view would reach the new scene's object of that id.
    ASSERT_TRUE(b.client->rpc(1, "Stale", {}, RpcTarget::All, true));
    ASSERT_TRUE(net.until([&] { return b.rec.has("scene:Towers"); }));
    // Sent after the stale creation and calls, so once A has this one, they would have reached A
    // as well if the server had passed them on.
    ASSERT_TRUE(b.client->rpc(1, "Fresh", {}, RpcTarget::Others, false));
    ASSERT_TRUE(net.until([&] { return !a.rec.with("rpc:Fresh").empty(); }));
    EXPECT_TRUE(a.rec.with("create:").empty()) << "the object of the old map would linger in the new one";
    EXPECT_TRUE(a.rec.with("rpc:SendSkin").empty());
    EXPECT_TRUE(a.rec.with("rpc:Stale").empty());
    // After the change, creations go through as before.
    const auto vb = spawn(b, 2);
    // One and not two: the creation sent from the old map must not count here.
    ASSERT_TRUE(net.until([&] { return a.rec.with("create:").size() == 1; }));
    ASSERT_TRUE(late.client->joinRoom("Maps"));
    ASSERT_TRUE(net.until([&] { return late.rec.with("create:").size() == 1; }));
    net.settle();
    EXPECT_EQ(late.rec.with("create:"),
              std::vector<std::string>{"create:NetworkPlayer@" + std::to_string(b.client->localActor()) +
                                       "[" + std::to_string(vb) + "]"});
    EXPECT_TRUE(late.rec.with("rpc:Stale").empty());
    EXPECT_EQ(late.rec.with("rpc:SendSkin").size(), 1u) << "the skin sent in the new scene";
}

TEST(Traffic, ASceneLoadedOnTheWayBackToTheLobbyIsNotTheNextRoomsScene) {
    Loopback net;
    auto& a = net.add("A", "eu", "1.20", false);
    auto& b = net.add("B");
    // Leaving a room loads the menu through the service before the lobby is joined again.
    a.client->setRoomScene("Menu");
    // Joining the lobby is what makes the client forget the scene. Without this step a scene set
    // before the room exists becomes the room's scene, as
    // SceneFollowsTheMasterAndALateJoinerLoadsIt expects.
    ASSERT_TRUE(a.client->joinLobby());
    ASSERT_TRUE(net.until([&] { return a.rec.has("lobby"); }));
    ASSERT_TRUE(net.room(a, "Plain", {&b}));
    net.settle();
    EXPECT_TRUE(b.rec.with("scene:").empty());
    EXPECT_EQ(net.server().core().findRoom("eu", "1.20", "Plain")->scene, "");
}
