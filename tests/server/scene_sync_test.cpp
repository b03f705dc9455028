// Two engines, each with its network service, playing in one room through a loopback server.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/net/network_service.hpp"
#include "platform/net/view_stream.hpp"
#include "platform/scene/registry.hpp"
#include "server/server.hpp"
#include "support/loopback_frames.hpp"
#include "support/world.hpp"

namespace net = eng::net;

namespace {

// A player template's stand-in: records how its copy was made and what reached it.
class NetProbe : public eng::Component, public net::Observed {
  public:
    bool ownedAtCreation = false;
    // Stays -1 until a SendSkin call arrives, so a copy that never got its skin cannot pass for
    // one that did.
    int skin = -1;
    // The last position received, kept apart from the transform so that a test compares what came
    // over the network.
    eng::Vec3 target{};
    int reads = 0;

    // Ownership is sampled here and not when the test looks, so the flag shows whether the view
    // already had its owner while the object was being made.
    void awake() override {
        auto* view = gameObject().getComponent<net::NetworkView>();
        ownedAtCreation = view && view->isMine();
    }
    void SendSkin(int i) { skin = i; }
    void methods(eng::Methods& m) override { m("SendSkin", &NetProbe::SendSkin); }
    // Both branches must handle the same values in the same order: position, then rotation. The
    // reader takes the rotation off the stream although nothing uses it. One pass through the
    // reading branch adds 1 to reads, which lets a test measure the send rate.
    void onSerializeView(net::ViewStream& s) override {
        if (s.isWriting()) {
            s.send(transform().position());
            s.send(transform().rotation());
        } else {
            target = s.receiveVec3();
            s.receiveQuat();
            ++reads;
        }
    }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kNetProbeRegistered =
    eng::ComponentRegistry::instance().add<NetProbe>("NetProbe");

// The scene's manager: makes the local player once, whoever's call asks for it.
class SpawnProbe : public eng::Component {
  public:
    // Counts each arrival, also those that return early below because the player exists. A test
    // can therefore wait on it to learn that a call which changed nothing has come through.
    int calls = 0;
    eng::Handle<eng::GameObject> player;

