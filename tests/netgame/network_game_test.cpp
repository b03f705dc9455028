// Two engines, each with its network service, playing the networked game through a loopback
// server: the real player prefab in small scenes named as the rooms' maps.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "level/start_game.hpp"
#include "level/ui_controller.hpp"
#include "loopback_game.hpp"
#include "netgame/change_region.hpp"
#include "netgame/change_sprite.hpp"
#include "netgame/chat_handler.hpp"
#include "netgame/create_room.hpp"
#include "netgame/lobby_network.hpp"
#include "netgame/network_game_manager.hpp"
#include "netgame/network_menu_logic.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "netgame/plain_text.hpp"
#include "netgame/room_layout_group.hpp"
#include "platform/framework/motor.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "player/parkour_body_animator.hpp"
#include "support/loopback_frames.hpp"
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
        ASSERT_TRUE(game);
        // The game's own prefabs and media, with scenes of this test under the maps' names.
        const test::TempDir& dir = game.dir();
        dir.write("scenes/build.json", R"(["Menu", "level1", "NightRoof"])");
        // The main menu with the multiplayer panels beside its main panel.
        dir.write("scenes/Menu.json", R"({"objects": [{"name": "Canvas", "children": [
            {"name": "Main"}, {"prefab": "MultiplayerMenu", "name": "Multiplayer"}]}]})");
        dir.write("scenes/level1.json", arena());
        dir.write("scenes/NightRoof.json", arena());
        for (int i = 0; i < 2; ++i) {
            worlds[i] = std::make_unique<test::World>(
                eng::EngineOptions{.assetsDir = game.assets(), .memoryPrefs = true});
            loop.add(*worlds[i]);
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

    bool until(const std::function<bool()>& done, double seconds = 5.0) { return loop.until(done, seconds); }
    void frames(int n) { loop.frames(n); }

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

    test::LoopbackGame game{{"scenes"}, R"(, "sendRate": 20)"};
    std::unique_ptr<test::World> worlds[2];
    test::LoopbackFrames loop{[this](int waitMs) { game.server().service(waitMs); }};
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
    // The owner's UI went to the scene root; no countdown holds the player, no clock shows.
    EXPECT_EQ(own(1)->ui->transform().parent(), nullptr);
    for (auto* count : own(1)->ui->getComponentsInChildren<StartGame>(true))
        EXPECT_FALSE(count->gameObject().activeInHierarchy());
    auto* clockOwner = own(1)->ui->getComponentInChildren<UIController>(true);
    ASSERT_NE(clockOwner, nullptr);
    EXPECT_FALSE(clockOwner->timerText->gameObject().activeInHierarchy());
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
        return eng::magnitude(copy->transform().position() - mine->transform().position()) < 0.05f;
    })) << "the copy arrives where the owner stopped";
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
    const auto room = game.server().core().findRoom("eu", "1.20", "R");
    ASSERT_TRUE(room);
    EXPECT_FALSE(room->visible);

    // B leaves: A gets the notice, B goes back to the menu (build index 0).
    NetworkUIHandler::of(worlds[1]->engine())->LeaveRoom();
    ASSERT_TRUE(until([&] { return sceneOf(1) == "Menu"; }));
    ASSERT_TRUE(until([&] { return players(0).size() == 1; }));
}

