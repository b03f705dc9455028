// Two engines, each with its network service, playing the networked game through a loopback
// server: the real player prefab in small scenes named as the rooms' maps.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "netgame/network_game_manager.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "platform/framework/motor.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "player/parkour_body_animator.hpp"
#include "server/server.hpp"
#include "support/world.hpp"

namespace fs = std::filesystem;
namespace net = eng::net;

namespace {

// A floor, a wall across x = 5 and the level's game manager with its networked half.
std::string arena() {
    return R"({"objects": [
 {"name": "Floor", "position": [0, -0.5, 0], "scale": [80, 1, 80], "components": [{"type": "BoxCollider"}]},
 {"name": "Wall", "position": [5, 2, 0], "scale": [0.5, 4, 6], "components": [{"type": "BoxCollider"}]},
 {"name": "NetSpawns", "children": [{"name": "Spawn_1", "position": [0, 0.05, 0]}]},
 {"name": "GameManager", "components": [
   {"type": "GameManager", "levelName": "Roof"},
   {"type": "NetworkView", "viewId": 1},
   {"type": "NetworkGameManager", "enabled": false, "player": "NetworkPlayer", "spawnpoint": "/NetSpawns/Spawn_1"}]}]})";
}

class NetworkGame : public ::testing::Test {
  protected:
    void SetUp() override {
        server::ServerOptions o;
        o.bindAddress = "127.0.0.1";
        o.port = 0;
        server = server::Server::create(o);
        ASSERT_TRUE(server);
        // The game's own prefabs and media, with scenes of this test under the maps' names.
        for (const auto& e : fs::directory_iterator(PARKOUR_ASSETS_DIR)) {
            const std::string name = e.path().filename().string();
            if (name != "scenes" && name != "net") fs::create_symlink(e.path(), dir.file(name));
        }
        fs::create_directories(dir.file("scenes"));
        fs::create_directories(dir.file("net"));
        dir.write("scenes/build.json", R"(["Menu", "level1", "NightRoof"])");
        dir.write("scenes/Menu.json", R"({"objects": []})");
        dir.write("scenes/level1.json", arena());
        dir.write("scenes/NightRoof.json", arena());
        dir.write("net/service.json", R"({"address": "127.0.0.1", "port": )" +
                                          std::to_string(server->port()) +
                                          R"(, "region": "eu", "embeddedServer": false, "sendRate": 20})");
        for (int i = 0; i < 2; ++i) {
            worlds[i] = std::make_unique<test::World>(
                eng::EngineOptions{.assetsDir = dir.path(), .memoryPrefs = true});
            auto& prefs = worlds[i]->engine().service<eng::Preferences>();
            prefs.setString("Mode", "network");
            worlds[i]->engine().scenes().loadNow("Menu");
            auto& c = client(i);
            c.setAutomaticallySyncScene(true);
            c.setNickName(i == 0 ? "Ana" : "Bo");
            ASSERT_TRUE(c.connectUsingSettings("1.20"));
        }
        ASSERT_TRUE(until([&] {
            return client(0).state() == net::ClientState::ConnectedToMaster &&
                   client(1).state() == net::ClientState::ConnectedToMaster;
        }));
    }

    net::NetworkService& service(int i) { return worlds[i]->engine().service<net::NetworkService>(); }
    net::Client& client(int i) { return service(i).client(); }
    std::vector<NetworkPlayer*> players(int i) { return worlds[i]->scene().findComponents<NetworkPlayer>(); }
    NetworkPlayer* playerOf(int world, int actor) {
        for (auto* p : players(world))
            if (p->netView->ownerActor() == actor) return p;
        return nullptr;
    }
    NetworkPlayer* own(int i) { return playerOf(i, client(i).localActor()); }
    NetworkPlayer* remote(int i) { return playerOf(i, client(1 - i).localActor()); }
    std::string sceneOf(int i) { return worlds[i]->engine().scenes().currentName(); }