    void CreatePlayer() {
        ++calls;
        // CreatePlayer goes to all clients, so a client that already has its player sees it again
        // when somebody else joins in. Without this check it would make a second one.
        if (player) return;
        auto& service = engine().service<net::NetworkService>();
        player.reset(service.instantiate("Runner", {0, 1, 0}, eng::kIdentity));
        if (!player) return;
        auto* view = player->getComponent<net::NetworkView>();
        // The skin tells on which call the player was made: on the first, calls is 1 and 3 - 1
        // sends 2; on the second it would send 1. The last argument buffers the call, so a client
        // joining later gets the skin too.
        view->rpc("SendSkin", net::RpcTarget::All, {net::Value(3 - calls)}, true);
    }
    void methods(eng::Methods& m) override { m("CreatePlayer", &SpawnProbe::CreatePlayer); }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kSpawnProbeRegistered =
    eng::ComponentRegistry::instance().add<SpawnProbe>("SpawnProbe");

// worlds[0] is A, which creates the room and so is its master; worlds[1] is B, which joins. Both
// engines read the same asset directory, so scene names, prefabs and the manager's view id agree
// between them.
class SceneSync : public ::testing::Test {
  protected:
    void SetUp() override {
        server::ServerOptions o;
        o.bindAddress = "127.0.0.1";
        // Port 0 lets the system pick a free one. The server therefore has to exist before
        // net/service.json is written below with the port it really got.
        o.port = 0;
        server = server::Server::create(o);
        ASSERT_TRUE(server);
        for (const char* sub : {"scenes", "prefabs", "net"})
            std::filesystem::create_directories(dir.file(sub));
        dir.write("scenes/build.json", R"(["Menu", "Arena", "Roof"])");
        dir.write("scenes/Menu.json", R"({"objects": []})");
        // View id 1 is fixed in the scene data, so a call made on one engine's manager finds the
        // manager of the other. Roof gets the same contents as Arena and differs only by name.
        const char* arena = R"({"objects": [
            {"name": "Manager", "components": [{"type": "NetworkView", "viewId": 1}, {"type": "SpawnProbe"}]}]})";
        dir.write("scenes/Arena.json", arena);
        dir.write("scenes/Roof.json", arena);
        dir.write("prefabs/Runner.json", R"({"name": "Runner", "components": [
            {"type": "NetworkView", "observed": [{"object": ".", "component": "NetProbe"}]},
            {"type": "NetProbe"}]})");
        dir.write("net/service.json", R"({"address": "127.0.0.1", "port": )" +
                                          std::to_string(server->port()) +
                                          R"(, "region": "eu", "embeddedServer": false, "sendRate": 20})");
        for (auto& w : worlds) {
            w = std::make_unique<test::World>(
                eng::EngineOptions{.assetsDir = dir.path(), .memoryPrefs = true});
            loop.add(*w);
            w->engine().scenes().loadNow("Menu");
            auto& s = service(*w);
            // Set on both clients before they connect: B's loading of the master's scene in these
            // tests depends on it.
            s.client().setAutomaticallySyncScene(true);
            ASSERT_TRUE(s.client().connectUsingSettings("1.20"));
        }
        // Tests create or join a room straight after SetUp, so both clients have to be connected
        // to the master first.
        ASSERT_TRUE(until([&] {
            return client(0).state() == net::ClientState::ConnectedToMaster &&
                   client(1).state() == net::ClientState::ConnectedToMaster;
        }));
    }

    static net::NetworkService& service(test::World& w) { return w.engine().service<net::NetworkService>(); }
    net::Client& client(int i) { return service(*worlds[i]).client(); }
    // Null while the current scene has no manager, as in Menu, so it also serves as the condition
    // that an arena has loaded.
    SpawnProbe* manager(int i) { return worlds[i]->scene().findComponent<SpawnProbe>(); }
    std::vector<NetProbe*> runners(int i) { return worlds[i]->scene().findComponents<NetProbe>(); }
    // Each player has a copy in each world: the first argument picks whose engine to look in, the
    // second whose player to find. Null means that copy is not there, which the waits use both for
    // arrival and for removal.
    NetProbe* runnerOf(int world, int actor) {
        for (auto* p : runners(world))
            if (p->getComponent<net::NetworkView>()->ownerActor() == actor) return p;
        return nullptr;
    }

    // Frames on both engines (and the server between them) until `done` holds.
    bool until(const std::function<bool()>& done, double seconds = 3.0) { return loop.until(done, seconds); }
    void frames(int n) { loop.frames(n); }

    // A creates "R" and loads the arena at once, as the lobby does; B joins.
    void playTogether() {
        ASSERT_TRUE(client(0).createRoom("R"));
        service(*worlds[0]).loadLevel("Arena");
        // Entering the room and loading the scene finish independently, and the call below needs
        // both.
        ASSERT_TRUE(until([&] { return client(0).inRoom() && manager(0); }));
        manager(0)->getComponent<net::NetworkView>()->rpc("CreatePlayer", net::RpcTarget::All);
        // Checked without waiting: a call to all runs on its sender at once, so A's player exists
        // when rpc returns.
        ASSERT_TRUE(runnerOf(0, client(0).localActor()));
        // The call to all went before A's creation and skin on the same ordered channel: once the
        // server holds those two, it has passed the call on, and B joining after it never gets it.
        ASSERT_TRUE(until([&] {
            const auto room = server->core().findRoom("eu", "1.20", "R");
            // The two are A's creation and its buffered SendSkin. CreatePlayer was sent without
            // buffering and is not counted.
            return room && room->cached == 2;
        }));
        ASSERT_TRUE(client(1).joinRoom("R"));
        ASSERT_TRUE(until([&] { return runnerOf(1, client(0).localActor()) && manager(1); }));
    }

    // Members are destroyed in reverse order: the loop first, then the worlds, then the server
    // they talk to, and last the directory they were loaded from.
    test::TempDir dir;
    std::unique_ptr<server::Server> server;
    std::unique_ptr<test::World> worlds[2];
    // The callback looks up the server on each call, so the loop can be built before SetUp has
    // made it, as long as no frame runs earlier.
    test::LoopbackFrames loop{[this](int waitMs) { server->service(waitMs); }};
};

}  // namespace