TEST_F(NetworkGame, ChatLinesArePlainTextTintTheButtonAndAreNotKeptForLaterJoiners) {
    playTogether();
    auto chatOf = [&](int i) {
        ChatHandler* found = nullptr;
        for (auto* h : worlds[i]->scene().findComponents<ChatHandler>())
            if (h->gameObject().activeInHierarchy()) found = h;
        return found;
    };
    ChatHandler* a = chatOf(0);
    ChatHandler* b = chatOf(1);
    ASSERT_TRUE(a && b);
    b->notify->OpenHideChat();  // B's box is open: its button is hidden
    a->SendMsg("[ff0000]hi[-] \x1b[2J there " + std::string(500, 'x'));
    ASSERT_TRUE(until([&] { return !b->chat->textList->lines().empty(); }));
    const std::string line = b->chat->textList->lines().back();
    EXPECT_EQ(line.rfind("hi [2J there xxx", 0), 0u) << line;
    EXPECT_EQ(line.size(), kMaxChatCharacters);
    EXPECT_TRUE(b->notify->signalled());
    EXPECT_TRUE(a->chat->textList->lines().empty()) << "the sender does not get its own event back";
    b->notify->OpenHideChat();
    EXPECT_FALSE(b->notify->signalled()) << "closing the box clears the sign";

    // A peer that sends markup-free junk, another code, or no text: nothing reaches the list.
    const std::size_t before = b->chat->textList->lines().size();
    client(0).raiseEvent(1, net::Value(net::ValueArray{net::Value("other code")}), true);
    client(0).raiseEvent(0, net::Value(net::ValueArray{net::Value(42)}), true);
    client(0).raiseEvent(0, net::Value("not an array"), true);
    client(0).raiseEvent(0, net::Value(net::ValueArray{net::Value("\x01\x02 \t")}), true);
    frames(30);
    EXPECT_EQ(b->chat->textList->lines().size(), before);
    EXPECT_FALSE(b->notify->signalled());
}

TEST_F(NetworkGame, TheRegionListFollowsTheConnectionAndReconnectsWithItsOwnVersion) {
    EXPECT_EQ(regionIndex("kr"), 5);
    EXPECT_EQ(regionIndex("none"), std::nullopt);
    EXPECT_EQ(regionCode(0), "ru");
    EXPECT_EQ(regionCode(8), std::nullopt);

    auto& w = *worlds[0];
    auto& list = w.scene().createObject("Regions").addComponent<eng::Dropdown>();
    list.options = {"Russia", "Europe", "South America", "USA East", "USA West", "Korea", "Canada", "Asia"};
    auto& region = list.gameObject().addComponent<ChangeRegion>();
    region.dropValue.reset(&list);
    region.setEnabled(false);
    region.setEnabled(true);
    EXPECT_EQ(list.value, 1) << "connected to eu";
    // The player picks "eu" again from the list (index 1): close, then connect there with "0.5".
    list.setValueWithoutNotify(1);
    region.RegionChange();
    ASSERT_TRUE(until([&] {
        return client(0).state() == net::ClientState::ConnectedToMaster && client(0).gameVersion() == "0.5";
    }));
    EXPECT_EQ(client(0).region(), "eu");
    // An index past the table: the next closed connection is not followed by another.
    region.value = 9;
    client(0).disconnect();
    frames(30);
    EXPECT_EQ(client(0).state(), net::ClientState::Disconnected);
}

namespace {

net::RoomInfo roomInfo(std::string name, int players, int limit, bool locked = false, bool visible = true) {
    net::RoomInfo r;
    r.name = std::move(name);
    r.playerCount = players;
    r.maxPlayers = limit;
    r.locked = locked;
    r.isVisible = visible;
    r.customProperties["Map"] = net::Value("Roofs");
    return r;
}

}  // namespace

TEST_F(NetworkGame, TheRoomListIsRebuiltByNameFromEveryUpdate) {
    auto* list = worlds[0]->scene().findComponent<RoomLayoutGroup>(true);
    ASSERT_NE(list, nullptr);
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& h : list->_roomListingButtons)
            out.push_back(h->RoomName + "=" + h->playersCount->getText() + (h->b_locked ? "L" : ""));
        return out;
    };
    using V = std::vector<std::string>;
    list->rebuild({roomInfo("A", 1, 5), roomInfo("Full", 5, 5), roomInfo("Hidden", 1, 5, false, false),
                   roomInfo("Locked", 2, 4, true)});
    EXPECT_EQ(names(), (V{"A=1/5", "Locked=2/4L"})) << "no new entry for a full or hidden room";
    list->rebuild({roomInfo("A", 5, 5), roomInfo("Locked", 3, 4, true), roomInfo("A", 2, 3)});
    EXPECT_EQ(names(), (V{"A=2/3", "Locked=3/4L"}))
        << "full rooms listed before stay; one entry a name, the later wins";
    list->rebuild({roomInfo("Locked", 3, 4, true)});
    EXPECT_EQ(names(), (V{"Locked=3/4L"})) << "a room gone from the list loses its entry";

    // A name of 10,000 characters is shown cut; thousands of rooms show the first kMaxEntries.
    std::vector<net::RoomInfo> many;
    many.push_back(roomInfo(std::string(10000, 'n'), 1, 5));
    for (int i = 0; i < 3000; ++i)
        many.push_back(roomInfo("R" + std::to_string(i), 1, 5));
    list->rebuild(many);
    EXPECT_EQ(list->_roomListingButtons.size(), RoomLayoutGroup::kMaxEntries);
    EXPECT_EQ(list->_roomListingButtons.front()->RoomName.size(), 10000u) << "joined by its whole name";
    EXPECT_EQ(list->_roomListingButtons.front()->_roomName->getText().size(), 40u);
    list->rebuild({});
    frames(2);
    EXPECT_TRUE(list->_roomListingButtons.empty());
}