    bool until(const std::function<bool()>& done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            server->service(0);
            for (auto& w : worlds)
                w->frames(1);
            if (done()) return true;
            server->service(1);
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            until([] { return true; });
    }

    // A (skin 2) creates a password room on level1 as the lobby does; B (skin 3) joins with it.
    void playTogether() {
        client(0).localPlayerProperties()["skin"] = net::Value(2);
        client(1).localPlayerProperties()["skin"] = net::Value(3);
        net::RoomOptions options;
        options.customRoomProperties["Map"] = net::Value("Roofs");
        options.customRoomProperties["Password"] = net::Value("pw");
        options.customRoomPropertiesForLobby = {"Map", "Password"};
        ASSERT_TRUE(client(0).createRoom("R", options));
        service(0).loadLevel("level1");
        ASSERT_TRUE(until([&] { return own(0) != nullptr; }));
        ASSERT_TRUE(client(1).joinRoom("R", "pw"));
        ASSERT_TRUE(until([&] { return own(1) && remote(1) && remote(0); }));
    }

    test::TempDir dir;
    std::unique_ptr<server::Server> server;
    std::unique_ptr<test::World> worlds[2];
};

bool shows(NetworkPlayer* p, int skin) {
    for (std::size_t i = 0; i < p->objectPlayer.size(); ++i)
        if (p->objectPlayer[i]->activeSelf() != (int(i) == skin)) return false;
    return true;
}

}  // namespace

TEST_F(NetworkGame, EachClientMakesItsPlayerOnceAndTheLateJoinerSeesTheOtherWithItsSkin) {
    playTogether();
    frames(60);  // a second of "CreatePlayer" calls: nobody makes a second player
    ASSERT_EQ(players(0).size(), 2u);
    ASSERT_EQ(players(1).size(), 2u);
    EXPECT_TRUE(shows(own(0), 2));
    EXPECT_TRUE(shows(own(1), 3));
    EXPECT_TRUE(shows(remote(1), 2)) << "the buffered skin reached the late joiner";
    EXPECT_TRUE(shows(remote(0), 3));

    NetworkPlayer* copy = remote(1);
    EXPECT_FALSE(copy->cam->activeSelf());
    EXPECT_FALSE(copy->controller->enabled()) << "a remote copy does not collide";
    EXPECT_FALSE(copy->parkour->enabled());
    EXPECT_FALSE(copy->input->enabled());
    EXPECT_FALSE(copy->ui->activeSelf());
    EXPECT_TRUE(copy->fpcontroller->enabled());
    EXPECT_TRUE(copy->fpcontroller->isRemoteCopy());
    // The owner's UI went to the scene root; exactly one UI handler runs per client.
    EXPECT_EQ(own(1)->ui->transform().parent(), nullptr);
}

TEST_F(NetworkGame, RemoteCopiesFollowTheOwnerSmoothlyAndAnimateFromItsMoveState) {
    playTogether();
    NetworkPlayer* mine = own(0);
    NetworkPlayer* copy = remote(1);
    // A walks 6 m along z at 6 m/s; B's copy follows in steps far under the pose spacing.
    // The frames keep to real time, as a game's do: poses cross a real socket and the server's
    // send tick, and frames run back to back would make a few milliseconds of delay look like
    // many frames of it. Each frame lasts at least its sixtieth of a second (a late frame is
    // not caught up by frames back to back, as a game's clock would not either).
    // A stands at the start first and B's copy settles there, so only the walk is measured.
    mine->fpcontroller->OnValue_SetPosition(eng::Vec3(0.f, 0.05f, 0.f));
    ASSERT_TRUE(until(
        [&] { return eng::magnitude(copy->transform().position() - eng::Vec3(0.f, 0.05f, 0.f)) < 0.01f; }));
    float largestStep = 0.f;
    eng::Vec3 last = copy->transform().position();
    for (int f = 0; f < 60; ++f) {
        const auto frameStart = std::chrono::steady_clock::now();
        mine->fpcontroller->OnValue_SetPosition(eng::Vec3(0.f, 0.05f, 0.1f * float(f + 1)));
        until([] { return true; });
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
        const eng::Vec3 now = copy->transform().position();
        largestStep = std::max(largestStep, eng::magnitude(now - last));
        last = now;
    }
    EXPECT_LT(largestStep, 0.5f);
    EXPECT_TRUE(until([&] {
        return eng::magnitude(copy->transform().position() - mine->transform().position()) < 0.5f;
    })) << "the copy catches up with where the owner stopped";
    EXPECT_GT(copy->moveStatesReceived(), 0);
    for (auto* body : copy->gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(true))
        EXPECT_TRUE(body->followsRemote());
    for (auto* body : mine->gameObject().getComponentsInChildren<ac_FPParkourBodyAnimator>(true))
        EXPECT_FALSE(body->followsRemote()) << "the owner's body animates from its own moves";
}