TEST_F(SceneSync, LateJoinerLoadsTheRoomsSceneThenGetsThePlayersWithTheirSkins) {
    playTogether();
    EXPECT_EQ(worlds[1]->engine().scenes().currentName(), "Arena");
    NetProbe* remote = runnerOf(1, client(0).localActor());
    EXPECT_FALSE(remote->ownedAtCreation) << "a copy knows at creation that it is not owned";
    EXPECT_EQ(remote->skin, 2) << "the buffered call came after the object existed";
    NetProbe* own = runnerOf(0, client(0).localActor());
    EXPECT_TRUE(own->ownedAtCreation);
    EXPECT_EQ(own->skin, 2) << "a call to all reaches its sender";

    // B's call makes B's player, and makes A (who has one) do nothing.
    manager(1)->getComponent<net::NetworkView>()->rpc("CreatePlayer", net::RpcTarget::All);
    // A's manager has counted 2: its own call from playTogether and now B's. Waiting for that
    // count proves the call reached A before the sizes below show that it made nothing.
    ASSERT_TRUE(until([&] { return runnerOf(0, client(1).localActor()) && manager(0)->calls == 2; }));
    EXPECT_EQ(runners(0).size(), 2u);
    EXPECT_EQ(runners(1).size(), 2u);
    // B joined after A's call, so its manager made the player at calls == 1 and sent 3 - 1 = 2.
    EXPECT_EQ(runnerOf(0, client(1).localActor())->skin, 2);
}

TEST_F(SceneSync, OwnedPosesStreamToTheOtherCopies) {
    playTogether();
    NetProbe* own = runnerOf(0, client(0).localActor());
    own->transform().setPosition({4, 5, 6});
    ASSERT_TRUE(until([&] { return runnerOf(1, client(0).localActor())->target == eng::Vec3(4, 5, 6); }));
    frames(10);
    EXPECT_EQ(own->reads, 0) << "the owner writes, never reads";
    // Reads since B got its copy, not only in the ten frames above. Those add about three, as 60 /
    // 20 gives one write every third frame; the upper limit leaves room for the frames spent
    // waiting.
    const int reads = runnerOf(1, client(0).localActor())->reads;
    EXPECT_GE(reads, 2);
    EXPECT_LE(reads, 12) << "about one write every third frame at 20 a second and 60 frames a second";
}

TEST_F(SceneSync, LeavingTakesTheLeaversObjectsAway) {
    playTogether();
    manager(1)->getComponent<net::NetworkView>()->rpc("CreatePlayer", net::RpcTarget::All);
    ASSERT_TRUE(until([&] { return runners(0).size() == 2; }));
    // Taken while B is still in the room, because the check below needs the number after B has
    // left.
    const int b = client(1).localActor();
    ASSERT_TRUE(client(1).leaveRoom());
    ASSERT_TRUE(until([&] { return runnerOf(0, b) == nullptr; }));
    EXPECT_EQ(runners(0).size(), 1u);
}

TEST_F(SceneSync, MasterChangesTheMapForEverybody) {
    playTogether();
    service(*worlds[1]).loadLevel("Menu");  // not the master: only itself
    ASSERT_TRUE(until([&] { return worlds[1]->engine().scenes().currentName() == "Menu"; }));
    // Nothing should happen on A, so there is no event to wait for; a few frames give a wrongly
    // passed on change time to show.
    frames(3);
    EXPECT_EQ(worlds[0]->engine().scenes().currentName(), "Arena");
    service(*worlds[0]).loadLevel("Roof");
    ASSERT_TRUE(until([&] {
        return worlds[0]->engine().scenes().currentName() == "Roof" &&
               worlds[1]->engine().scenes().currentName() == "Roof";
    }));
    EXPECT_TRUE(runners(1).empty()) << "the old scene's players went with it";
}

TEST_F(SceneSync, MasterReloadingTheMapPlayingNowReloadsItEverywhere) {
    playTogether();
    // The scene is called Arena before and after the reload, so its name cannot show that anything
    // happened. The handle turns false once the old manager's object is destroyed, and that is
    // what the wait looks for.
    eng::Handle<eng::GameObject> oldManager(&manager(1)->gameObject());
    ASSERT_EQ(runners(1).size(), 1u);
    service(*worlds[0]).loadLevel("Arena");
    ASSERT_TRUE(until([&] { return !oldManager && manager(1); }))
        << "the other client reloads the scene, not only the master";
    EXPECT_TRUE(runners(1).empty()) << "the master's player of the old load is gone";
    // Everybody spawns again into the fresh scene; a later joiner would see exactly these.
    manager(0)->getComponent<net::NetworkView>()->rpc("CreatePlayer", net::RpcTarget::All);
    ASSERT_TRUE(until([&] { return runners(0).size() == 2 && runners(1).size() == 2; }));
    // The old load's creation and skin must have left the cache; had they stayed, the count would
    // be 6.
    EXPECT_EQ(server->core().findRoom("eu", "1.20", "R")->cached, 4u) << "two creations and two skins";
}