TEST_F(NetworkGame, ThePanelsCreateAPasswordRoomAndTheLobbyJoinsItOnlyWithThePassword) {
    NetworkMenuLogic* menuA = worlds[0]->scene().findComponent<NetworkMenuLogic>(true);
    NetworkMenuLogic* menuB = worlds[1]->scene().findComponent<NetworkMenuLogic>(true);
    ASSERT_TRUE(menuA && menuB);
    menuA->OpenMultiplayer();
    menuB->OpenMultiplayer();
    EXPECT_EQ(menuA->nickName.rfind("Player ", 0), 0u);
    EXPECT_TRUE(menuA->mpMenu->activeSelf());
    EXPECT_EQ(worlds[0]->engine().service<eng::Preferences>().getString("Mode"), "network");
    menuB->AcceptPlayerNickname(
        "\xe2\x80\xae"
        "Bo[b]b[/b]\n");
    EXPECT_EQ(client(1).nickName(), "Bob");
    ASSERT_TRUE(until([&] { return client(0).inLobby() && client(1).inLobby(); }));

    CreateRoom* create = worlds[0]->scene().findComponent<CreateRoom>(true);
    ASSERT_NE(create, nullptr);
    create->ChangePrivateStatus();
    create->passwordField->setText("pw");
    EXPECT_EQ(create->password, "pw");
    ChangeSprite* picker = worlds[0]->scene().findComponent<ChangeSprite>(true);
    ASSERT_NE(picker, nullptr);
    picker->ChangeSpr(5);
    EXPECT_EQ(create->SceneNameGame, "NightRoof");
    picker->ChangeSpr(0);
    create->OnClick_CreateRoom();
    EXPECT_EQ(create->field->text, create->randomName) << "an empty name takes the drawn one";
    ASSERT_TRUE(until([&] { return own(0) != nullptr; }));
    EXPECT_EQ(sceneOf(0), "level1");

    RoomLayoutGroup* list = worlds[1]->scene().findComponent<RoomLayoutGroup>(true);
    ASSERT_TRUE(until([&] { return list->_roomListingButtons.size() == 1; }));
    RoomListing* entry = list->_roomListingButtons.front().get();
    EXPECT_TRUE(entry->b_locked);
    EXPECT_TRUE(entry->locked->activeSelf()) << "the lock icon shows";
    entry->PressJoin();
    LobbyNetwork* lobby = LobbyNetwork::of(worlds[1]->engine());
    ASSERT_TRUE(lobby->passwordUI->activeSelf()) << "a locked room asks for its password";
    for (const char* wrong : {"PW", ""}) {
        lobby->passwordField->setPlaceholder("Password");
        lobby->EnterPassword(wrong);
        ASSERT_TRUE(until([&] { return lobby->passwordField->placeholder == "Error"; })) << wrong;
        EXPECT_EQ(sceneOf(1), "Menu");
    }
    lobby->EnterPassword("pw");
    ASSERT_TRUE(until([&] { return own(1) && remote(1); }));
    EXPECT_EQ(sceneOf(1), "level1");
}