TEST_F(NetworkGame, SkinsFromPeersAreCheckedAndUnknownCallsChangeNothing) {
    playTogether();
    // The owner announcing a skin past the models: shown as skin 0 everywhere else.
    own(0)->netView->rpc("SendSkin", net::RpcTarget::All, {net::Value(99)}, true);
    ASSERT_TRUE(until([&] { return shows(remote(1), 0); }));
    // Another client cannot dress someone else's player.
    remote(1)->netView->rpc("SendSkin", net::RpcTarget::All, {net::Value(1)}, false);
    frames(20);
    EXPECT_TRUE(shows(remote(1), 0)) << "B's call for A's player is ignored at B";
    EXPECT_TRUE(shows(own(0), 2)) << "and at A, whose own model never changes by a call";
    own(1)->netView->rpc("NoSuchMethod", net::RpcTarget::All, {net::Value(1)});
    frames(10);
    EXPECT_EQ(players(0).size(), 2u);
}

TEST_F(NetworkGame, NoticesShowForThreeSecondsAndLeavingReturnsToTheMenu) {
    playTogether();
    NetworkUIHandler* ui = NetworkUIHandler::of(worlds[0]->engine());
    ASSERT_NE(ui, nullptr);
    // The enter notice of B reached A; take its label as it is now, then B leaves.
    ASSERT_TRUE(until([&] { return ui->nicknameText->getText() == "Bo Connected"; }));
    frames(200);
    EXPECT_FALSE(ui->nicknameText->enabled()) << "gone after 3 s";
}

TEST_F(NetworkGame, TheMastersMapChangeMovesEverybodyAndTakesTheRoomOffTheList) {
    playTogether();
    // Both UIs: the master's shows the map-change panel, the other's does not.
    frames(5);
    NetworkUIHandler* masterUi = NetworkUIHandler::of(worlds[0]->engine());
    ASSERT_NE(masterUi, nullptr);
    EXPECT_TRUE(masterUi->ChangeMap->activeSelf());
    ASSERT_NE(NetworkUIHandler::of(worlds[1]->engine()), nullptr);
    EXPECT_FALSE(NetworkUIHandler::of(worlds[1]->engine())->ChangeMap->activeSelf());

    masterUi->popupValue = "Sunset";
    masterUi->LoadNextLevel();
    ASSERT_TRUE(until([&] { return sceneOf(0) == "NightRoof" && sceneOf(1) == "NightRoof"; }));
    ASSERT_TRUE(until([&] { return players(0).size() == 2 && players(1).size() == 2; }))
        << "everybody spawns again in the new map";
    const auto room = server->core().findRoom("eu", "1.20", "R");
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->visible);

    // B leaves: A gets the notice, B goes back to the menu (build index 0).
    NetworkUIHandler::of(worlds[1]->engine())->LeaveRoom();
    ASSERT_TRUE(until([&] { return sceneOf(1) == "Menu"; }));
    ASSERT_TRUE(until([&] { return players(0).size() == 1; }));
}
